// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizePackage, type PhotoRef, type ShowPackage } from '../document';
import type { FakeHost } from '../host/testing/fakeHost';
import { callsOf, DOCUMENTS, freshPage } from '../frame/testing/setup';
import { readSheetPhotos } from './photoReads';
import { exportSheetHtml, inlineAllPhotos, inlinePhotos, openPrintWindow, packageToSheetBytes, printPackage, printWindowAddress, safeShowFileName } from './roads';
import { sheetPaperFor } from './options';
import { jpegBytes } from './testing';

let host: FakeHost;
beforeEach(() => {
  host = freshPage().host;
});

const blobPhoto = (text: string): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([text]) });
// A picture whose bytes cannot be read: the reader fails on this one blob.
const unreadable = new Set<Blob>();
const brokenPhoto = (): PhotoRef => {
  const blob = new Blob(['x']);
  unreadable.add(blob);
  return { base64: '', mime: 'image/jpeg', ext: 'jpg', blob };
};
beforeEach(() => {
  const read = FileReader.prototype.readAsDataURL;
  vi.spyOn(FileReader.prototype, 'readAsDataURL').mockImplementation(function (this: FileReader, blob: Blob) {
    if (unreadable.has(blob)) setTimeout(() => this.onerror?.(new ProgressEvent('error') as never));
    else read.call(this, blob);
  });
});
afterEach(() => vi.restoreAllMocks());
const slots = (byIndex: Record<number, PhotoRef>) => [0, 1, 2, 3, 4, 5].map((i) => byIndex[i] ?? null);

function pkg(title = 'Hamlet', extra: Record<string, unknown> = {}): ShowPackage {
  return normalizePackage({ show: { title }, fixtures: [{ id: 'f1', channel: '1', type: 'Profile' }], presets: [], cues: [{ id: 'c1', number: '1' }], ...extra } as never);
}
const decode = (b: Uint8Array | undefined) => Buffer.from(b ?? new Uint8Array()).toString('utf8');
const b64 = (text: string) => Buffer.from(text).toString('base64');

describe('file stems', () => {
  it.each([
    ['A/B: C?', 'A_B_ C_'],
    ['', 'show'],
    ['/:*?"<>|\\', '_'],
    ['Гамлет. Акт 1', 'Гамлет. Акт 1'],
    ['a\u0000b\nc\td\u007f', 'a_b_c_d_'],
    ['x'.repeat(250), 'x'.repeat(100)],
    ['😀'.repeat(120), '😀'.repeat(100)],
  ])('%j gives %j', (title, stem) => {
    expect(safeShowFileName(pkg(title))).toBe(stem);
  });
});

describe('photos for the sheet', () => {
  it('photos off hands over the very package; a photo with Base64 is not read again', async () => {
    const p = pkg();
    expect(await inlinePhotos(p, { photos: false })).toBe(p);
    const ready: PhotoRef = { base64: 'QUJD', mime: 'image/jpeg', ext: 'jpg' };
    const withPhoto = { ...p, fixtures: [{ ...p.fixtures[0], photos: slots({ 0: ready, 1: blobPhoto('xy') }) }] };
    const out = await inlinePhotos(withPhoto, {});
    expect(out.fixtures[0].photos[0]).toBe(ready);
    expect(out.fixtures[0].photos[1]!.base64).toBe(b64('xy'));
    expect(withPhoto.fixtures[0].photos[1]!.base64).toBe('');
  });

  it('reads only what the sheet prints: a broken spare or a later show photo never fails', async () => {
    const p = pkg();
    const spare = brokenPhoto();
    const odd = { ...p, show: { ...p.show, photos: slots({ 0: blobPhoto('poster'), 2: brokenPhoto() }) }, cues: [{ ...p.cues[0], photos: slots({ 2: blobPhoto('c'), 4: spare }) }] };
    const out = await inlineAllPhotos(odd);
    expect(out.show.photos[0]!.base64).toBe(b64('poster'));
    expect(out.cues[0].photos[2]!.base64).toBe(b64('c'));
    expect(out.cues[0].photos[4]).toBe(spare);
    expect(out.groups).toEqual(odd.groups);
  });

  it('a printed photo that cannot be read fails the export', async () => {
    const p = pkg();
    const bad = { ...p, fixtures: [{ ...p.fixtures[0], photos: slots({ 1: brokenPhoto() }) }] };
    await expect(inlineAllPhotos(bad)).rejects.toThrow('FileReader error');
  });
});

