// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MAX_STROKES, normalizePackage, readMarkSlots, readPhotoSlots, type PhotoMarks, type ShowPackage } from '../../document';
import { routeDroppedPhotos } from '../../frame/files/photoDrop';
import { uiPrefsStore } from '../../frame/prefs/uiPrefsStore';
import { documentStore } from '../../frame/store/documentStore';
import { jpeg, makeShow, marks } from '../../frame/testing/fixtures';
import { DOCUMENTS, freshPage, settle } from '../../frame/testing/setup';
import type { FakeHost } from '../../host/testing/fakeHost';
import { CUT_SHORT } from '../intake/intakeTexts';
import { DECODE_FAILED } from '../intake/pictureIntake';
import { samplePicture } from '../intake/testing';
import { FramesPanel } from './FramesPanel';

let host: FakeHost;
const st = () => documentStore.getState();
const fx = () => st().pkg!.fixtures[0];
const photosOf = () => readPhotoSlots(fx());
const marksOf = () => readMarkSlots(fx());
const onClose = vi.fn();

function Host() {
  const rec = documentStore((s) => s.pkg!.fixtures[0]);
  return (
    <FramesPanel
      photos={rec.photos}
      marks={rec.photoMarks}
      caption="FIXTURE 1"
      onChange={(c) => st().updatePackage((p) => ({ ...p, fixtures: p.fixtures.map((f, i) => (i === 0 ? { ...f, ...c } : f)) }))}
      onClose={onClose}
    />
  );
}

function open(photos: unknown[], photoMarks?: unknown[]) {
  const pkg = makeShow();
  pkg.fixtures[0] = { ...pkg.fixtures[0], photos: photos as never, ...(photoMarks ? { photoMarks: photoMarks as never } : {}) };
  st().setDocument(pkg, null);
  return render(<Host />);
}

const key = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const edits = () => st().undoStack.length;

