// The measuring half of bench/notes (see run.mjs).
import { spawn, type ChildProcess } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { normalizePackage } from '../../web/document';
import { TEXT_MAX_CHARS } from '../../web/grid';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { installPaintedSignal, type PaintedSignal } from '../lib/repaint';
import { median } from '../lib/stats.mjs';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { chord, clickAt, KEY, typeKeys } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { clipboardOffers, prepareWindow } from '../../tests/e2e/xwindow';

const LINE = 'Фокус на центр сцены, шторки по порталу. Focus DS centre, cut off the pros. ';
const textOf = (n: number, lines: boolean) => {
  const t = LINE.repeat(Math.ceil(n / LINE.length)).slice(0, n);
  return lines ? t.replace(/ Focus/g, '\nFocus') : t;
};
/** Room left in the field for the keys typed. */
const ROOM = 200;

const NOTES = 'textarea.qvn-show-notes';
const PLAIN = 'textarea#bench-plain';

/** From the next key event on `sel` to the frame painted after its input (or after the key, when it brings none). */
async function arm(app: RunningApp, sel: string): Promise<void> {
  await installPaintedSignal(app);
  await app.run((s: string) => {
    const w = window as unknown as { __benchResult?: Promise<number> };
    const el = document.querySelector(s) as HTMLTextAreaElement;
    w.__benchResult = new Promise((done) => {
      let t0 = -1;
      const painted = () => (window as unknown as PaintedSignal).__benchPainted((now) => done(now - t0));
      const down = (e: KeyboardEvent) => {
        if (e.key === 'Control') return;
        t0 = e.timeStamp;
        el.removeEventListener('keydown', down, true);
      };
      const input = () => {
        el.removeEventListener('input', input);
        painted();
      };
      el.addEventListener('keydown', down, true);
      el.addEventListener('input', input);
    });
    return null;
  }, sel);
}

/** A click on the field's first line: the field is taller than the window. */
async function clickFirstLine(app: RunningApp, sel: string): Promise<void> {
  const at = (await app.run((s: string) => {
    const r = document.querySelector(s)!.getBoundingClientRect();
    return { x: Math.round(r.left + 40), y: Math.round(r.top + 12) };
  }, sel)) as { x: number; y: number };
  await clickAt(app, at.x, at.y);
}

const result = (app: RunningApp) => app.run(() => (window as unknown as { __benchResult: Promise<number> }).__benchResult) as Promise<number>;

/** Puts `sel`'s caret at its end with the real key, as a user does. */
async function toEnd(app: RunningApp, sel: string): Promise<void> {
  await chord(app, [KEY.control], KEY.end);
  await app.waitFor((s: string) => {
    const el = document.querySelector(s) as HTMLTextAreaElement;
    return document.activeElement === el && el.selectionStart === el.value.length;
  }, {}, sel);
}

async function keys(app: RunningApp, sel: string, runs: number): Promise<number[]> {
  const out: number[] = [];
  for (let i = 0; i <= runs; i++) {
    await arm(app, sel);
    await typeKeys(app, 'x');
    const ms = await result(app);
    if (i > 0) out.push(ms);
    await sleep(150);
  }
  return out;
}

/**
 * The plain text area: the notes field's width, type and text, over the part
 * of the window the field takes, scrolling its own text: a key at its end
 * paints the same stretch of the window as in the program.
 */
async function plainOver(app: RunningApp, text: string): Promise<void> {
  await app.run(
    (notes: string, t: string) => {
      document.getElementById('bench-plain')?.remove();
      const n = document.querySelector(notes) as HTMLTextAreaElement;
      const r = n.getBoundingClientRect();
      const top = Math.max(r.top, 0);
      const bottom = Math.min(r.bottom, innerHeight);
      const [y, h] = bottom - top >= 100 ? [top, bottom - top] : [0, innerHeight];
      const cs = getComputedStyle(n);
      const a = document.createElement('textarea');
      a.id = 'bench-plain';
      a.value = t;
      Object.assign(a.style, {
        position: 'fixed', left: `${r.left}px`, top: `${y}px`, width: `${r.width}px`, height: `${h}px`, zIndex: '3000',
        font: cs.font, letterSpacing: cs.letterSpacing, lineHeight: cs.lineHeight, padding: cs.padding, border: cs.border, color: cs.color, background: cs.backgroundColor, whiteSpace: 'pre-wrap', resize: 'none', boxSizing: 'border-box',
      });
      document.body.appendChild(a);
      a.focus();
      return null;
    },
    NOTES,
    text,
  );
  await sleep(300);
}