describe('EXPORT HTML', () => {
  it('saves the sheet where the user chose, from a suggested name in Documents', async () => {
    host.saveDialogAnswers.push(`${DOCUMENTS}/out.html`);
    expect(await exportSheetHtml(pkg('A/B'), {})).toBe(`${DOCUMENTS}/out.html`);
    const dialog = host.calls.find((c) => c.cmd.endsWith('dialog_save_file'))!;
    expect(dialog.args).toMatchObject({ defaultPath: `${DOCUMENTS}/A_B.html`, filters: [{ name: 'HTML document', extensions: ['html'] }] });
    const html = decode(host.files.get(`${DOCUMENTS}/out.html`));
    expect(html.startsWith('<!DOCTYPE html><html lang="en" data-theme="dark">')).toBe(true);
    expect(html).toContain('>A/B</h1>');
  });

  it.each([
    ['Cyrillic', 'Гамлет, принц датский '.repeat(8)],
    ['emoji', '🎭'.repeat(120)],
  ])('suggests a name that fits on a disk for a long %s title, and writes a sheet chosen under a 255-byte name', async (_what, title) => {
    const bytes = (n: string) => new TextEncoder().encode(n).length;
    const chosen = `${DOCUMENTS}/${'ж'.repeat(125)}.html`;
    expect(bytes(chosen.slice(DOCUMENTS.length + 1))).toBe(255);
    host.saveDialogAnswers.push(chosen);
    expect(await exportSheetHtml(pkg(title), {})).toBe(chosen);
    const suggested = String(host.calls.find((c) => c.cmd.endsWith('dialog_save_file'))!.args.defaultPath);
    const name = suggested.slice(DOCUMENTS.length + 1);
    expect(bytes(name)).toBeLessThanOrEqual(255);
    expect(name.endsWith('.html')).toBe(true);
    expect(title.startsWith(name.slice(0, -5))).toBe(true);
    const written = callsOf(host, 'file_write').map((c) => String(c.args.path).slice(DOCUMENTS.length + 1));
    for (const n of written) expect(bytes(n)).toBeLessThanOrEqual(255);
    expect(decode(host.files.get(chosen)).startsWith('<!DOCTYPE html>')).toBe(true);
  });

  it('names the sheet PRINT writes so that it fits, whatever the title', async () => {
    await printPackage(pkg('🎭'.repeat(120)), {});
    const sheet = [...host.files.keys()].find((k) => k.includes('-print-'))!;
    expect(new TextEncoder().encode(sheet.slice(sheet.lastIndexOf('/') + 1)).length).toBeLessThanOrEqual(255);
    expect(sheet).toMatch(/🎭-print-\d+\.html$/);
  });

  it('a cancelled dialog writes nothing and answers null', async () => {
    const before = host.files.size;
    expect(await exportSheetHtml(pkg(), {})).toBeNull();
    expect(host.files.size).toBe(before);
  });

  it('reads the photos while the save dialog is open, once, and only those the sheet prints', async () => {
    const dialogOpened: boolean[] = [];
    const read = vi.mocked(FileReader.prototype.readAsDataURL).getMockImplementation()!;
    vi.mocked(FileReader.prototype.readAsDataURL).mockImplementation(function (this: FileReader, blob: Blob) {
      dialogOpened.push(host.calls.some((c) => c.cmd.endsWith('dialog_save_file')));
      read.call(this, blob);
    });
    const p = pkg();
    const withPhotos = { ...p, fixtures: [{ ...p.fixtures[0], photos: slots({ 0: blobPhoto('one'), 2: blobPhoto('two'), 4: brokenPhoto() }) }] };
    host.saveDialogAnswers.push(`${DOCUMENTS}/out.html`);
    await exportSheetHtml(withPhotos, {});
    expect(dialogOpened).toEqual([false, false]);
    const html = decode(host.files.get(`${DOCUMENTS}/out.html`));
    expect(html).toContain(`base64,${b64('one')}"`);
    expect(html).toContain(`base64,${b64('two')}"`);
    // Reads already under way are used, not started again.
    const reads = readSheetPhotos(withPhotos);
    expect(reads.size).toBe(2);
    host.saveDialogAnswers.push(`${DOCUMENTS}/again.html`);
    await exportSheetHtml(withPhotos, {}, reads);
    expect(dialogOpened).toHaveLength(4);
    expect(decode(host.files.get(`${DOCUMENTS}/again.html`))).toBe(html);
  });

  it('a printed photo that cannot be read: a cancelled dialog still answers null, a chosen file fails and is not written', async () => {
    const p = pkg();
    const bad = { ...p, fixtures: [{ ...p.fixtures[0], photos: slots({ 0: brokenPhoto() }) }] };
    expect(await exportSheetHtml(bad, {})).toBeNull();
    host.saveDialogAnswers.push(`${DOCUMENTS}/bad.html`);
    await expect(exportSheetHtml(bad, {})).rejects.toThrow('FileReader error');
    expect(host.files.has(`${DOCUMENTS}/bad.html`)).toBe(false);
  });

  it('a refused write fails with the shell text', async () => {
    host.saveDialogAnswers.push(`${DOCUMENTS}/out.html`);
    host.fail('file_write', 'disk full');
    await expect(exportSheetHtml(pkg(), {})).rejects.toBe('disk full');
  });

  // Photos the page holds as bytes, each about 1 MiB of Base64: the sheet goes to the file in several calls.
  const heldPhoto = (seed: number): PhotoRef => {
    const bytes = new Uint8Array(800_000);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 131 + seed * 17 + (i >> 9)) & 255;
    return { base64: '', mime: 'image/jpeg', ext: 'jpg', bytes };
  };
  const bigShow = () => {
    const p = pkg();
    return { ...p, fixtures: Array.from({ length: 12 }, (_, i) => ({ ...p.fixtures[0], id: `f${i}`, photos: slots({ 0: heldPhoto(i) }) })) };
  };

  it('writes a large sheet a few MiB at a time, under a temporary name renamed over the target, with the photos held as bytes in it', async () => {
    const show = bigShow();
    const target = `${DOCUMENTS}/big.html`;
    host.putFile(target, new TextEncoder().encode('the old sheet'));
    host.saveDialogAnswers.push(target);
    await exportSheetHtml(show, {});
    const writes = host.writes.filter((w) => w.path.startsWith(`${target}.tmp-`));
    expect(writes.length).toBeGreaterThan(2);
    expect(Math.max(...writes.map((w) => w.bytes))).toBeLessThan(8 * 1024 * 1024);
    // Each call goes on where the last one ended; only the last one is flushed.
    let at = 0;
    for (const [i, w] of writes.entries()) {
      expect(w.at).toBe(i === 0 ? null : at);
      expect(w.more).toBe(i < writes.length - 1);
      at += w.bytes;
    }
    const file = Buffer.from(host.files.get(target)!);
    for (const f of show.fixtures) expect(file.includes(`base64,${Buffer.from(f.photos[0]!.bytes!).toString('base64')}"`)).toBe(true);
    expect(file.equals(packageToSheetBytes(show, {}))).toBe(true);
    expect([...host.files.keys()].filter((k) => k.includes('.tmp-'))).toEqual([]);
    // Nothing was read: the photos' bytes were at hand.
    expect(FileReader.prototype.readAsDataURL).not.toHaveBeenCalled();
  });

  it('a write that fails half way leaves the old sheet as it was and no temporary file', async () => {
    const target = `${DOCUMENTS}/big.html`;
    host.putFile(target, new TextEncoder().encode('the old sheet'));
    host.saveDialogAnswers.push(target);
    host.fail('file_write', 'No space left on device', 1, (args) => args.at !== undefined);
    await expect(exportSheetHtml(bigShow(), {})).rejects.toBe('No space left on device');
    expect(decode(host.files.get(target))).toBe('the old sheet');
    expect([...host.files.keys()].filter((k) => k.includes('.tmp-'))).toEqual([]);
  });
});

