// What the editor draws stays on the window at 1280 × 800 and within its
// boxes: cells, popups, bars at a large table zoom, the show tab and the
// export dialog, measured on the real program as a user drives it.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, startApp, type RunningApp } from './harness';
import { chord, clickOn, elementCenter, KEY, moveTo, pointer, saveShot, typeKeys } from './input';
import { userWithDocuments } from './shows';
import { mainWindow, prepareWindow, windowPicture, windowPixels, xdo } from './xwindow';

const PURPOSE = 'Key light for the duel from stage left, tight on the table and both chairs, soft edge on the floor and off the black masking';
const ACTION = 'Macro 12 / fade the house out slowly over the whole auditorium | band plays on until the second verse';
const THREE_PART_TIME = '2.5/10 d1.5/2 Follow 12.7';

function layoutShow(): ShowPackage {
  return normalizePackage({
    meta: { showId: 'e2e-layout', created: '2026-01-05T10:00:00.000Z', modified: '2026-01-05T10:00:00.000Z', revisionAt: '2026-01-05T10:00:00.000Z' },
    show: {
      title: 'Layout',
      theater: 'Old Vic',
      director: 'Bo Dahl',
      light_designer: 'Ann Lee',
      notes: 'Line one of the notes\nLine two of the notes\nLine three of the notes\nLine four of the notes',
    },
    fixtures: [
      { id: 'f1', channel: '1', dmx: '1.001', type: 'PROFILE', gel: 'L201+L200', gobo: '77785', purpose: PURPOSE, focus: 'Centre of the table' },
      { id: 'f2', channel: '2', dmx: '', type: 'PAR', brand: 'cameo', gel: 'L201+L200+R27' },
      { id: 'f3', channel: '3', dmx: '1.003', type: 'FRESNEL', gel: 'L201', gobo: '77805', position: 'FOH BOX SL #2 HIGH' },
    ],
    groups: [],
    presets: [],
    cues: [
      { id: 'c1', number: '1', time: THREE_PART_TIME, action: ACTION },
      { id: 'c2', number: '2', time: '5' },
    ],
  } as never);
}

/** The key whose trimmed text is `label`, or whose text starts with it and goes on in digits (a tab and its count). */
async function press(app: RunningApp, label: string): Promise<void> {
  await app.waitFor((l: string) => {
    const keys = Array.from(document.querySelectorAll('button')).filter((b) => !b.disabled);
    const b = keys.find((k) => (k.textContent ?? '').trim() === l) ?? keys.find((k) => new RegExp(`^${l}\\d*$`).test((k.textContent ?? '').trim()));
    document.querySelectorAll('[data-e2e-key]').forEach((e) => e.removeAttribute('data-e2e-key'));
    b?.setAttribute('data-e2e-key', '');
    return !!b;
  }, {}, label);
  await clickOn(app, '[data-e2e-key]');
  // The first list shown plays the drag demonstration once: measured and pictured after it.
  await app.waitFor(() => document.querySelector('.qvn-drag-demo') === null, { timeoutMs: 20000 });
}

/** Moves the real pointer to a window point. */
async function pointTo(app: RunningApp, x: number, y: number): Promise<void> {
  await pointer(app, [moveTo({ x, y })]);
}

