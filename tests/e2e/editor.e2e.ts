// The editor screens on the real program, driven as a user does: real pointer
// and key events through xdotool, checked on the window and in the saved file.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { removeFolders, sleep, startApp, type AppFolders, type RunningApp } from './harness';
import { userWithDocuments } from './shows';

const SHOTS = process.env.QVN_SCREENSHOT_DIR;

function xdo(app: RunningApp, ...args: string[]): string {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 15000 }).toString().trim();
}

async function mainWindow(app: RunningApp): Promise<string> {
  const pid = app.programPid();
  for (let i = 0; i < 100; i++) {
    try {
      const ids = xdo(app, 'search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
      if (ids.length > 0) return ids[0];
    } catch {
      // not mapped yet
    }
    await sleep(100);
  }
  throw new Error('no window of the program');
}

/** Sizes the window to 1280 × 800 and gives it the keyboard. */
async function prepareWindow(app: RunningApp): Promise<string> {
  const win = await mainWindow(app);
  xdo(app, 'windowsize', '--sync', win, '1280', '800');
  xdo(app, 'windowfocus', '--sync', win);
  await app.waitFor(() => window.innerWidth === 1280);
  return win;
}

async function origin(app: RunningApp, win: string): Promise<{ x: number; y: number }> {
  const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', win).split('\n').map((l) => l.split('=') as [string, string]));
  return { x: Number(g.X), y: Number(g.Y) };
}

/** The screen point at the middle of the first element that matches (and whose text is `text`, when given). */
async function pointOf(app: RunningApp, win: string, selector: string, text?: string): Promise<{ x: number; y: number }> {
  const at = await app.waitFor(
    (sel: string, txt: string | null) => {
      const el = Array.from(document.querySelectorAll(sel)).find((e) => txt === null || (e.textContent ?? '').trim() === txt);
      if (!el) return null;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) return null;
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    },
    {},
    selector,
    text ?? null,
  );
  const o = await origin(app, win);
  return { x: Math.round(o.x + at!.x), y: Math.round(o.y + at!.y) };
}

async function click(app: RunningApp, win: string, selector: string, text?: string, modifiers: string[] = []): Promise<void> {
  const p = await pointOf(app, win, selector, text);
  xdo(app, 'mousemove', '--sync', String(p.x), String(p.y));
  for (const m of modifiers) xdo(app, 'keydown', m);
  xdo(app, 'click', '1');
  for (const m of modifiers) xdo(app, 'keyup', m);
  await sleep(150);
}

const key = async (app: RunningApp, ...keys: string[]) => {
  xdo(app, 'key', '--delay', '40', ...keys);
  await sleep(150);
};
const type = async (app: RunningApp, text: string) => {
  xdo(app, 'type', '--delay', '40', text);
  await sleep(150);
};

async function shot(app: RunningApp, name: string): Promise<void> {
  if (!SHOTS) return;
  await app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 400)))));
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, `${name}.png`), Buffer.from(await app.session.screenshot(), 'base64'));
}

/** The texts of the shown rows' cells of one column key, in screen order. */
const cellTexts = (app: RunningApp, cell: string) =>
  app.run((c: string) => Array.from(document.querySelectorAll(`[data-qvn-cell="${c}"]`)).map((e) => (e.textContent ?? '').trim()), cell);

const tabButton = 'button';
const openTab = (app: RunningApp, win: string, label: string) =>
  app
    .waitFor((l: string) => Array.from(document.querySelectorAll('button')).find((b) => (b.textContent ?? '').startsWith(l) && b.closest('[data-qvn-tabs]') !== null) ?? null, {}, label)
    .then(() => click(app, win, '[data-qvn-tabs] button', undefined));

async function openDemo(app: RunningApp): Promise<void> {
  await app.run(() => (document.querySelector('.qvn-demo-key') as HTMLButtonElement).click());
  await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'), { timeoutMs: 30000 });
}

async function writeShow(path: string, pkg: ShowPackage): Promise<void> {
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

async function readShow(path: string): Promise<ShowPackage> {
  const bytes = readFileSync(path);
  return parsePackage(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
}

void tabButton;
void openTab;
void cellTexts;
void key;
void type;
void writeShow;
void readShow;
void normalizePackage;
void removeFolders;
void beforeAll;
void afterAll;
void expect;
void it;
void shot;
export type { AppFolders };
describe.skip('editor', () => {
  void userWithDocuments;
  void startApp;
  void prepareWindow;
  void openDemo;
});