function offer(app: RunningApp, folder: string, text: string): ChildProcess {
  const file = join(folder, 'paste.txt');
  writeFileSync(file, text);
  return spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'UTF8_STRING', '-i', file], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
}

/** A paste of `text` into `sel` at its end, timed; the field is set back to `before` after each. */
async function pastes(app: RunningApp, sel: string, before: string, runs: number): Promise<number[]> {
  const out: number[] = [];
  for (let i = 0; i <= runs; i++) {
    await toEnd(app, sel);
    await arm(app, sel);
    await chord(app, [KEY.control], 'v');
    const ms = await result(app);
    if (i > 0) out.push(ms);
    // Back to the text before, as the user's undo would: select all and paste nothing is no road, so set it.
    await app.run(
      (s: string, b: string) => {
        const el = document.querySelector(s) as HTMLTextAreaElement;
        el.value = b;
        el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertReplacementText' }));
        return null;
      },
      sel,
      before,
    );
    await sleep(400);
  }
  return out;
}

const ms = (n: number) => `${n.toFixed(1)} ms`;
const list = (xs: number[]) => `[${xs.map((x) => x.toFixed(0)).join(' ')}]`;

async function one(runs: number, lines: boolean): Promise<void> {
  const pasted = textOf(TEXT_MAX_CHARS / 2 - ROOM, lines);
  const before = textOf(TEXT_MAX_CHARS / 2, lines);
  const notes = textOf(TEXT_MAX_CHARS - ROOM, lines);
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Notes.tessary');
  const pkg = normalizePackage({ show: { title: 'Notes', notes }, fixtures: [], presets: [], cues: [] } as never);
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
  const app = await startApp({ folders, args: [path], readySelector: null });
  let clip: ChildProcess | null = null;
  try {
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'), { timeoutMs: 120000 });
    await prepareWindow(app);
    await clickFirstLine(app, NOTES);
    await app.waitFor((s: string) => document.activeElement === document.querySelector(s), {}, NOTES);
    await toEnd(app, NOTES);
    const prog = await keys(app, NOTES, runs);
    await plainOver(app, notes);
    await toEnd(app, PLAIN);
    const plain = await keys(app, PLAIN, runs);

    // The paste of half the field onto the other half.
    clip = offer(app, folders.home, pasted);
    await clipboardOffers(app, 'UTF8_STRING', 'the text on the clipboard');
    await app.run(() => {
      document.getElementById('bench-plain')?.remove();
      return null;
    });
    await app.run((s: string, b: string) => {
      const el = document.querySelector(s) as HTMLTextAreaElement;
      el.value = b;
      el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertReplacementText' }));
      // Scrolled to its end by the keys, its first line is out of view: the focus goes to it as a click's would.
      el.focus();
      return null;
    }, NOTES, before);
    const progPaste = await pastes(app, NOTES, before, Math.max(3, Math.ceil(runs / 2)));
    const stored = await app.run((s: string) => (document.querySelector(s) as HTMLTextAreaElement).value.length, NOTES);
    await plainOver(app, before);
    const plainPaste = await pastes(app, PLAIN, before, Math.max(3, Math.ceil(runs / 2)));

    const what = lines ? `lines of ${LINE.length} characters` : 'one paragraph';
    console.log(`notes of ${notes.length.toLocaleString('en-US')} characters (${what}), the field holding at most ${TEXT_MAX_CHARS.toLocaleString('en-US')}:`);
    console.log(`  a key at the end:   program ${ms(median(prog))} ${list(prog)}`);
    console.log(`                      plain   ${ms(median(plain))} ${list(plain)}`);
    console.log(`    ratio ${(median(prog) / median(plain)).toFixed(2)} (goal ≤ 1.5)`);
    console.log(`  a paste of ${pasted.length.toLocaleString('en-US')} onto ${before.length.toLocaleString('en-US')} (${stored.toLocaleString('en-US')} after the last):`);
    console.log(`                      program ${ms(median(progPaste))} ${list(progPaste)}`);
    console.log(`                      plain   ${ms(median(plainPaste))} ${list(plainPaste)}`);
    console.log(`    ratio ${(median(progPaste) / median(plainPaste)).toFixed(2)} (goal ≤ 1.5)`);
  } finally {
    clip?.kill();
    await app.close();
    removeFolders(folders);
  }
}

export async function run({ runs }: { runs: number }): Promise<void> {
  console.log(`load ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  await one(runs, false);
  await one(runs, true);
  console.log(`load ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
}
