// The start screen, the help and the feedback mail on the real program, with
// real clicks and keys.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, REPO_ROOT, startApp, until, type AppFolders, type PageWindow, type RunningApp, startScreenAtRest } from './harness';
import { clickOn, saveShot, typeKeys } from './input';
import { answerFileDialog } from './xwindow';

const DEMO = join(REPO_ROOT, 'assets', 'demo', 'Waiting_For_The_Focus_Call.tessary');
async function start(folders: AppFolders, extra: { env?: Record<string, string>; windowManager?: boolean } = {}, rest = true): Promise<RunningApp> {
  const app = await startApp({ folders, readySelector: '.qvn-start', screen: { width: 1280, height: 800 }, ...extra });
  if (rest) await startScreenAtRest(app);
  return app;
}

const appDataOf = (app: RunningApp) =>
  app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:path|folder_path', { kind: 'appData' }) as Promise<string>);

/** The main window's title as the X server has it, once `ok` accepts it. */
async function windowTitle(app: RunningApp, ok: (title: string) => boolean): Promise<string> {
  const xdo = (...args: string[]) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();
  let last = '';
  const seen = await until(() => {
    try {
      for (const win of xdo('search', '--onlyvisible', '--pid', String(app.programPid())).split('\n')) {
        last = xdo('getwindowname', win);
        if (ok(last)) return last;
      }
    } catch {
      // not mapped yet
    }
    return null;
  }, 'the window title').catch(() => null);
  return seen ?? last;
}


const editorShown = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-start') === null);
const text = (app: RunningApp, selector: string) => app.run((s: string) => document.querySelector(s)?.textContent ?? null, selector);

