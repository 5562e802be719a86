// Long texts on the real program: a cell of a megabyte pointed at and opened
// in the cell editor, and pastes through the X clipboard into the show notes
// (20 MB, refused at once; as much as the field holds, taken), each checked
// on the window and in the saved file.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { TEXT_MAX_CHARS } from '../../web/grid';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { removeFolders, startApp, until, type RunningApp } from './harness';
import { saveShot, saveShots, screenPoint, xClick, xKey, xType } from './input';
import { userWithDocuments } from './shows';
import { clipboardOffers, prepareWindow, toScreen, xdo } from './xwindow';

/**
 * How long the page may take to answer one key. Far beyond an answer on a
 * loaded machine; a window that lays a long text out on every event or in a
 * tooltip answers only after minutes.
 */
const ANSWER_GUARD_MS = 30000;

const LINE = 'Фокус на центр сцены, шторки по порталу. Focus DS centre, cut off the pros. ';
const textOf = (bytes: number) => LINE.repeat(Math.ceil(bytes / LINE.length)).slice(0, bytes);

async function startWith(pkg: ShowPackage) {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'long.tessary');
  writeFileSync(path, (await buildPackage(normalizePackage(pkg as never), { photoSource: blobPhotoSource })).data);
  const app = await startApp({ folders, args: [path], readySelector: null });
  await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'));
  const win = await prepareWindow(app);
  return { app, win, path, folders };
}

function readShow(path: string): Promise<ShowPackage> {
  const bytes = readFileSync(path);
  return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
}

/** Saves with Ctrl+S and waits until the file on disk is a new one. */
async function save(app: RunningApp, path: string): Promise<ShowPackage> {
  const before = readFileSync(path);
  await xKey(app, 'ctrl+s');
  await app.waitFor(() => !document.querySelector('.qvn-busy') && [...document.querySelectorAll('span')].some((e) => e.textContent?.startsWith('SAVED · ')));
  await until(() => !readFileSync(path).equals(before), 'the show to be saved');
  return readShow(path);
}

/** The value of the element that has the keyboard: its length and its last few characters. */
const focusedText = (app: RunningApp) =>
  app.run(() => {
    const a = document.activeElement as HTMLTextAreaElement | null;
    return a && 'value' in a ? { length: a.value.length, tail: a.value.slice(-3), cls: a.className } : null;
  });