describe('PRINT', () => {
  it('address keys in order, numbers as plain decimals', () => {
    expect(printWindowAddress('/tmp/a b.html', sheetPaperFor({ pageSize: 'Letter', orientation: 'portrait' }))).toBe(
      'index.html?sheet=%2Ftmp%2Fa+b.html&paper=LETTER+%C2%B7+PORTRAIT&w=216&h=279&m=12',
    );
  });

  it('writes the sheet to the temporary folder and opens the print window on it', async () => {
    await printPackage(pkg('Hamlet'), { pageSize: 'A4', orientation: 'landscape' });
    const sheets = [...host.files.keys()].filter((k) => /^\/tmp\/Hamlet-print-\d+\.html$/.test(k));
    expect(sheets).toHaveLength(1);
    const open = host.calls.find((c) => c.cmd.endsWith('webview_window_open'))!;
    expect(open.args).toEqual({
      label: 'print',
      url: `index.html?sheet=${encodeURIComponent(sheets[0])}&paper=A4+%C2%B7+LANDSCAPE&w=297&h=210&m=12`,
      title: 'PRINT',
      width: 980,
      height: 760,
      theme: 'light',
    });
  });

  it('two quick prints: the later window replaces the earlier, neither fails on the label', async () => {
    const paper = sheetPaperFor({});
    await Promise.all([openPrintWindow('/tmp/a-print-1.html', paper), openPrintWindow('/tmp/b-print-2.html', paper)]);
    const order = host.calls.filter((c) => /webview_window_open|window_destroy/.test(c.cmd)).map((c) => c.cmd.split('|')[1]);
    expect(order).toEqual(['webview_window_open', 'window_destroy', 'webview_window_open']);
  });

  it('the print sheet takes its cells\' photos at the printed size; EXPORT HTML of the same show keeps them whole', async () => {
    const full = (n: number): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', bytes: jpegBytes(1280, 720, n, n, n) });
    const show = pkg('Hamlet', { show: { title: 'Hamlet', photos: slots({ 0: full(9) }) }, fixtures: [{ id: 'f1', channel: '1', photos: slots({ 0: full(1), 1: full(2) }) }] });
    const small = async (b: Uint8Array) => new Uint8Array([0xff, 0xd8, 0xff, b[b.length - 1]]);
    await printPackage(show, {}, null, small);
    const sheet = Buffer.from([...host.files.entries()].find(([k]) => k.includes('-print-'))![1]);
    const data = (b: Uint8Array) => `data:image/jpeg;base64,${Buffer.from(b).toString('base64')}"`;
    for (const n of [1, 2]) {
      expect(sheet.includes(data(new Uint8Array([0xff, 0xd8, 0xff, n])))).toBe(true);
      expect(sheet.includes(data(jpegBytes(1280, 720, n, n, n)))).toBe(false);
    }
    // The poster is printed large: it stays whole.
    expect(sheet.includes(data(jpegBytes(1280, 720, 9, 9, 9)))).toBe(true);
    host.saveDialogAnswers.push(`${DOCUMENTS}/out.html`);
    await exportSheetHtml(show, {});
    expect(Buffer.from(host.files.get(`${DOCUMENTS}/out.html`)!).equals(packageToSheetBytes(show, {}))).toBe(true);
  });

  it('a printed photo that cannot be read fails the print: no sheet is left and no window opens', async () => {
    const scaled: Uint8Array[] = [];
    const show = pkg('Hamlet', { fixtures: [{ id: 'f1', photos: slots({ 0: brokenPhoto() }) }] });
    await expect(printPackage(show, {}, null, async (b) => (scaled.push(b), b))).rejects.toThrow('FileReader error');
    expect([...host.files.keys()].filter((k) => k.includes('-print-'))).toEqual([]);
    expect(host.calls.some((c) => c.cmd.endsWith('webview_window_open'))).toBe(false);
    expect(scaled).toEqual([]);
  });

  it('with photos off nothing is scaled', async () => {
    const scaled: Uint8Array[] = [];
    const show = pkg('Hamlet', { fixtures: [{ id: 'f1', photos: slots({ 0: { base64: '/9j/AQID', mime: 'image/jpeg', ext: 'jpg' } }) }] });
    await printPackage(show, { photos: false }, null, async (b) => (scaled.push(b), b));
    expect(scaled).toEqual([]);
  });

  it('a window that cannot be made takes its sheet file with it', async () => {
    host.fail('webview_window_open', 'no display');
    await expect(printPackage(pkg(), {})).rejects.toBe('no display');
    expect([...host.files.keys()].filter((k) => k.includes('-print-'))).toEqual([]);
  });
});
