// How much of the window a cell edit repaints, on the real program: this web
// view paints in software, and a repaint of the whole window costs a frame
// and more, where the two cells an Enter changes cost a few milliseconds.
// The shell reports the areas its views draw ($QVN_TEST_REPAINTS).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, until, type RunningApp } from './harness';
import { cellEditing, startAtFixtures, xClick, xKey, xType } from './input';
import { userWithDocuments, washRig } from './shows';

interface Area {
  x: number;
  y: number;
  w: number;
  h: number;
}

const field = (row: number) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="purpose"]`;
const purposeCell = (row: number) => `.qvn-tile[data-qvn-tile="${row}"] [data-qvn-cell="focus"]`;

/** The areas the main window repainted in the program's output from `from` on. */
function repaints(app: RunningApp, from: number): Area[] {
  const out: Area[] = [];
  for (const line of app.output().slice(from).matchAll(/quorvane: repaint main((?: \d+x\d+@-?\d+,-?\d+)*)\n/g)) {
    for (const m of line[1].matchAll(/(\d+)x(\d+)@(-?\d+),(-?\d+)/g)) out.push({ w: Number(m[1]), h: Number(m[2]), x: Number(m[3]), y: Number(m[4]) });
  }
  return out;
}

const overlaps = (a: Area, b: Area) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const holds = (a: Area, x: number, y: number) => x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;

describe('a cell edit repaints its cells, not the window', { timeout: 180000 }, () => {
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  let win: string;

  const boxOf = (selector: string) =>
    app.run((sel: string) => {
      const r = document.querySelector(sel)!.getBoundingClientRect();
      return { x: Math.floor(r.left), y: Math.floor(r.top), w: Math.ceil(r.width), h: Math.ceil(r.height) };
    }, selector);

  /** Presses `key` in the open editor and gives what the window repainted until the frame showing `shown` has been drawn. */
  async function repaintedBy(key: string, shown: () => Promise<unknown>, drawnIn: string): Promise<Area[]> {
    const from = app.output().length;
    await xKey(app, key);
    await shown();
    const target = await boxOf(drawnIn);
    await until(async () => repaints(app, from).some((a) => overlaps(a, target)), `a repaint over ${drawnIn}`);
    return repaints(app, from);
  }

  beforeAll(async () => {
    folders = userWithDocuments();
    const path = join(folders.documents, 'Repaints.tessary');
    const pkg = normalizePackage({ show: { title: 'Repaints' }, fixtures: washRig(30), presets: [], cues: [] } as never);
    writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
    ({ app, win } = await startAtFixtures(folders, path, { QVN_TEST_REPAINTS: '1' }));
    // A first edit: the bars show their first change (UNDO, the stamp) with it.
    await xClick(app, win, field(1));
    await cellEditing(app, 1, 'purpose');
    await xType(app, 'Warm');
    await xKey(app, 'Return');
    await cellEditing(app, 2, 'purpose');
    await xKey(app, 'Escape');
    await app.waitFor(() => !document.querySelector('.qvn-cell-editor'));
  });

  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('Enter stores the text and opens the row below, repainting those two cells; Escape repaints the one it closes', async () => {
    await xClick(app, win, field(3));
    await cellEditing(app, 3, 'purpose');
    await xKey(app, 'ctrl+a');
    await xType(app, 'Hot spot');
    const view = await app.run(() => ({ w: window.innerWidth, h: window.innerHeight }));
    const far = await boxOf('.qvn-bottom-bar button[title^="Switch to"]');
    const cells = [await boxOf(purposeCell(3)), await boxOf(purposeCell(4))];

    const enter = await repaintedBy('Return', () => cellEditing(app, 4, 'purpose'), purposeCell(4));
    expect((await app.run((sel: string) => document.querySelector(sel)?.textContent?.trim(), field(3)))).toBe('Hot spot');
    const escape = await repaintedBy('Escape', () => app.waitFor(() => !document.querySelector('.qvn-cell-editor')), purposeCell(4));

    for (const [what, areas] of [['Enter', enter], ['Escape', escape]] as const) {
      const painted = areas.reduce((sum, a) => sum + a.w * a.h, 0);
      // The whole window once was: the focused editor was taken out of the page.
      expect(areas.some((a) => holds(a, far.x + far.w / 2, far.y + far.h / 2)), `${what} repainted the bottom bar's keys: ${JSON.stringify(areas)}`).toBe(false);
      expect(painted, `${what} repainted ${JSON.stringify(areas)}`).toBeLessThan(0.1 * view.w * view.h);
      expect(areas.some((a) => cells.some((c) => overlaps(a, c)))).toBe(true);
    }
  });
});