// Every box measures 800 × 450 at the window's corner.
const realRect = HTMLElement.prototype.getBoundingClientRect;
let decodes: { resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = [];
let made = 0;

beforeEach(() => {
  ({ host } = freshPage());
  onClose.mockReset();
  uiPrefsStore.setState({ framesHintDone: true, framesPanel: null });
  HTMLElement.prototype.getBoundingClientRect = () => ({ left: 0, top: 0, x: 0, y: 0, width: 800, height: 450, right: 800, bottom: 450, toJSON: () => ({}) });
  decodes = [];
  made = 0;
  URL.createObjectURL = () => `blob:made/${++made}`;
  URL.revokeObjectURL = () => undefined;
  vi.stubGlobal('createImageBitmap', () => new Promise((resolve, reject) => decodes.push({ resolve, reject })));
  // A canvas that encodes to a few bytes.
  HTMLCanvasElement.prototype.getContext = (() => ({ fillRect: () => undefined, drawImage: () => undefined })) as never;
  HTMLCanvasElement.prototype.toBlob = function (cb: BlobCallback) {
    cb(new Blob([`${this.width}x${this.height}`]));
  };
});

afterEach(() => {
  cleanup();
  HTMLElement.prototype.getBoundingClientRect = realRect;
  vi.unstubAllGlobals();
  localStorage.clear();
});

const bitmap = (width: number, height: number) => ({ width, height, close: vi.fn() });

describe('frames panel', () => {
  it('a record without photos opens on an empty slot 1', () => {
    open([null, null, null, null, null, null]);
    expect(screen.getByText('SHEET 1')).toBeTruthy();
    expect(screen.getByText('file dialog · drag&drop · Cmd/Ctrl+V')).toBeTruthy();
    expect(key('REPLACE').disabled).toBe(true);
    expect(key('DELETE').disabled).toBe(true);
    expect(key('DRAW').disabled).toBe(true);
    expect(key('+ ADD').disabled).toBe(false);
    expect(screen.getByText('0 / 6')).toBeTruthy();
    expect(screen.getByText('FIXTURE 1 · FRAMES')).toBeTruthy();
  });

  it('a record whose only photo is in slot 5 opens there with the spare glow', () => {
    open([null, null, null, null, jpeg(3), null]);
    expect(screen.getByText('SPARE 5')).toBeTruthy();
    expect(screen.getByText('1 / 6')).toBeTruthy();
  });

  it('ADD with slot 2 selected and filled takes the picture into slot 1 and selects it', async () => {
    open([null, jpeg(3), null, null, null, null]);
    host.putFile(`${DOCUMENTS}/a.jpg`, samplePicture('baseline.jpg'));
    host.openDialogAnswers.push(`${DOCUMENTS}/a.jpg`);
    fireEvent.click(key('+ ADD'));
    await waitFor(() => expect(decodes).toHaveLength(1));
    const decoded = bitmap(4000, 3000);
    await act(async () => decodes[0].resolve(decoded));
    await act(() => settle());
    expect(screen.getByText('CROP 16∶9')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Enter' });
    await waitFor(() => expect(screen.queryByText('CROP 16∶9')).toBeNull());
    expect(photosOf()[0]).toEqual({ base64: btoa('1920x1080'), mime: 'image/jpeg', ext: 'jpg', thumb: btoa('220x124') });
    expect(edits()).toBe(1);
    // The decoded picture's memory is given back; the crop step made no address of its own.
    expect(decoded.close).toHaveBeenCalled();
    expect(made).toBe(1);
    expect(screen.getByText('2 / 6')).toBeTruthy();
    // Slot 1 is now the selected one: REPLACE acts on it.
    expect(key('REPLACE').disabled).toBe(false);
  });

  it('a dialog or a read that fails shows the message and stores nothing', async () => {
    open([null, null, null, null, null, null]);
    host.fail('dialog_open_file', 'The file dialog could not be shown', 1);
    fireEvent.click(key('+ ADD'));
    await act(() => settle());
    expect(screen.getByText('The file dialog could not be shown')).toBeTruthy();
    host.openDialogAnswers.push(`${DOCUMENTS}/gone.jpg`);
    fireEvent.click(key('+ ADD'));
    await act(() => settle());
    expect(document.querySelector('.qvn-frames-error')?.textContent).not.toBe('');
    expect(document.querySelector('.qvn-frames-error')?.textContent).not.toBe('The file dialog could not be shown');
    expect(edits()).toBe(0);
  });

  it('a dropped file that is no picture shows the decode message, never decoded', async () => {
    open([null, null, null, null, null, null]);
    host.putFile(`${DOCUMENTS}/notes.png`, new TextEncoder().encode('these are notes, not a picture'));
    expect(routeDroppedPhotos([`${DOCUMENTS}/notes.png`])).toBe(true);
    await waitFor(() => expect(screen.getByText(DECODE_FAILED)).toBeTruthy());
    expect(decodes).toHaveLength(0);
    expect(edits()).toBe(0);
  });

  // One rule for every road: what a drop refuses, the file dialog refuses too, with the same words.
  const refused = [
    { what: 'a GIF', name: 'still.gif', bytes: samplePicture('still.gif'), message: DECODE_FAILED },
    { what: 'a JPEG cut to half', name: 'cut.jpg', bytes: samplePicture('progressive.jpg').subarray(0, 868), message: CUT_SHORT },
    { what: 'a bare JPEG header', name: 'head.jpg', bytes: samplePicture('baseline.jpg').subarray(0, 600), message: CUT_SHORT },
  ];
  it.each(refused.flatMap((c) => ['dropped', 'chosen through ADD'].map((road) => ({ ...c, road }))))(
    '$what is refused when $road, and nothing opens',
    async ({ name, bytes, message, road }) => {
      open([null, null, null, null, null, null]);
      host.putFile(`${DOCUMENTS}/${name}`, bytes);
      if (road === 'dropped') {
        expect(routeDroppedPhotos([`${DOCUMENTS}/${name}`])).toBe(true);
      } else {
        host.openDialogAnswers.push(`${DOCUMENTS}/${name}`);
        fireEvent.click(key('+ ADD'));
      }
      await waitFor(() => expect(document.querySelector('.qvn-frames-error')?.textContent).toBe(message));
      expect(decodes).toHaveLength(0);
      expect(document.querySelector('.qvn-crop-frame')).toBeNull();
      expect(edits()).toBe(0);
    },
  );

  it('a picture the decoder cannot read shows the decode message', async () => {
    open([null, null, null, null, null, null]);
    host.putFile(`${DOCUMENTS}/odd.webp`, samplePicture('lossy.webp'));
    routeDroppedPhotos([`${DOCUMENTS}/odd.webp`]);
    await waitFor(() => expect(decodes).toHaveLength(1));
    // Both ways fail: the bitmap decoder and the image element.
    await act(async () => decodes[0].reject(new Error('bad')));
    await waitFor(() => expect(screen.getByText(DECODE_FAILED)).toBeTruthy());
    expect(edits()).toBe(0);
  });

  it('the picture decoded last takes the crop step; a late older one is dropped and nothing leaks', async () => {
    open([{ base64: 'QUJD', mime: 'image/jpeg', ext: 'jpg' }, null, null, null, null, null]);
    host.putFile(`${DOCUMENTS}/one.jpg`, samplePicture('baseline.jpg'));
    host.putFile(`${DOCUMENTS}/two.jpg`, samplePicture('progressive.jpg'));
    routeDroppedPhotos([`${DOCUMENTS}/one.jpg`]);
    await waitFor(() => expect(decodes).toHaveLength(1));
    routeDroppedPhotos([`${DOCUMENTS}/two.jpg`]);
    await waitFor(() => expect(decodes).toHaveLength(2));
    const late = bitmap(100, 100);
    const second = bitmap(1600, 900);
    await act(async () => decodes[1].resolve(second));
    await act(async () => decodes[0].resolve(late));
    await act(() => settle());
    expect(late.close).toHaveBeenCalled();
    expect(second.close).not.toHaveBeenCalled();
    // A third drop while the crop step waits replaces the waiting picture and releases it.
    host.putFile(`${DOCUMENTS}/three.jpg`, samplePicture('baseline.jpg'));
    routeDroppedPhotos([`${DOCUMENTS}/three.jpg`]);
    await waitFor(() => expect(decodes).toHaveLength(3));
    const third = bitmap(1600, 900);
    await act(async () => decodes[2].resolve(third));
    await act(() => settle());
    expect(second.close).toHaveBeenCalled();
    expect(third.close).not.toHaveBeenCalled();
    fireEvent.click(key('CANCEL'));
    expect(third.close).toHaveBeenCalled();
    expect(edits()).toBe(0);
  });

  describe('a paste', () => {
    const paste = (items: { kind: string; type: string; file?: File }[], types: string[] = []) => {
      const e = new Event('paste', { bubbles: true, cancelable: true });
      Object.defineProperty(e, 'clipboardData', {
        value: { types, items: items.map((i) => ({ kind: i.kind, type: i.type, getAsFile: () => i.file ?? null })) },
      });
      (document.activeElement ?? document.body).dispatchEvent(e);
      return e;
    };
    const clipboardAsked = () => host.calls.filter((c) => c.cmd === 'clipboard_image').length;

    it.each([
      ['an image item is taken from the paste itself', true, false, 1, 0],
      ['no image item: the shell reads the clipboard picture', false, false, 1, 1],
      ['text pasted into a focused field stays the field\'s', false, true, 0, 0],
    ])('%s', async (_name, withItem, intoField, decoded, asked) => {
      open([null, null, null, null, null, null]);
      host.clipboardPicture = samplePicture('picture.png');
      const field = document.body.appendChild(document.createElement('input'));
      if (intoField) field.focus();
      const e = paste(withItem ? [{ kind: 'file', type: 'image/png', file: new File([samplePicture('picture.png') as BlobPart], 'a.png', { type: 'image/png' }) }] : [], intoField ? ['text/plain'] : []);
      await act(() => settle());
      expect(e.defaultPrevented).toBe(withItem);
      expect(decodes).toHaveLength(decoded);
      expect(clipboardAsked()).toBe(asked);
      if (decoded) {
        await act(async () => decodes[0].resolve(bitmap(1600, 900)));
        await waitFor(() => expect(document.querySelector('.qvn-crop-frame')).toBeTruthy());
      }
      field.remove();
      expect(edits()).toBe(0);
    });

    it('an empty clipboard leaves everything as it was', async () => {
      open([null, null, null, null, null, null]);
      paste([]);
      await act(() => settle());
      expect(clipboardAsked()).toBe(1);
      expect(decodes).toHaveLength(0);
      expect(document.querySelector('.qvn-frames-error')?.textContent ?? '').toBe('');
    });
  });

  it('DELETE clears photo and marks in one edit, and one undo brings both back', () => {
    open([jpeg(3), null, null, null, null, null], [marks(0.2), null, null, null, null, null]);
    fireEvent.click(key('DELETE'));
    expect(photosOf()[0]).toBeNull();
    expect(marksOf()[0]).toBeNull();
    expect(edits()).toBe(1);
    act(() => st().undo());
    expect(photosOf()[0]).not.toBeNull();
    expect(marksOf()[0]).not.toBeNull();
  });

  it('Escape closes the panel; arrow keys move the selection; a text field keeps its keys', () => {
    open([jpeg(3), null, null, null, null, null]);
    const field = document.createElement('input');
    document.body.appendChild(field);
    fireEvent.keyDown(field, { key: 'ArrowRight' });
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.queryByText('SHEET 2')).toBeNull();
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(screen.getByText('SHEET 2')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    field.remove();
  });

  it('a click on the picture opens the zoom view; Escape there only leaves it', () => {
    open([jpeg(3), null, null, null, null, null]);
    const view = document.querySelector('.qvn-frames-view')!;
    fireEvent.load(view.querySelector('img')!);
    fireEvent.click(view);
    expect(screen.getByText('ZOOM OFF')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByText('ZOOM OFF')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('draw mode', () => {
  const view = () => document.querySelector('.qvn-frames-view')!;
  function stroke(points: [number, number][], opts: { shift?: boolean } = {}) {
    const [first, ...rest] = points;
    fireEvent.pointerDown(view(), { button: 0, clientX: first[0], clientY: first[1], pointerId: 1 });
    for (const [x, y] of rest) fireEvent.pointerMove(view(), { clientX: x, clientY: y, pointerId: 1, shiftKey: opts.shift ?? false });
    const [lx, ly] = points[points.length - 1];
    fireEvent.pointerUp(view(), { clientX: lx, clientY: ly, pointerId: 1, shiftKey: opts.shift ?? false });
  }
  const wiggle: [number, number][] = [
    [100, 100],
    [150, 130],
    [200, 100],
    [260, 160],
  ];

  it('DRAW, three strokes, CANCEL: four edits, and the marks of the moment of DRAW', () => {
    const before = marks(0.3);
    open([jpeg(3), null, null, null, null, null], [before, null, null, null, null, null]);
    const snapshot = marksOf()[0];
    fireEvent.click(key('DRAW'));
    expect(key('UNDO').disabled).toBe(true);
    stroke(wiggle);
    stroke(wiggle);
    stroke(wiggle);
    expect(marksOf()[0]!.strokes).toHaveLength(4);
    expect(key('UNDO').disabled).toBe(false);
    fireEvent.click(key('CANCEL'));
    expect(edits()).toBe(4);
    expect(marksOf()[0]).toBe(snapshot);
    expect(key('DRAW')).toBeTruthy();
  });

  it('DRAW, two strokes, UNDO twice: back at the moment of DRAW, UNDO disabled', () => {
    open([jpeg(3), null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    expect(key('CLEAR').disabled).toBe(true);
    stroke(wiggle);
    stroke(wiggle);
    fireEvent.click(key('UNDO'));
    fireEvent.click(key('UNDO'));
    expect(marksOf()[0]).toBeNull();
    expect(key('UNDO').disabled).toBe(true);
  });

  it('a click with the free tool stores a dot; with the line tool nothing', () => {
    open([jpeg(3), null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    stroke([[400, 225]]);
    expect(marksOf()[0]!.strokes[0]).toEqual({ c: '#FFD34D', w: 0.004, pts: [0.5, 0.5] });
    fireEvent.click(document.querySelector('.qvn-draw-tool')!);
    stroke([[400, 225]]);
    expect(marksOf()[0]!.strokes).toHaveLength(1);
    stroke([
      [80, 45],
      [400, 225],
    ]);
    expect(marksOf()[0]!.strokes[1].pts).toEqual([0.1, 0.1, 0.5, 0.5]);
  });

  it('a free stroke released with Shift is a snapped line', () => {
    open([jpeg(3), null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    stroke(
      [
        [160, 225],
        [300, 240],
        [480, 234],
      ],
      { shift: true },
    );
    const pts = marksOf()[0]!.strokes[0].pts;
    expect(pts).toHaveLength(4);
    expect(pts[1]).toBe(0.5);
    expect(pts[3]).toBe(0.5);
  });

  it('holding still straightens a loop into an ellipse, which is kept although its ends meet', () => {
    vi.useFakeTimers();
    try {
      open([jpeg(3), null, null, null, null, null]);
      fireEvent.click(key('DRAW'));
      const pts: [number, number][] = [];
      for (let k = 0; k <= 40; k++) pts.push([400 + 200 * Math.cos((2 * Math.PI * k) / 40), 225 + 150 * Math.sin((2 * Math.PI * k) / 40)]);
      const [first, ...rest] = pts;
      fireEvent.pointerDown(view(), { button: 0, clientX: first[0], clientY: first[1], pointerId: 1 });
      for (const [x, y] of rest) fireEvent.pointerMove(view(), { clientX: x, clientY: y, pointerId: 1 });
      act(() => void vi.advanceTimersByTime(500));
      // Moves after straightening change nothing.
      fireEvent.pointerMove(view(), { clientX: 10, clientY: 10, pointerId: 1 });
      fireEvent.pointerUp(view(), { clientX: 10, clientY: 10, pointerId: 1 });
      const stored = marksOf()[0]!.strokes[0].pts;
      expect(stored).toHaveLength(130);
      expect(stored[0]).toBeCloseTo(0.75, 3);
    } finally {
      vi.useRealTimers();
    }
  });

  it('straightening waits for 500 ms without a move: moving on postpones it', () => {
    vi.useFakeTimers();
    try {
      open([jpeg(3), null, null, null, null, null]);
      fireEvent.click(key('DRAW'));
      const loop: [number, number][] = [];
      for (let k = 0; k <= 40; k++) loop.push([400 + 200 * Math.cos((2 * Math.PI * k) / 40), 225 + 150 * Math.sin((2 * Math.PI * k) / 40)]);
      const [first, ...rest] = loop;
      fireEvent.pointerDown(view(), { button: 0, clientX: first[0], clientY: first[1], pointerId: 1 });
      // A slow loop: a move every 300 ms, so no pause is long enough until the end.
      for (const [x, y] of rest) {
        fireEvent.pointerMove(view(), { clientX: x, clientY: y, pointerId: 1 });
        act(() => void vi.advanceTimersByTime(300));
      }
      act(() => void vi.advanceTimersByTime(199));
      fireEvent.pointerUp(view(), { clientX: first[0], clientY: first[1], pointerId: 1 });
      // Released 499 ms after the last move: a free stroke, not the ellipse.
      expect(marksOf()[0]!.strokes[0].pts).not.toHaveLength(130);

      fireEvent.pointerDown(view(), { button: 0, clientX: first[0], clientY: first[1], pointerId: 1 });
      for (const [x, y] of rest) {
        fireEvent.pointerMove(view(), { clientX: x, clientY: y, pointerId: 1 });
        act(() => void vi.advanceTimersByTime(300));
      }
      act(() => void vi.advanceTimersByTime(200));
      fireEvent.pointerUp(view(), { clientX: 10, clientY: 10, pointerId: 1 });
      expect(marksOf()[0]!.strokes[1].pts).toHaveLength(130);
    } finally {
      vi.useRealTimers();
    }
  });

  it('the frame is measured once per stroke, and again after the window is resized', () => {
    open([jpeg(3), null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    const measured = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect');
    const before = measured.mock.calls.length;
    fireEvent.pointerDown(view(), { button: 0, clientX: 80, clientY: 45, pointerId: 1 });
    for (let k = 1; k <= 20; k++) fireEvent.pointerMove(view(), { clientX: 80 + 10 * k, clientY: 45 + 5 * k, pointerId: 1 });
    expect(measured.mock.calls.length - before).toBe(1);
    // The frame moves by 100 px to the right: the next move is read against its new place.
    HTMLElement.prototype.getBoundingClientRect = () => ({ left: 100, top: 0, x: 100, y: 0, width: 800, height: 450, right: 900, bottom: 450, toJSON: () => ({}) });
    fireEvent(window, new Event('resize'));
    fireEvent.pointerMove(view(), { clientX: 500, clientY: 225, pointerId: 1 });
    fireEvent.pointerUp(view(), { clientX: 500, clientY: 225, pointerId: 1 });
    const pts = marksOf()[0]!.strokes[0].pts;
    expect(pts.slice(0, 2)).toEqual([0.1, 0.1]);
    expect(pts.slice(-2)).toEqual([0.5, 0.5]);
  });

  it('Escape ends drawing and keeps the strokes; a second Escape closes', () => {
    open([jpeg(3), null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    stroke(wiggle);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    expect(marksOf()[0]!.strokes).toHaveLength(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('CLEAR confirmed, then CANCEL: the marks come back in one more edit', () => {
    open([jpeg(3), null, null, null, null, null], [marks(0.3), null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    fireEvent.click(key('CLEAR'));
    // The question holds the keys.
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.getByText('CLEAR THE SKETCH?')).toBeTruthy();
    fireEvent.click(document.querySelector('[data-qvn-choice="CLEAR"]')!);
    expect(marksOf()[0]).toBeNull();
    fireEvent.click(key('CANCEL'));
    expect(marksOf()[0]!.strokes).toHaveLength(1);
    expect(edits()).toBe(2);
  });

  it('what draw mode stores passes the normaliser unchanged: clamped, split, and refused past the limit', () => {
    const full: PhotoMarks = { v: 1, strokes: Array.from({ length: MAX_STROKES - 1 }, () => ({ c: '#FFD34D', w: 0.004, pts: [0.1, 0.1] })) };
    open([jpeg(3), null, null, null, null, null], [full, null, null, null, null, null]);
    fireEvent.click(key('DRAW'));
    // A stroke that leaves the frame far to the right and below.
    stroke([
      [100, 100],
      [9000, 100],
      [9000, 9000],
    ]);
    const stored = marksOf()[0]!;
    expect(stored.strokes).toHaveLength(MAX_STROKES);
    const last = stored.strokes[MAX_STROKES - 1].pts;
    expect(Math.max(...last)).toBe(10);
    const again = normalizePackage(JSON.parse(JSON.stringify(st().pkg)) as ShowPackage);
    expect(again.fixtures[0].photoMarks[0]).toEqual(stored);
    stroke(wiggle);
    expect(marksOf()[0]!.strokes).toHaveLength(MAX_STROKES);
    expect(document.querySelector('.qvn-frames-error')?.textContent).toMatch(/500 strokes/);
  });
});