describe('long texts on the real program', () => {
  it('a fixture FOCUS of 1 MB from a file: pointed at, its tooltip is short and the window answers; the cell editor opens its first 100,000 characters at once, keeps the rest and refuses more', async () => {
    const focus = textOf(1 << 20);
    const { app, win, path, folders } = await startWith({
      show: { title: 'Long' },
      fixtures: [{ id: 'f1', channel: '1', dmx: '1.001', purpose: 'KEY', focus }, { id: 'f2', channel: '2', dmx: '1.002' }],
      presets: [],
      cues: [],
    } as never);
    try {
      await app.run(() => {
        const tab = [...document.querySelectorAll('button')].find((b) => /^FIXTURES\d*$/.test((b.textContent ?? '').trim()));
        tab?.setAttribute('data-e2e-tab', '');
      });
      await xClick(app, win, '[data-e2e-tab]');
      const cell = '[data-qvn-tile="0"] .qvn-field[data-qvn-col="focus"]';
      // The real pointer rests on the cut-off text until the system shows its tooltip.
      const at = await screenPoint(app, win, cell);
      xdo(app, 'mousemove', '--sync', String(at.x), String(at.y));
      const title = String(
        await app.waitFor((sel: string) => {
          const t = document.querySelector(sel)?.getAttribute('title');
          return t && t !== 'FOCUS' ? t : null;
        }, {}, cell),
      );
      expect(title.length).toBeLessThanOrEqual(301);
      expect(title.endsWith('…')).toBe(true);
      expect(focus.startsWith(title.slice(0, -1))).toBe(true);
      const pid = String(app.programPid());
      await until(() => {
        try {
          return xdo(app, 'search', '--onlyvisible', '--pid', pid).split('\n').filter(Boolean).length > 1;
        } catch {
          return false;
        }
      }, 'the tooltip window');
      await saveShot(app, 'long-focus-tooltip');

      // With the tooltip up, a click opens the cell editor on the whole text and a key lands in it.
      await xClick(app, win, cell);
      await app.waitFor(() => document.activeElement?.classList.contains('qvn-cell-editor') === true, { timeoutMs: ANSWER_GUARD_MS });
      // The editor holds the text's first 100,000 characters; the notice names the rest, kept as it is.
      expect(await focusedText(app)).toMatchObject({ length: TEXT_MAX_CHARS, tail: focus.slice(TEXT_MAX_CHARS - 3, TEXT_MAX_CHARS) });
      expect(await app.waitFor(() => document.querySelector('.qvn-notice-box')?.textContent ?? null)).toBe(
        `TOO LONG TO EDIT WHOLEThis field edits the first 100,000 of its ${focus.length.toLocaleString('en-US')} characters; the other ${(focus.length - TEXT_MAX_CHARS).toLocaleString('en-US')} are kept as they are, behind them.`,
      );
      await saveShots(app, 'long-focus-kept');
      await xKey(app, 'ctrl+End');
      // The editor is full: a key more is refused, the text is kept as it was.
      await xType(app, 'Z');
      expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null, { timeoutMs: ANSWER_GUARD_MS })).toBe(
        'Not taken: this field holds at most 100,000 characters, and the text would have 100,001. The field keeps its text.',
      );
      expect(await focusedText(app)).toMatchObject({ length: TEXT_MAX_CHARS });
      // A key that shortens it is taken: the last character the editor shows goes.
      await xKey(app, 'BackSpace');
      await app.waitFor((n: number) => (document.activeElement as HTMLTextAreaElement).value.length === n, { timeoutMs: ANSWER_GUARD_MS }, TEXT_MAX_CHARS - 1);
      await xKey(app, 'Tab');
      await app.waitFor(() => !document.activeElement?.classList.contains('qvn-cell-editor') || document.activeElement.getAttribute('data-qvn-col') !== 'focus');
      const saved = await save(app, path);
      expect(saved.fixtures[0].focus === focus.slice(0, TEXT_MAX_CHARS - 1) + focus.slice(TEXT_MAX_CHARS)).toBe(true);
      expect(saved.fixtures[1].focus).toBe('');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('show notes of 1 MB from a file open at once: the field shows the first 100,000 characters, keeps the rest, and an edit stores it with the rest', async () => {
    const notes = textOf(1 << 20);
    const { app, win, path, folders } = await startWith({ show: { title: 'Long', notes }, fixtures: [], presets: [], cues: [] } as never);
    try {
      // startWith waited for the editor; the notes field holds the head, and the line under it names the rest.
      const shown = await app.waitFor(() => {
        const area = document.querySelector('textarea.qvn-show-notes') as HTMLTextAreaElement | null;
        const kept = document.querySelector('.qvn-inline-kept')?.textContent;
        return area && kept ? { length: area.value.length, kept } : null;
      }, { timeoutMs: ANSWER_GUARD_MS });
      expect(shown).toEqual({
        length: TEXT_MAX_CHARS,
        kept: `+ ${(notes.length - TEXT_MAX_CHARS).toLocaleString('en-US')} MORE CHARACTERS KEPT AS THEY ARE · THE FIELD SHOWS ITS FIRST 100,000`,
      });
      await saveShots(app, 'long-notes-kept');
      // The first word typed over: the head shortened, the rest kept behind it. The field is taller
      // than the window, so the pointer goes to its first line, in view under the credits.
      const top = (await app.run(() => {
        const r = document.querySelector('textarea.qvn-show-notes')!.getBoundingClientRect();
        return { x: r.left + 40, y: r.top + 12 };
      })) as { x: number; y: number };
      const at = toScreen(app, win, top);
      xdo(app, 'mousemove', '--sync', String(at.x), String(at.y));
      xdo(app, 'click', '1');
      await app.waitFor(() => document.activeElement?.classList.contains('qvn-show-notes') === true);
      expect(await app.waitFor(() => document.querySelector('.qvn-notice-text')?.textContent ?? null)).toBe(
        `This field edits the first 100,000 of its ${notes.length.toLocaleString('en-US')} characters; the other ${(notes.length - TEXT_MAX_CHARS).toLocaleString('en-US')} are kept as they are, behind them.`,
      );
      await saveShots(app, 'long-notes-kept-notice');
      await xKey(app, 'ctrl+Home');
      await xKey(app, 'shift+ctrl+Right');
      await xType(app, 'Свет');
      await app.waitFor(() => (document.activeElement as HTMLTextAreaElement).value.startsWith('Свет на центр'), { timeoutMs: ANSWER_GUARD_MS });
      await xClick(app, win, 'input.qvn-show-title');
      await app.waitFor(() => [...document.querySelectorAll('span')].some((e) => e.textContent === 'UNSAVED'));
      const saved = await save(app, path);
      const stored = String(saved.show.notes ?? '');
      const firstWord = notes.indexOf(' ');
      expect(stored.length).toBe(notes.length - firstWord + 'Свет'.length);
      expect(stored === `Свет${notes.slice(firstWord)}`).toBe(true);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('20 MB pasted into the show notes through the X clipboard is refused at once; as much as the field holds is taken, keys typed after it land, and the save holds it whole', async () => {
    const { app, win, path, folders } = await startWith({ show: { title: 'Long', notes: 'Kept.' }, fixtures: [], presets: [], cues: [] } as never);
    const offer = (text: string, name: string) => {
      const file = join(folders.home, name);
      writeFileSync(file, text);
      // xclip holds the X clipboard until it is ended.
      return spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'UTF8_STRING', '-i', file], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
    };
    const huge = textOf(20 << 20);
    let clip = offer(huge, 'huge.txt');
    try {
      await clipboardOffers(app, 'UTF8_STRING', 'the text on the clipboard');
      await xClick(app, win, 'textarea.qvn-show-notes');
      await app.waitFor(() => document.activeElement?.classList.contains('qvn-show-notes') === true);
      await xKey(app, 'ctrl+End');
      await xKey(app, 'ctrl+v');
      expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null, { timeoutMs: ANSWER_GUARD_MS })).toBe(
        `The paste is not taken: this field holds at most 100,000 characters, and the text would have ${(huge.length + 5).toLocaleString('en-US')}. The field keeps its text.`,
      );
      // The window answers the next key, which lands behind the kept text.
      await xType(app, '!');
      await app.waitFor(() => (document.activeElement as HTMLTextAreaElement).value === 'Kept.!', { timeoutMs: ANSWER_GUARD_MS });
      await saveShots(app, 'long-notes-refused');
      await xClick(app, win, '.qvn-error-box');
      await app.waitFor(() => document.querySelector('.qvn-error-box') === null);
      // The next text goes on the clipboard once the first one's owner is gone.
      await new Promise((done) => {
        clip.once('exit', done);
        clip.kill();
      });

      // As much as the field still holds goes in whole.
      const fits = textOf(TEXT_MAX_CHARS - 'Kept.!'.length - 3);
      clip = offer(fits, 'fits.txt');
      await clipboardOffers(app, 'UTF8_STRING', 'the text on the clipboard');
      await app.waitFor(() => document.activeElement?.classList.contains('qvn-show-notes') === true);
      await xKey(app, 'ctrl+End');
      await xKey(app, 'ctrl+v');
      // Keys typed right after the paste land behind it, up to the field's end; one more is refused.
      await xType(app, 'END');
      await app.waitFor((n: number) => (document.activeElement as HTMLTextAreaElement).value.length === n, { timeoutMs: ANSWER_GUARD_MS }, TEXT_MAX_CHARS);
      expect(await focusedText(app)).toMatchObject({ length: TEXT_MAX_CHARS, tail: 'END' });
      expect(await app.run(() => document.querySelector('.qvn-error-box'))).toBeNull();
      await xType(app, '?');
      await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent?.startsWith('Not taken: this field holds at most 100,000 characters') === true);
      // The field grew with the text.
      expect(await app.run(() => (document.querySelector('textarea.qvn-show-notes') as HTMLElement).offsetHeight)).toBeGreaterThan(3000);
      await saveShots(app, 'long-notes-pasted');

      // Leaving the field stores it; the save writes it whole.
      await xClick(app, win, 'input.qvn-show-title');
      await app.waitFor(() => [...document.querySelectorAll('span')].some((e) => e.textContent === 'UNSAVED'));
      const saved = await save(app, path);
      const notes = String(saved.show.notes ?? '');
      expect(notes.length).toBe(TEXT_MAX_CHARS);
      expect(notes === `Kept.!${fits}END`).toBe(true);
    } finally {
      clip.kill();
      await app.close();
      removeFolders(folders);
    }
  });
});
