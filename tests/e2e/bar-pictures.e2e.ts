// The editor's bars while the real wheel scrolls the list under them, in both
// themes: they paint their picture of themselves, and it is pixel for pixel
// the bars as they stood; after a change to them (an edit that makes the show
// unsaved) what the moving window shows is the bars as they are now.
import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage } from '../../web/document';
import { WHOLE_SHADOWS_PENDING_ATTR } from '../../web/styles/wholeShadows';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, type RunningApp } from './harness';
import { cellEditing, saveShot, startAtFixtures, xClick, xKey, xTheme, xType } from './input';
import { userWithDocuments, washRig } from './shows';
import { differingPixels, toScreen, windowPicture, xdo } from './xwindow';

const SCROLLER = '.qvn-table-scroller';
/**
 * The bars' pixels that may differ between two pictures of them at rest: a
 * repaint of the list whose edge cuts a round dot of the hint bar blends its
 * rim a shade apart (seen: 2 pixels, 6 levels of 255). A picture out of place,
 * blurred or stale differs in hundreds.
 */
const RIM = 8;
const field = (row: number) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="purpose"]`;

interface Area {
  x: number;
  y: number;
  w: number;
  h: number;
}

describe('the bars while the list scrolls', { timeout: 240000 }, () => {
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  let win: string;

  const stackAreas = (): Promise<Area[]> =>
    app.run(() =>
      Array.from(document.querySelectorAll('.qvn-bar-stack')).map((s) => {
        const r = s.getBoundingClientRect();
        return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };
      }),
    );
  /**
   * Until the bars hold their pictures of themselves as they look now, and
   * their keys' shadows (drawn whole a while after a change, a change to the
   * bars of its own) are all in.
   */
  const pictured = async () => {
    await app.waitFor((attr: string) => !document.querySelector(`[${attr}]`), { timeoutMs: 30000 }, WHOLE_SHADOWS_PENDING_ATTR);
    await app.waitFor((sel: string) => document.querySelector(sel)!.hasAttribute('data-qvn-bar-pictures'), { timeoutMs: 30000 }, SCROLLER);
  };
  const showingPictures = () => app.run(() => Array.from(document.querySelectorAll('.qvn-bar-stack')).every((s) => s.hasAttribute('data-qvn-picture')));
  /** Until the list stands still at the top. */
  const atTop = () =>
    app.waitFor(
      async (sel: string) => {
        const box = document.querySelector(sel) as HTMLElement;
        const now = box.scrollTop;
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        return now === 0 && box.scrollTop === 0 && !document.querySelector('.qvn-bar-stack[data-qvn-picture]');
      },
      { timeoutMs: 30000 },
      SCROLLER,
    );
  /** The pointer over the middle of the list, where the wheel turns. */
  const overList = async () => {
    const r = await app.run((sel: string) => {
      const box = document.querySelector(sel)!.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }, SCROLLER);
    const p = toScreen(app, win, r);
    xdo(app, 'mousemove', '--sync', String(p.x), String(p.y));
  };
  /**
   * The window as the X server shows it while the wheel turns down, taken once
   * the list has moved; with whether the bars painted their pictures through
   * the taking, and how far the list had gone.
   */
  const whileTurning = async (): Promise<{ picture: Buffer; pictures: boolean; moved: number }> => {
    const notches = spawn('xdotool', ['click', '--repeat', '30', '--delay', '40', '5'], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
    const sent = new Promise<number | null>((done) => notches.on('exit', done));
    await app.waitFor((sel: string) => (document.querySelector(sel) as HTMLElement).scrollTop > 0, { timeoutMs: 30000 }, SCROLLER);
    const before = await showingPictures();
    const picture = execFileSync('import', ['-window', win, 'png:-'], { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 });
    const after = await showingPictures();
    const moved = await app.run((sel: string) => (document.querySelector(sel) as HTMLElement).scrollTop, SCROLLER);
    expect(await sent).toBe(0);
    // Back to the top for the next look.
    xdo(app, 'click', '--repeat', '40', '--delay', '30', '4');
    await atTop();
    return { picture, pictures: before && after, moved };
  };

  beforeAll(async () => {
    folders = userWithDocuments();
    const path = join(folders.documents, 'Bars.tessary');
    const pkg = normalizePackage({ show: { title: 'Bars' }, fixtures: washRig(60), presets: [], cues: [] } as never);
    writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
    ({ app, win } = await startAtFixtures(folders, path));
  });

  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it.each(['dark', 'light'])('paint their picture as the wheel turns, pixel for pixel as they stood (%s theme)', async (theme) => {
    await xTheme(app, win, theme);
    await overList();
    await pictured();
    const rest = await windowPicture(app);
    await saveShot(app, `bar-pictures-rest-${theme}`, 0);
    // The theme key clicked keeps the focus through the scroll, its picture painted over it.
    const focused = () => app.run(() => (document.activeElement as HTMLElement | null)?.title ?? '');
    const before = await focused();
    const turning = await whileTurning();
    expect(await focused()).toBe(before);
    if (process.env.QVN_SCREENSHOT_DIR) writeFileSync(join(process.env.QVN_SCREENSHOT_DIR, `bar-pictures-moving-${theme}.png`), turning.picture);
    expect(turning.moved).toBeGreaterThan(0);
    expect(turning.pictures).toBe(true);
    for (const area of await stackAreas()) expect(differingPixels(rest, turning.picture, 2, area), `the bars at ${JSON.stringify(area)}`).toBeLessThanOrEqual(RIM);
  });

  it('show a change to them at once, as the list moves right after it', async () => {
    await pictured();
    const unsaved = () => app.run(() => Array.from(document.querySelectorAll('.qvn-bar-stack span')).some((s) => s.textContent === 'UNSAVED'));
    expect(await unsaved()).toBe(false);
    await xClick(app, win, field(2));
    await cellEditing(app, 2, 'purpose');
    await xType(app, 'Warm');
    await xKey(app, 'Return');
    await cellEditing(app, 3, 'purpose');
    await xKey(app, 'Escape');
    await app.waitFor(() => !document.querySelector('.qvn-cell-editor'));
    expect(await unsaved()).toBe(true);
    await overList();
    // The wheel at once, while the pictures of the bars before the edit might still be about.
    const turning = await whileTurning();
    expect(turning.moved).toBeGreaterThan(0);
    await pictured();
    const rest = await windowPicture(app);
    for (const area of await stackAreas()) expect(differingPixels(rest, turning.picture, 2, area), `the bars at ${JSON.stringify(area)}`).toBeLessThanOrEqual(RIM);
    // And pictured again, the change in them.
    const again = await whileTurning();
    expect(again.pictures).toBe(true);
    for (const area of await stackAreas()) expect(differingPixels(rest, again.picture, 2, area), `the bars at ${JSON.stringify(area)}`).toBeLessThanOrEqual(RIM);
  });
});
