// The editor benchmark's show and what its rows draw, shared by its parts.
import type { PhotoRef } from '../../web/document';
import type { RunningApp } from '../../tests/e2e/harness';

export const ROWS = 2000;

const TYPES = ['PROFILE 26° 750W', 'FRESNEL 1KW', 'PAR 64 CP62', 'LED WASH', 'ZOOM PROFILE 25/50'];
const PLACES = ['FOH BRIDGE', 'LX1', 'LX2', 'LX3', 'BOOM SL', 'BOOM SR', 'TRUSS 4', 'FLOOR US'];
const GELS = ['L201', 'L152', 'R27', 'L711', 'L147', ''];
const PURPOSES = ['Front wash', 'Back light', 'Top light', 'Special', 'Side light', 'Cyc wash'];

/** The rig: `ROWS` fixtures; `photos(i)` gives row i's six slots, when it has any. */
export function rig(photos?: (i: number) => (PhotoRef | null)[] | undefined): Record<string, unknown>[] {
  return Array.from({ length: ROWS }, (_, i) => ({
    channel: String(i + 1),
    dmx: `${1 + Math.floor(i / 512)}.${(i % 512) + 1}`,
    type: TYPES[i % TYPES.length],
    position: PLACES[i % PLACES.length],
    gel: GELS[i % GELS.length],
    purpose: `${PURPOSES[i % PURPOSES.length]} ${(i % 40) + 1}`,
    focus: `area ${(i % 12) + 1}`,
    ...(photos?.(i) ? { photos: photos(i) } : {}),
  }));
}

export const EDITOR_BOX = '.qvn-table-scroller';

/** One drawn row: its fields' texts, and the picture address of each of its three photo cells ('' for none). */
export interface DrawnRow {
  texts: string[];
  pictures: string[];
}

/**
 * What every tile draws, field by field, as the editor draws it. Only the rows
 * near the viewport are drawn, so the list is scrolled through a screen at a
 * time, then back to the top.
 */
export async function drawnRows(app: RunningApp, total: number, screensPerCall = 20): Promise<DrawnRow[]> {
  const rows = new Map<number, DrawnRow>();
  for (let top = 0, end = false; !end && rows.size < total; ) {
    // A few screens per call, so no call outlasts the script timeout on a busy machine.
    const got = await app.run(
      async (sel: string, from: number, screens: number) => {
        const box = document.querySelector(sel) as HTMLElement;
        const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        const seen: [number, { texts: string[]; pictures: string[] }][] = [];
        let y = from;
        let last = false;
        for (let k = 0; k < screens && !last; k++, y += box.clientHeight) {
          box.scrollTop = y;
          await frame();
          for (const tile of box.querySelectorAll('.qvn-tile'))
            seen.push([
              Number(tile.getAttribute('data-qvn-tile')),
              {
                texts: Array.from(tile.querySelectorAll('.qvn-field'))
                  // An empty field shows its label as a ghost: no text of the row.
                  .filter((f) => (f.textContent ?? '').trim() !== f.getAttribute('title'))
                  .map((f) => (f.textContent ?? '').trim()),
                pictures: [1, 2, 3].map((n) => (tile.querySelector(`[data-qvn-key="__photo${n}"] img`) as HTMLImageElement | null)?.src ?? ''),
              },
            ]);
          last = box.scrollTop + box.clientHeight >= box.scrollHeight - 1;
        }
        return { seen, next: y, last };
      },
      EDITOR_BOX,
      top,
      screensPerCall,
    );
    for (const [i, r] of got.seen) rows.set(i, r);
    top = got.next;
    end = got.last;
  }
  await app.run(async (sel: string) => {
    (document.querySelector(sel) as HTMLElement).scrollTop = 0;
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return null;
  }, EDITOR_BOX);
  return Array.from({ length: total }, (_, i) => rows.get(i) ?? { texts: [], pictures: [] });
}