const field = (row: number, col: string) => `[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;
const pickerOpen = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-picker]') !== null);
const pickerClosed = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-picker-card') === null && document.querySelector('.qvn-cell-editor') === null);

async function closePicker(app: RunningApp): Promise<void> {
  await typeKeys(app, KEY.escape);
  await pickerClosed(app);
}

async function tableZoom(app: RunningApp, percent: number): Promise<void> {
  await chord(app, [KEY.control], '0');
  for (let i = 0; i < Math.round((percent - 100) / 10); i++) await chord(app, [KEY.control], '=');
  await app.waitFor((z: string) => [...document.querySelectorAll('.qvn-entity-table, .qvn-show-tab')].every((e) => getComputedStyle(e).zoom === z), {}, String(percent / 100));
}

/**
 * Every line of text inside the boxes that `selector` finds (each line as
 * tall as its line height), against each box around it that clips: a line cut through (partly outside such a box) is a
 * fault; a line wholly outside one is hidden on purpose only where that box
 * ends in an ellipsis, and then its whole text must be in a tooltip there or
 * above. Gives the faults as text.
 */
const cutText = (app: RunningApp, selector: string) =>
  app.run((sel: string) => {
    const faults: string[] = [];
    // Rectangles are in the coordinates of each element's own CSS zoom: compared on the window.
    const zoomOf = (el: Element) => {
      let z = 1;
      for (let e: Element | null = el; e; e = e.parentElement) z *= Number(getComputedStyle(e).zoom) || 1;
      return z;
    };
    const onScreen = (r: DOMRect, el: Element) => {
      const z = zoomOf(el);
      return { top: r.top * z, bottom: r.bottom * z, left: r.left * z, right: r.right * z, height: r.height * z };
    };
    for (const root of Array.from(document.querySelectorAll<HTMLElement>(sel))) {
      const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walk.nextNode(); node; node = walk.nextNode()) {
        const text = (node.textContent ?? '').trim();
        if (text === '') continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        // A line's drawn band is its line height around the middle of its glyph box (which runs past it);
        // a line may reach 2 px past a box, where the band holds no ink.
        const lh = parseFloat(getComputedStyle(node.parentElement!).lineHeight) * zoomOf(node.parentElement!);
        const tol = 2;
        let titled = false;
        for (let t: HTMLElement | null = node.parentElement; t && root.contains(t); t = t.parentElement) if ((t.getAttribute('title') ?? '').includes(text)) titled = true;
        for (const drawn of Array.from(range.getClientRects())) {
          const glyphs = onScreen(drawn, node.parentElement!);
          const band = Number.isFinite(lh) ? Math.min(lh, glyphs.height) : glyphs.height;
          const mid = (glyphs.top + glyphs.bottom) / 2;
          const line = { top: mid - band / 2, bottom: mid + band / 2, left: glyphs.left, right: glyphs.right };
          // Past the first box that ends the line in an ellipsis, the sides are that box's business.
          let sideCut = false;
          for (let box: HTMLElement | null = node.parentElement; box && root.contains(box); box = box.parentElement) {
            const css = getComputedStyle(box);
            if (css.overflowX === 'visible' && css.overflowY === 'visible') continue;
            const b = onScreen(box.getBoundingClientRect(), box);
            const outV = line.bottom <= b.top + tol || line.top >= b.bottom - tol;
            const partV = !outV && (line.top < b.top - tol || line.bottom > b.bottom + tol);
            const partH = !sideCut && (line.left < b.left - tol || line.right > b.right + tol);
            const ellipsis = css.textOverflow === 'ellipsis' || (css.webkitLineClamp !== 'none' && css.webkitLineClamp !== '');
            const where = `"${text.slice(0, 40)}" in ${box.className || box.tagName}`;
            if (partV) faults.push(`${where}: a line cut through`);
            else if (outV && !ellipsis) faults.push(`${where}: a line hidden without an ellipsis`);
            else if (partH && !ellipsis) faults.push(`${where}: cut at the side`);
            // A field shows its whole text in its tooltip once the pointer is on it (checked apart).
            else if ((partH || outV) && !titled && !box.classList.contains('qvn-field')) faults.push(`${where}: cut short with no tooltip`);
            if (partH && ellipsis) sideCut = true;
          }
        }
      }
    }
    return faults;
  }, selector);

/** The share of what the element covers that lies on the window and is the element (or in it) where it is drawn. */
const onWindow = (app: RunningApp, selector: string, text?: string) =>
  app.run(
    (sel: string, txt: string | null) => {
      const el = [...document.querySelectorAll<HTMLElement>(sel)].find((e) => txt === null || (e.textContent ?? '').trim() === txt);
      if (!el) return null;
      let zoom = 1;
      for (let e: Element | null = el; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
      const r = el.getBoundingClientRect();
      const [x, y] = [(r.left + r.width / 2) * zoom, (r.top + r.height / 2) * zoom];
      const hit = document.elementFromPoint(x, y);
      return { right: Math.round(r.right * zoom), bottom: Math.round(r.bottom * zoom), drawn: hit === el || el.contains(hit), inside: r.left * zoom >= 0 && r.right * zoom <= innerWidth + 0.5 && r.bottom * zoom <= innerHeight + 0.5 };
    },
    selector,
    text ?? null,
  );

/** WCAG contrast of the element's text against the first background behind it. */
const contrast = (app: RunningApp, selector: string) =>
  app.run((sel: string) => {
    const rgb = (c: string) => (c.match(/[\d.]+/g) ?? []).map(Number);
    const lum = (c: number[]) => {
      const [r, g, b] = c.slice(0, 3).map((v) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const el = document.querySelector<HTMLElement>(sel)!;
    let bg = [0, 0, 0, 0];
    for (let e: HTMLElement | null = el; e && (bg[3] ?? 1) === 0; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      bg = c.length === 3 ? [...c, 1] : c;
    }
    const [a, b] = [lum(rgb(getComputedStyle(el).color)), lum(bg)];
    return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  }, selector);

describe('the editor keeps what it draws on the window and within its boxes', { timeout: 240000 }, () => {
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  beforeAll(async () => {
    folders = userWithDocuments();
    const path = join(folders.documents, 'layout.tessary');
    writeFileSync(path, (await buildPackage(layoutShow(), { photoSource: blobPhotoSource })).data);
    app = await startApp({ folders, args: [path], readySelector: null, screen: { width: 1280, height: 800 } });
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'), { timeoutMs: 90000 });
    await prepareWindow(app);
  });
  // A test that fails with a picker or dialog open leaves the next one a clean window.
  afterEach(async () => {
    for (let i = 0; i < 3 && (await app.run(() => !!document.querySelector('.qvn-picker-card, .qvn-popup-backdrop'))); i++) {
      await typeKeys(app, KEY.escape);
      const cancel = await app.run(() => !!document.querySelector('.qvn-popup-backdrop button[title="Close"]'));
      if (cancel) await clickOn(app, '.qvn-popup-backdrop button[title="Close"]');
    }
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('cells fit their text or end it in an ellipsis, with the whole text in the tooltip', async () => {
    await press(app, 'FIXTURES');
    await app.waitFor(() => document.querySelectorAll('.qvn-tile').length === 3);
    await saveShot(app, 'layout-fixtures-dark');
    expect(await cutText(app, '.qvn-tile .qvn-cell')).toEqual([]);
    // The cut PURPOSE shows whole in the tooltip of its field.
    const at = await elementCenter(app, field(0, 'purpose'));
    await pointTo(app, at.x, at.y);
    expect(await app.waitFor((sel: string) => document.querySelector(sel)?.getAttribute('title'), {}, field(0, 'purpose'))).toBe(PURPOSE);
    // A short text keeps the column's name as its tooltip.
    const loc = await elementCenter(app, field(2, 'position'));
    await pointTo(app, loc.x, loc.y);
    expect(await app.run((sel: string) => document.querySelector(sel)?.getAttribute('title'), field(2, 'position'))).toBe('LOCATION');

    await press(app, 'CUES');
    await app.waitFor(() => document.querySelectorAll('.qvn-tile').length === 2);
    await saveShot(app, 'layout-cues-dark');
    expect(await cutText(app, '.qvn-tile .qvn-cell')).toEqual([]);
    // All three parts of the time are drawn inside the TIME cell.
    const rows = await app.run(() => {
      const cell = document.querySelector('[data-qvn-tile="0"] [data-qvn-key="time"]')!.getBoundingClientRect();
      return Array.from(document.querySelectorAll('[data-qvn-tile="0"] .qvn-cue-time-grid > span')).map((s) => {
        const r = s.getBoundingClientRect();
        return r.top >= cell.top && r.bottom <= cell.bottom ? s.textContent : `${s.textContent} outside`;
      });
    });
    expect(rows).toEqual(['TIME', '2.5/10', 'DELAY', '1.5/2', 'FOLLOW', '12.7']);
  });

  it('the gobo preview strip shows the whole picture and cuts its name with an ellipsis', async () => {
    await press(app, 'FIXTURES');
    await clickOn(app, field(0, 'gobo'));
    await pickerOpen(app);
    await app.waitFor(() => document.querySelector('.qvn-picker-preview img') !== null);
    const picture = await app.run(() => {
      const strip = document.querySelector('.qvn-picker-preview > div')!.getBoundingClientRect();
      const img = document.querySelector('.qvn-picker-preview img')!;
      let zoom = 1;
      for (let e: Element | null = img; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
      const r = img.getBoundingClientRect();
      return { inside: r.left * zoom >= strip.left - 0.5 && r.right * zoom <= strip.right + 0.5 && r.top * zoom >= strip.top - 0.5 && r.bottom * zoom <= strip.bottom + 0.5 };
    });
    await saveShot(app, 'layout-gobo-preview-dark');
    expect(picture.inside).toBe(true);
    expect(await cutText(app, '.qvn-picker-preview')).toEqual([]);
    await closePicker(app);
  });

  it('the picker card takes the popup zoom only, whatever the table zoom', async () => {
    await press(app, 'FIXTURES');
    // The card's width on the window: its box times every zoom it is drawn in.
    const card = () =>
      app.run(() => {
        const el = document.querySelector('.qvn-picker-card')!;
        let zoom = 1;
        for (let e: Element | null = el; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
        return Math.round(el.getBoundingClientRect().width * zoom);
      });
    try {
      for (const percent of [150, 250]) {
        await tableZoom(app, percent);
        await clickOn(app, field(0, 'type'));
        await pickerOpen(app);
        expect(await card()).toBe(400);
        if (percent === 150) await saveShot(app, 'layout-picker-table-150-dark');
        // The popup's own zoom still acts on it.
        await clickOn(app, '.qvn-picker-card button[title^="Zoom in popup"]');
        for (let i = 0; i < 50 && (await card()) !== 440; i++) await new Promise((r) => setTimeout(r, 100));
        expect(await card()).toBe(440);
        expect((await onWindow(app, '.qvn-picker-card button', 'CANCEL'))!.inside).toBe(true);
        await clickOn(app, '.qvn-picker-card button[title^="Zoom out popup"]');
        await closePicker(app);
      }
    } finally {
      if (await app.run(() => !!document.querySelector('.qvn-picker-card'))) await closePicker(app);
      await tableZoom(app, 100);
    }
  });

  it('at 150 % table zoom the tab labels are whole and every bar key is on the window', async () => {
    try {
      for (const tab of ['FIXTURES', 'SHOW INFO']) {
        await press(app, tab);
        await tableZoom(app, 150);
        if (tab === 'FIXTURES') await saveShot(app, 'layout-fixtures-150-dark');
        // A label's text against the box that clips it.
        const clipped = await app.run(() =>
          Array.from(document.querySelectorAll<HTMLElement>('.qvn-top-bar button[data-qvn-tab] > span'))
            .filter((s) => {
              const text = document.createRange();
              text.selectNodeContents(s);
              const [t, b] = [text.getBoundingClientRect(), s.getBoundingClientRect()];
              return t.left < b.left - 0.5 || t.right > b.right + 0.5;
            })
            .map((s) => s.textContent),
        );
        expect(clipped).toEqual([]);
        for (const key of ['SAVE AS', 'SAVE', 'PRINT', 'HOME', 'FEEDBACK', 'UNDO']) {
          const seen = await onWindow(app, 'button', key);
          expect({ key, ...seen }).toMatchObject({ key, drawn: true, inside: true });
        }
        // Scrolled to the far side of a wide table, the bars stay where they are.
        await app.run(() => document.querySelector('.qvn-table-scroller')!.scrollTo({ left: 10000 }));
        expect((await onWindow(app, 'button', 'NEW'))!.inside).toBe(true);
        await app.run(() => document.querySelector('.qvn-table-scroller')!.scrollTo({ left: 0 }));
      }
    } finally {
      await tableZoom(app, 100);
    }
  });

  it('the show tab stands in the same shell as the lists; its last row clears the bottom bar', async () => {
    await press(app, 'FIXTURES');
    const bars = () =>
      app.run(() => [document.querySelector('.qvn-top-bar')!, document.querySelector('.qvn-bottom-bar')!].map((b) => {
        const r = b.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height].map(Math.round);
      }));
    const onList = await bars();
    await press(app, 'SHOW INFO');
    await app.waitFor(() => document.querySelector('.qvn-show-sheet') !== null);
    expect(await bars()).toEqual(onList);
    await app.run(() => document.querySelector('.qvn-table-scroller')!.scrollTo({ top: 100000 }));
    await saveShot(app, 'layout-show-end-dark');
    const last = await app.run(() => {
      const facts = Array.from(document.querySelectorAll('.qvn-show-fact'));
      const bottom = Math.max(...facts.map((f) => f.getBoundingClientRect().bottom));
      return { facts: facts.length, bottom, bar: document.querySelector('.qvn-bottom-bar')!.getBoundingClientRect().top };
    });
    expect(last.facts).toBe(6);
    expect(last.bottom).toBeLessThanOrEqual(last.bar);
  });

  it('a show-tab field keeps no frame once the pointer has left it', async () => {
    await press(app, 'SHOW INFO');
    const at = await elementCenter(app, 'input.qvn-show-director');
    await pointTo(app, at.x, at.y);
    await app.waitFor(() => getComputedStyle(document.querySelector('input.qvn-show-director')!).borderTopColor !== 'rgba(0, 0, 0, 0)');
    await pointTo(app, at.x, 790);
    const colours = await app.waitFor(() => {
      const css = getComputedStyle(document.querySelector('input.qvn-show-director')!);
      const all = [css.borderTopColor, css.borderRightColor, css.borderBottomColor, css.borderLeftColor];
      return all.every((c) => c === 'rgba(0, 0, 0, 0)') ? all : null;
    }, { timeoutMs: 3000 }).catch(() => app.run(() => getComputedStyle(document.querySelector('input.qvn-show-director')!).borderTopColor));
    expect(colours).toEqual(['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
  });

  it('the export dialog fits the window without scrolling', async () => {
    await press(app, 'EXPORT HTML');
    await app.waitFor(() => document.querySelector('[role="dialog"][aria-label="EXPORT"]') !== null);
    await saveShot(app, 'layout-export-dark');
    const body = await app.run(() => {
      const b = document.querySelector<HTMLElement>('[aria-label="EXPORT"] .qvn-popup-body')!;
      return { scroll: b.scrollHeight, client: b.clientHeight };
    });
    expect(body.scroll).toBeLessThanOrEqual(body.client);
    expect((await onWindow(app, '[aria-label="EXPORT"] button', 'PRINT'))!.drawn).toBe(true);
    await clickOn(app, '[aria-label="EXPORT"] button', 'CANCEL');
    await app.waitFor(() => document.querySelector('[aria-label="EXPORT"]') === null);
  });

  it('the location keypad shows its bottom row above the footer at 800 px', async () => {
    await press(app, 'FIXTURES');
    await clickOn(app, field(2, 'position'));
    await pickerOpen(app);
    await clickOn(app, '.qvn-picker-card button[title="Enter the number"]');
    await app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-keypad]') !== null);
    await saveShot(app, 'layout-location-keypad-dark');
    const rows = await app.run(() => {
      const footer = document.querySelector('.qvn-picker-card [data-qvn-picker-footer]')!.getBoundingClientRect();
      const keys = Array.from(document.querySelectorAll('.qvn-picker-card [data-qvn-keypad] button')).map((k) => k.getBoundingClientRect());
      return { lowest: Math.max(...keys.map((k) => k.bottom)), footer: footer.top, window: innerHeight };
    });
    expect(rows.lowest).toBeLessThanOrEqual(rows.footer + 0.5);
    await closePicker(app);
  });

  it("the picker card's rounded corners look as a card clipped to them does, also when its content overflows a low window", async () => {
    const win = await mainWindow(app);
    const cardStyle = (overflow: string | null) =>
      app.run((o: string | null) => {
        const card = document.querySelector<HTMLElement>('.qvn-picker-card')!;
        const was = card.style.overflow;
        if (o !== null) card.style.overflow = o;
        const r = card.getBoundingClientRect();
        return { was, x: Math.floor(r.left), y: Math.floor(r.top), right: Math.ceil(r.right), bottom: Math.ceil(r.bottom) };
      }, overflow);
    // The window as drawn, and again with the card clipped to its rounded edge: the same to within a level or two of
    // antialiasing, all but the card's inside (where a caret blinks).
    const drawnAsClipped = async () => {
      // The X server's picture holds the tooltip windows over it too: the pointer rests on the bare backdrop.
      await pointTo(app, 2, 2);
      const at = await cardStyle(null);
      const size = await app.run(() => ({ w: innerWidth, h: innerHeight }));
      const whole = { x: 0, y: 0, ...size };
      const drawn = windowPixels(await windowPicture(app), whole);
      const was = (await cardStyle('hidden')).was;
      try {
        const clipped = windowPixels(await windowPicture(app), whole);
        const inside = (x: number, y: number) => x >= at.x + 12 && x < at.right - 12 && y >= at.y + 12 && y < at.bottom - 12;
        let off = 0;
        let most = 0;
        for (let i = 0; i < drawn.length; i += 3) {
          const p = i / 3;
          if (inside(p % size.w, Math.floor(p / size.w))) continue;
          const d = Math.max(...[0, 1, 2].map((c) => Math.abs(drawn[i + c] - clipped[i + c])));
          most = Math.max(most, d);
          if (d > 4) off++;
        }
        expect({ off, most }).toEqual({ off: 0, most: expect.any(Number) });
        expect(most).toBeLessThanOrEqual(4);
      } finally {
        await cardStyle(was);
      }
      return was;
    };
    await press(app, 'FIXTURES');
    await clickOn(app, field(0, 'gel'));
    await pickerOpen(app);
    try {
      // Room enough: the card does not clip, its head and footer round their own corners.
      expect(await drawnAsClipped()).toBe('');
      await saveShot(app, 'layout-picker-corners-dark');

      await closePicker(app);

      // The lowest window, the largest popup zoom and a refusal on the error line: the card's head and preview
      // overflow it, and it clips them.
      xdo(app, 'windowsize', '--sync', win, '900', '600');
      await app.waitFor(() => window.innerWidth === 900 && window.innerHeight === 600);
      await clickOn(app, field(0, 'dmx'));
      await pickerOpen(app);
      for (let i = 0; i < 16; i++) await chord(app, [KEY.control], '=');
      await app.waitFor(() => getComputedStyle(document.querySelector('.qvn-picker-card')!).zoom === '2.5');
      await chord(app, [KEY.control], 'a');
      await typeKeys(app, '.', '4', KEY.enter);
      await app.waitFor(() => document.querySelector('.qvn-error-box') !== null);
      await app.waitFor(() => {
        const card = document.querySelector('.qvn-picker-card')!;
        return card.scrollHeight > card.clientHeight + 4;
      });
      await saveShot(app, 'layout-picker-corners-overflowing-dark');
      expect(await drawnAsClipped()).toBe('hidden');
    } finally {
      if (await app.run(() => !!document.querySelector('.qvn-picker-card'))) {
        await chord(app, [KEY.control], '0');
        await app.waitFor(() => getComputedStyle(document.querySelector('.qvn-picker-card')!).zoom === '1');
        await closePicker(app);
      }
      xdo(app, 'windowsize', '--sync', win, '1280', '800');
      await app.waitFor(() => window.innerWidth === 1280 && window.innerHeight === 800);
    }
  });

  it("shadows drawn whole look as those in pieces, on the picker card's keys and the bars': at any window size, after a move, with keys a digit adds", async () => {
    const win = await mainWindow(app);
    // Waits until every key of the card that takes the keys' shadow paints it whole, as do the bars' keys, and
    // gives how many keys.
    const allWhole = () =>
      app.waitFor(() => {
        const keys = Array.from(document.querySelectorAll('.qvn-picker-card .qvn-key:not(:disabled):not(.qvn-no-shadow)'));
        const bars = document.querySelectorAll('.qvn-tab-top [data-qvn-whole-shadow]').length;
        return keys.length > 0 && keys.every((k) => k.hasAttribute('data-qvn-whole-shadow')) && bars > 3 ? keys.length : null;
      });
    // The window as drawn, and again with every key's shadow in pieces, in each theme (the light one shows the
    // shadow best): the same to within a level or two but for the filter field, where a caret blinks.
    const drawnAsPieces = async () => {
      await pointTo(app, 2, 2);
      const keys = await allWhole();
      // The X server's picture holds the window, which may be a pixel narrower than its page at an odd width.
      const shot = await windowPicture(app);
      const inner = await app.run(() => ({ w: innerWidth, h: innerHeight }));
      const size = { w: Math.min(inner.w, shot.readUInt32BE(16)), h: Math.min(inner.h, shot.readUInt32BE(20)) };
      const caret = await app.run(() => {
        const r = document.querySelector('.qvn-picker-card input')!.getBoundingClientRect();
        return { x: Math.floor(r.left) - 2, y: Math.floor(r.top) - 2, right: Math.ceil(r.right) + 2, bottom: Math.ceil(r.bottom) + 2 };
      });
      const whole = { x: 0, y: 0, ...size };
      let off = 0;
      let most = 0;
      const where: string[] = [];
      // A part of the window painted alone can differ by a few levels at the card's rounded edge from the same
      // painted with the whole window: each picture is of a window painted whole, by a change of theme.
      const paintedWhole = async (theme: string) => {
        await app.run((t: string) => document.documentElement.setAttribute('data-theme', t === 'light' ? 'dark' : 'light'), theme);
        await app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await app.run((t: string) => document.documentElement.setAttribute('data-theme', t), theme);
        return windowPixels(await windowPicture(app), whole);
      };
      for (const theme of ['light', 'dark']) {
        const drawn = await paintedWhole(theme);
        // Every shadow's pieces again, over the whole pictures' rules.
        await app.run(() => {
          const longhands = ['border-image-source', 'border-image-slice', 'border-image-width', 'border-image-outset', 'border-image-repeat'];
          let text = '';
          for (const sheet of Array.from(document.querySelectorAll<HTMLStyleElement>('style.qvn-shadows'))) {
            for (const rule of Array.from(sheet.sheet!.cssRules)) {
              if (!(rule instanceof CSSStyleRule) || !rule.selectorText.endsWith('::before') || rule.selectorText.includes('data-qvn-whole-shadow')) continue;
              if (!rule.style.getPropertyValue('border-image-source')) continue;
              const selector = rule.selectorText.replace(/::before$/, '[data-qvn-whole-shadow][data-qvn-whole-shadow]::before');
              text += `${selector}{${longhands.map((p) => `${p}:${rule.style.getPropertyValue(p) || 'initial'} !important`).join(';')}}\n`;
            }
          }
          const sheet = document.createElement('style');
          sheet.id = 'e2e-pieces';
          sheet.textContent = text;
          document.head.appendChild(sheet);
          return null;
        });
        const pieces = await paintedWhole(theme);
        await app.run(() => {
          document.getElementById('e2e-pieces')!.remove();
          return null;
        });
        for (let i = 0; i < drawn.length; i += 3) {
          const x = (i / 3) % size.w, y = Math.floor(i / 3 / size.w);
          if (x >= caret.x && x < caret.right && y >= caret.y && y < caret.bottom) continue;
          const d = Math.max(...[0, 1, 2].map((c) => Math.abs(drawn[i + c] - pieces[i + c])));
          most = Math.max(most, d);
          if (d <= 2) continue;
          off++;
          if (where.length < 8) where.push(`${theme} ${x},${y}: ${d}`);
        }
      }
      // A key's border meets its shadow's edge at its corners, antialiased each way by a level or a few.
      expect({ keys: keys! > 10, off: off <= 4, most: most <= 6 }, where.join('; ')).toEqual({ keys: true, off: true, most: true });
    };
    try {
      // An odd width puts the card half a pixel off the grid, and its keys of a third of the keypad's width fall
      // on pixels each their own way.
      xdo(app, 'windowsize', '--sync', win, '1281', '799');
      await app.waitFor(() => window.innerWidth === 1281 && window.innerHeight === 799);
      await press(app, 'FIXTURES');
      await clickOn(app, field(0, 'gel'));
      await pickerOpen(app);
      await drawnAsPieces();

      // The same card in a window a pixel narrower: every key half a pixel over.
      xdo(app, 'windowsize', '--sync', win, '1280', '800');
      await app.waitFor(() => window.innerWidth === 1280 && window.innerHeight === 800);
      await drawnAsPieces();

      // A digit lists the gels it starts: their keys are new.
      await typeKeys(app, '2');
      await app.waitFor(() => document.querySelectorAll('.qvn-picker-card [data-qvn-gel]').length > 0);
      await drawnAsPieces();

      // Moved by its head, as a user drags it.
      const head = await elementCenter(app, '.qvn-picker-head');
      const from = { x: Math.round(head.x) - 60, y: Math.round(head.y) };
      await pointer(app, [moveTo(from), { type: 'pointerDown', button: 0 }, moveTo({ x: from.x + 37, y: from.y + 41 }, 80), { type: 'pointerUp', button: 0 }]);
      await app.waitFor(() => document.querySelector<HTMLElement>('.qvn-picker-frame')!.style.transform === 'translate(37px, 41px)');
      await drawnAsPieces();
    } finally {
      await app.run(() => document.documentElement.setAttribute('data-theme', 'dark'));
      xdo(app, 'windowsize', '--sync', win, '1280', '800');
      await app.waitFor(() => window.innerWidth === 1280 && window.innerHeight === 800);
      if (await app.run(() => !!document.querySelector('.qvn-picker-card'))) await closePicker(app);
    }
  });

  it('the brand list opens scrolled to the chosen brand', async () => {
    await press(app, 'FIXTURES');
    await clickOn(app, field(1, 'brandmodel'));
    await pickerOpen(app);
    const seen = await app.waitFor(() => {
      const list = document.querySelector('.qvn-picker-card [data-qvn-list="BRAND…"]');
      const chosen = list?.querySelector('button[aria-pressed="true"]');
      if (!list || !chosen) return null;
      const [l, c] = [list.getBoundingClientRect(), chosen.getBoundingClientRect()];
      return { text: chosen.textContent, inside: c.top >= l.top - 0.5 && c.bottom <= l.bottom + 0.5 };
    });
    expect(seen).toEqual({ text: 'CAMEO', inside: true });
    await closePicker(app);
  });

  it('an empty DMX field can be clicked and opens its picker', async () => {
    await press(app, 'FIXTURES');
    const size = await app.run((sel: string) => {
      const r = document.querySelector(sel)!.getBoundingClientRect();
      return { w: r.width, h: r.height };
    }, field(1, 'dmx'));
    expect(size.w).toBeGreaterThan(20);
    expect(size.h).toBeGreaterThan(10);
    await clickOn(app, field(1, 'dmx'));
    await pickerOpen(app);
    expect(await app.run(() => document.querySelector('.qvn-picker-card')!.getAttribute('aria-label'))).toBe('DMX (u.ch)');
    await closePicker(app);
  });

  it('the stamp line reads at 4.5 : 1 or more in both themes', async () => {
    for (const theme of ['dark', 'light']) {
      expect(await contrast(app, '.qvn-stamp')).toBeGreaterThanOrEqual(4.5);
      await press(app, theme === 'dark' ? '☀' : '☾');
      await app.waitFor((t: string) => document.documentElement.getAttribute('data-theme') === t, {}, theme === 'dark' ? 'light' : 'dark');
    }
  });
});