describe('start screen', () => {
  it('opens a recent show, and × takes it off the list but leaves the file', async () => {
    const folders = makeFolders();
    const docs = join(folders.home, 'Documents');
    mkdirSync(docs, { recursive: true });
    const show = join(docs, 'Recent show.tessary');
    copyFileSync(DEMO, show);
    let app = await start(folders);
    try {
      const dir = await appDataOf(app);
      await app.close();
      writeFileSync(join(dir, 'settings.json'), JSON.stringify({ recentFiles: [show, join(docs, 'Gone.tessary')] }));
      app = await start(folders);
      await app.waitFor(() => document.querySelector('.qvn-recent'));
      expect(await app.run(() => [...document.querySelectorAll('.qvn-recent-entry')].map((e) => e.firstChild?.textContent))).toEqual([
        'Recent show.tessary',
        'Gone.tessary',
      ]);
      await saveShot(app, 'start-recent-dark');
      await clickOn(app, '.qvn-recent-row:nth-child(3) button[title="Remove from list"]');
      await app.waitFor(() => document.querySelectorAll('.qvn-recent-entry').length === 1);
      expect(existsSync(show)).toBe(true);
      await clickOn(app, '.qvn-recent-entry', 'Recent show.tessary' + show);
      await editorShown(app);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('OPEN shows the system dialog and opens the file picked there', async () => {
    const folders = makeFolders();
    const outside = join(folders.home, 'stick');
    mkdirSync(outside, { recursive: true });
    const show = join(outside, 'Picked show.tessary');
    copyFileSync(DEMO, show);
    const app = await start(folders, { windowManager: true });
    try {
      await clickOn(app, 'button', 'OPEN');
      await answerFileDialog(app, 'Open File', show);
      await editorShown(app);
      expect(await windowTitle(app, (t) => t !== 'QUORVANE')).toBe('Picked show.tessary — QUORVANE');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('IMPORT reads a console export picked in the system dialog into a new show, marked unsaved', async () => {
    const folders = makeFolders();
    const stick = join(folders.home, 'stick');
    mkdirSync(stick, { recursive: true });
    const csv = join(stick, 'hamlet eos.csv');
    copyFileSync(join(REPO_ROOT, 'web/import/readers/fixtures/eos-show.csv'), csv);
    const app = await start(folders, { windowManager: true });
    try {
      await clickOn(app, 'button', 'IMPORT');
      await clickOn(app, '.qvn-console-choice:nth-of-type(2)');
      await saveShot(app, 'import-guide-dark');
      await clickOn(app, 'button', 'CHOOSE FILE…');
      await answerFileDialog(app, 'Open File', csv);
      await app.waitFor(() => document.querySelector('.qvn-import-found'));
      await saveShot(app, 'import-ready-dark');
      await clickOn(app, '.qvn-import-card button', 'IMPORT');
      await editorShown(app);
      // No file holds the new show yet.
      expect(await windowTitle(app, (t) => t !== 'QUORVANE')).toBe('● Hamlet — QUORVANE');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a grandMA2 patch imported there is unsaved work: HOME asks, the snapshot holds it, and RESTORE brings it back', async () => {
    const folders = makeFolders();
    const stick = join(folders.home, 'stick');
    mkdirSync(stick, { recursive: true });
    const xml = join(stick, 'rig.xml');
    copyFileSync(join(REPO_ROOT, 'web/import/readers/fixtures/ma2-patch.xml'), xml);
    const app = await start(folders, { windowManager: true });
    try {
      await clickOn(app, 'button', 'IMPORT');
      await clickOn(app, '.qvn-console-choice:nth-of-type(1)');
      await clickOn(app, 'button', 'CHOOSE FILE…');
      await answerFileDialog(app, 'Open File', xml);
      await app.waitFor(() => document.querySelector('.qvn-import-found'));
      await clickOn(app, '.qvn-import-card button', 'IMPORT');
      await editorShown(app);
      const title = await windowTitle(app, (t) => t !== 'QUORVANE');
      expect(title.startsWith('● ')).toBe(true);
      const show = title.slice(2, -' — QUORVANE'.length);
      expect(await app.waitFor(() => [...document.querySelectorAll('span')].some((e) => e.textContent === 'UNSAVED'))).toBe(true);
      await saveShot(app, 'import-unsaved-dark');
      const fixtures = await app.run(() => {
        document.querySelectorAll('button').forEach((b) => b.textContent?.trim().startsWith('FIXTURES') && b.setAttribute('data-e2e-fixtures', ''));
        return document.querySelector('[data-e2e-fixtures]') !== null;
      });
      expect(fixtures).toBe(true);
      await clickOn(app, '[data-e2e-fixtures]');
      const shown = await app.waitFor(() => document.querySelectorAll('[data-qvn-entity="FIXTURE"] .qvn-tile').length);

      await clickOn(app, 'button', 'HOME');
      expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
      // The question puts the imported show aside first.
      const snapshot = JSON.parse(readFileSync(join(await appDataOf(app), 'autosave.json'), 'utf8'));
      expect({ title: snapshot.title, filePath: snapshot.filePath, fixtures: snapshot.pkg.fixtures.length }).toEqual({ title: show, filePath: null, fixtures: shown });
      await clickOn(app, '[data-qvn-choice="CLOSE WITHOUT SAVING"]');
      await app.waitFor(() => document.querySelector('.qvn-restore-strip'));
      expect(await text(app, '.qvn-restore-strip')).toContain(`${show.toUpperCase()} · text only, never saved to a file`);
      await clickOn(app, '.qvn-restore-strip button', 'RESTORE');
      await editorShown(app);
      expect(await windowTitle(app, (t) => t !== 'QUORVANE')).toBe(title);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('first showing plays the reveal, a later one does not; the manual zoom outlives the page', async () => {
    const folders = makeFolders();
    let app = await start(folders, {}, false);
    try {
      expect(await app.waitFor(() => document.querySelector('.qvn-logo')?.classList.contains('vq-play') ?? null)).toBe(true);
      await saveShot(app, 'start-reveal-mid', 1000);
      await startScreenAtRest(app);
      // At rest the word mark fills exactly its 294 px, and every block has risen in.
      const rest = await app.run(() => ({
        width: (document.querySelector('.qvn-logo') as HTMLElement).offsetWidth,
        hidden: [...document.querySelectorAll('.qvn-intro')].filter((e) => getComputedStyle(e).opacity !== '1').length,
      }));
      expect(rest).toEqual({ width: 294, hidden: 0 });
      await saveShot(app, 'start-dark');
      await clickOn(app, 'button', 'A+');
      const label = await text(app, '.qvn-start-zoom');
      expect(label).toMatch(/^\d+%$/);
      // Back from a document in the same page life: everything at once.
      await clickOn(app, 'button', 'NEW SHOW');
      await editorShown(app);
      await clickOn(app, 'button', 'HOME');
      await app.waitFor(() => document.querySelector('.qvn-start'));
      expect(await app.run(() => ({ play: document.querySelector('.vq-play') !== null, rising: document.querySelectorAll('.qvn-intro').length }))).toEqual({
        play: false,
        rising: 0,
      });
      // Closed at once: the program's end puts local storage on disk.
      await app.close();
      app = await start(folders);
      expect(await text(app, '.qvn-start-zoom')).toBe(label);
      expect(await app.run(() => document.querySelector('.qvn-logo')?.classList.contains('vq-play'))).toBe(true);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('never plays the reveal when the desktop turns animations off', async () => {
    const folders = makeFolders();
    mkdirSync(join(folders.configHome, 'gtk-3.0'), { recursive: true });
    writeFileSync(join(folders.configHome, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
    const app = await start(folders);
    try {
      const seen = await app.run(() => ({
        reduced: matchMedia('(prefers-reduced-motion: reduce)').matches,
        animations: [...document.querySelectorAll('.qvn-intro, .vq-play .vq-ray')].map((e) => getComputedStyle(e).animationName),
      }));
      expect(seen.reduced).toBe(true);
      expect(seen.animations.every((n) => n === 'none')).toBe(true);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('DEMO SHOW opens the bundled show; NEW SHOW a blank one', async () => {
    const folders = makeFolders();
    const app = await start(folders, { windowManager: true });
    try {
      await clickOn(app, '.qvn-demo-key');
      await editorShown(app);
      expect(await windowTitle(app, (t) => t !== 'QUORVANE')).toBe('Waiting For The Focus Call — QUORVANE');
      await clickOn(app, 'button', 'HOME');
      await app.waitFor(() => document.querySelector('.qvn-start'));
      await clickOn(app, 'button', 'NEW SHOW');
      await editorShown(app);
      expect(await windowTitle(app, (t) => t.startsWith('untitled'))).toBe('untitled — QUORVANE');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('after a crash the strip offers the unsaved work; RESTORE opens it changed, and a second crash still leaves it', async () => {
    const folders = makeFolders();
    let app = await start(folders);
    try {
      const dir = await appDataOf(app);
      await app.close();
      mkdirSync(dir, { recursive: true });
      const snapshot = join(dir, 'autosave.json');
      const pkg = { version: 11, show: { title: 'Put aside at the focus' }, fixtures: [], presets: [], cues: [], groups: [] };
      writeFileSync(snapshot, JSON.stringify({ at: '2026-03-07T21:40:00', filePath: null, title: pkg.show.title, pkg }));
      app = await start(folders, { windowManager: true });
      // The keys' shadow picture is drawn after the first frame, or at once for keys that come sooner:
      // the strip's keys never show without it.
      const keyShadow = await app.waitFor(() => {
        const key = document.querySelector('.qvn-restore-strip .qvn-key');
        return key ? getComputedStyle(key, '::before').borderImageSource : null;
      });
      expect(keyShadow).toMatch(/^url\("?data:image\/png/);
      expect(await text(app, '.qvn-restore-strip')).toContain('UNSAVED WORK FROM 07.03 21:40');
      await saveShot(app, 'start-restore-dark');
      await clickOn(app, 'button', 'RESTORE');
      await editorShown(app);
      expect(await windowTitle(app, (t) => t.startsWith('● '))).toBe('● Put aside at the focus — QUORVANE');
      process.kill(app.programPid()!, 'SIGKILL');
      await app.close();
      expect(existsSync(snapshot)).toBe(true);
      expect(JSON.parse(readFileSync(snapshot, 'utf8')).title).toBe('Put aside at the focus');
      app = await start(folders);
      await app.waitFor(() => document.querySelector('.qvn-restore-strip'));
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('help: ? opens WHAT THIS IS, KEYBOARD has eight rows, the version line opens ABOUT and its links reach the system', async () => {
    const folders = makeFolders();
    // A handler of our own for web and mail addresses records what it is given.
    const log = join(folders.home, 'opened.txt');
    const bin = join(folders.home, 'bin');
    const apps = join(folders.dataHome, 'applications');
    mkdirSync(bin, { recursive: true });
    mkdirSync(apps, { recursive: true });
    writeFileSync(join(bin, 'qvn-fake-open'), `#!/bin/sh\necho "$1" >> '${log}'\n`, { mode: 0o755 });
    writeFileSync(
      join(apps, 'qvn-fake-open.desktop'),
      `[Desktop Entry]\nType=Application\nName=Fake opener\nExec=${join(bin, 'qvn-fake-open')} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n`,
    );
    writeFileSync(
      join(folders.configHome, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/https=qvn-fake-open.desktop\nx-scheme-handler/mailto=qvn-fake-open.desktop\n',
    );
    const app = await start(folders, { env: { XDG_DATA_DIRS: `${folders.dataHome}:/usr/share` } });
    try {
      await clickOn(app, 'button', '?');
      expect(await app.waitFor(() => document.querySelector('.qvn-help-page h2')?.textContent)).toBe('WHAT THIS IS');
      await saveShot(app, 'help-what-dark');
      await clickOn(app, 'button', 'KEYBOARD');
      expect(await app.run(() => document.querySelectorAll('.qvn-shortcuts tr').length)).toBe(8);
      await saveShot(app, 'help-keys-dark');
      await clickOn(app, 'button', 'THE WINDOW');
      await saveShot(app, 'help-window-dark');
      await clickOn(app, '.qvn-popup-card button[title="Close"]');
      await clickOn(app, '.qvn-version');
      expect(await app.waitFor(() => document.querySelector('.qvn-help-page h2')?.textContent)).toBe('ABOUT');
      const links = await app.run(() => [...document.querySelectorAll<HTMLElement>('.qvn-help-link')].map((l) => l.title));
      await clickOn(app, '.qvn-help-link');
      await clickOn(app, '.qvn-help-link:last-of-type');
      await until(() => existsSync(log) && readFileSync(log, 'utf8').trim().split('\n').length >= 2, 'both links handed to the handler').catch(() => undefined);
      expect(readFileSync(log, 'utf8').trim().split('\n')).toEqual([links[0], links[2]]);
      // The dialog stays as it was.
      expect(await text(app, '.qvn-help-page h2')).toBe('ABOUT');
      await app.run(() => document.documentElement.setAttribute('data-theme', 'light'));
      await saveShot(app, 'help-about-light');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  describe('feedback', () => {
    /** A user whose system hands mailto: links to a recorder of ours, or to nothing at all. */
    function feedbackUser(withHandler: boolean): { folders: AppFolders; log: string; env: Record<string, string> } {
      const folders = makeFolders();
      const log = join(folders.home, 'mailto.txt');
      const share = join(folders.home, 'share');
      const apps = join(share, 'applications');
      mkdirSync(apps, { recursive: true });
      if (withHandler) {
        const bin = join(folders.home, 'qvn-fake-mail');
        writeFileSync(bin, `#!/bin/sh\necho "$1" >> '${log}'\n`, { mode: 0o755 });
        writeFileSync(join(apps, 'qvn-fake-mail.desktop'), `[Desktop Entry]\nType=Application\nName=Fake mail\nExec=${bin} %u\nMimeType=x-scheme-handler/mailto;\n`);
        writeFileSync(join(folders.configHome, 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/mailto=qvn-fake-mail.desktop\n');
      }
      // Our own folder of applications first; this system registers no mail program of its own.
      return { folders, log, env: { XDG_DATA_DIRS: `${share}:/usr/share` } };
    }

    async function openFeedback(app: RunningApp): Promise<void> {
      await clickOn(app, '.qvn-demo-key');
      await editorShown(app);
      await clickOn(app, 'button', 'FEEDBACK');
      await app.waitFor(() => document.querySelector('[role="dialog"][aria-label="FEEDBACK"]'));
    }

    const clipboard = (app: RunningApp) =>
      execFileSync('xclip', ['-o', '-selection', 'clipboard'], { env: { ...process.env, DISPLAY: app.display }, timeout: 5000 }).toString();

    it('SEND hands the composed mail to the mail program and closes', async () => {
      const u = feedbackUser(true);
      const app = await start(u.folders, { env: u.env });
      try {
        await openFeedback(app);
        await clickOn(app, 'textarea[placeholder^="What is missing"]');
        await typeKeys(app, 'More gels in the picker');
        await clickOn(app, 'button', 'SEND');
        await app.waitFor(() => document.querySelector('[aria-label="FEEDBACK"]') === null);
        await until(() => existsSync(u.log), 'the mail handed to the mail program').catch(() => undefined);
        const link = readFileSync(u.log, 'utf8').trim();
        expect(link.startsWith('mailto:')).toBe(true);
        const body = decodeURIComponent(link.split('&body=')[1]);
        expect(body).toMatch(/^IDEAS\n─{21}\nMore gels in the picker\n\n--- diagnostics ---\napp /);
        expect(decodeURIComponent(link.split('?subject=')[1].split('&')[0])).toMatch(/^Quorvane .* — IDEAS$/);
      } finally {
        await app.close();
        removeFolders(u.folders);
      }
    });

    it('with no mail program the letter goes to the clipboard and the notice names the address; a long one is never launched', async () => {
      const u = feedbackUser(false);
      const app = await start(u.folders, { env: u.env });
      try {
        await openFeedback(app);
        await clickOn(app, 'textarea[placeholder^="What went wrong"]');
        await typeKeys(app, 'Crash on save');
        await clickOn(app, 'button', 'SEND');
        const notice = await app.waitFor(() => document.querySelector('[aria-label="FEEDBACK"] [role="status"]')?.textContent);
        expect(notice).toMatch(/^Your mail app did not open, so the text is copied to the clipboard\. Send it to \S+@\S+$/);
        // At 1280 × 800 the notice stands below the fold of the scrolling body: it is brought into view and has the focus.
        const seen = await app.waitFor(() => {
          const note = document.querySelector('[aria-label="FEEDBACK"] [role="status"]')!;
          const body = document.querySelector('[aria-label="FEEDBACK"] .qvn-popup-body')!;
          let zoom = 1;
          for (let e: Element | null = body; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
          const [n, b] = [note.getBoundingClientRect(), body.getBoundingClientRect()];
          const shown = n.top >= b.top - 0.5 && n.bottom <= b.bottom + 0.5 && n.bottom * zoom <= innerHeight;
          return shown ? { focused: document.activeElement === note, scrolled: body.scrollTop > 0 } : null;
        });
        expect(seen).toEqual({ focused: true, scrolled: true });
        await saveShot(app, 'feedback-notice-in-view-dark');
        // CANCEL and SEND share the footer alike.
        const widths = await app.run(() => ['CANCEL', 'SEND'].map((k) => [...document.querySelectorAll('[aria-label="FEEDBACK"] .qvn-popup-footer button')].find((b) => b.textContent === k)!.getBoundingClientRect().width));
        expect(Math.abs(widths[0] - widths[1])).toBeLessThan(1);
        expect(clipboard(app)).toMatch(/^Quorvane .* — BUGS\n\nBUGS\n─{21}\nCrash on save\n/);
        await clickOn(app, 'textarea[placeholder^="Anything else"]');
        // Enough for a link over 1,800 characters with the rules and the diagnostics.
        for (let i = 0; i < 8; i++) await typeKeys(app, 'x'.repeat(150));
        await clickOn(app, 'button', 'SEND');
        await until(() => clipboard(app).includes('x'.repeat(1200)), 'the long letter on the clipboard').catch(() => undefined);
        expect(clipboard(app)).toContain(`OTHER\n${'─'.repeat(21)}\n${'x'.repeat(1200)}\n`);
        expect(existsSync(u.log)).toBe(false);
        await saveShot(app, 'feedback-notice-dark');
      } finally {
        await app.close();
        removeFolders(u.folders);
      }
    });
  });
});
