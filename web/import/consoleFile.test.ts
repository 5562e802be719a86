// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetHostBridge } from '../host';
import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import {
  CHANGED_TEXT,
  DECODE_SLICE,
  decodeExportBytes,
  decodeExportBytesInTurns,
  pickConsoleExportFile,
  READ_PIECE,
  readConsoleExportFile,
  readExportPieces,
} from './consoleFile';
import { undecodableText } from './readers';
import { fixtureBytes, generateEosExport, levelsForMegabytes } from './readers/testing';

afterEach(() => resetHostBridge());

const HOME = '/home/tester';

function hostWith(name: string, bytes: Uint8Array | string): { host: FakeHost; path: string } {
  const host = installFakeHost({ folders: { home: HOME } });
  const path = `${HOME}/${name}`;
  host.putFile(path, bytes);
  return { host, path };
}

describe('pickConsoleExportFile', () => {
  it.each([
    ['csv', { name: 'ETC Eos export (CSV)', extensions: ['csv'] }],
    ['xml', { name: 'grandMA2 / MA3 export (XML)', extensions: ['xml'] }],
    [undefined, { name: 'grandMA2 / MA3 export (XML)', extensions: ['xml'] }],
  ] as const)('kind %s asks with one filter', async (kind, filter) => {
    const host = installFakeHost();
    host.openDialogAnswers.push('/media/stick/show.csv');
    expect(await pickConsoleExportFile(kind)).toBe('/media/stick/show.csv');
    const call = host.calls.find((c) => c.cmd === 'plugin:dialog|dialog_open_file')!;
    expect(call.args).toMatchObject({ multiple: false, filters: [filter] });
  });

  it('answers null when the user cancels', async () => {
    installFakeHost();
    expect(await pickConsoleExportFile('csv')).toBeNull();
  });
});

describe('readConsoleExportFile', () => {
  it('awaits each phase before the next step and passes progress on', async () => {
    const { host, path } = hostWith('show.csv', fixtureBytes('eos-show.csv'));
    const steps: string[] = [];
    const release = host.hold('plugin:fs|file_read');
    const phases = vi.fn(async (phase: string) => {
      steps.push(`phase ${phase}`);
      await new Promise((r) => setTimeout(r, 5));
      steps.push(`after ${phase}`);
    });
    const progress = vi.fn();
    const reading = readConsoleExportFile(path, progress, phases);
    await new Promise((r) => setTimeout(r, 20));
    expect(steps).toEqual(['phase read', 'after read']);
    release();
    const imp = await reading;
    expect(steps).toEqual(['phase read', 'after read', 'phase parse', 'after parse']);
    expect(imp.kind).toBe('eos');
    expect(progress).toHaveBeenLastCalledWith(1);
  });

  it.each([
    ['eos-show.csv', 'eos'],
    ['eos-bom.csv', 'eos'],
    ['eos-cr.csv', 'eos'],
    ['eos-utf16.csv', 'eos'],
    ['eos-utf16be.csv', 'eos'],
    ['ma2-patch.xml', 'patch'],
    ['ma2-sequence.xml', 'cue'],
    ['ma2-groups.xml', 'groups'],
  ])('%s reads as %s', async (name, kind) => {
    const { path } = hostWith(name, fixtureBytes(name));
    const imp = await readConsoleExportFile(path);
    expect(imp.kind).toBe(kind);
    expect(imp).not.toHaveProperty('undecodable');
  });

  it('a UTF-16 file keeps its letters', async () => {
    const { path } = hostWith('utf16.csv', fixtureBytes('eos-utf16.csv'));
    expect((await readConsoleExportFile(path)).sourceTitle).toBe('Гамлет');
  });

  it('Windows-1251 bytes become U+FFFD, counted with the line of the first', async () => {
    const { path } = hostWith('cp1251.csv', fixtureBytes('eos-cp1251.csv'));
    const imp = await readConsoleExportFile(path);
    expect(imp.undecodable).toEqual({ count: 10, line: 3 });
    expect(imp.fixtures![0]!.name).toBe('\uFFFD'.repeat(6) + ' ' + '\uFFFD'.repeat(4));
  });

  it.each([
    ['ma2-patch-latin1.xml', ['Fénypáholy', 'Bal híd', 'Fény 1']],
    ['ma2-patch-1250.xml', ['Főpróba', 'Első híd', 'Fényvető 1']],
    ['ma2-patch-utf16-declared.xml', ['Fénypáholy', 'Bridge', 'Par 1']],
    ['ma2-patch-utf16le-nobom.xml', ['Fénypáholy', 'Bridge', 'Par 1']],
  ])('%s is decoded in the encoding its first bytes give', async (name, [title, layer, fixture]) => {
    const { path } = hostWith(name, fixtureBytes(name));
    const imp = await readConsoleExportFile(path);
    expect(imp).toMatchObject({ kind: 'patch', sourceTitle: title });
    expect(imp.fixtures!.map((f) => [f.position, f.name])).toEqual([[layer, fixture]]);
    expect(imp).not.toHaveProperty('undecodable');
  });

  it('a grandMA2 file saved in Latin-1 under its UTF-8 declaration counts the lost letters, with no Eos advice', async () => {
    const { path } = hostWith('latin1.xml', fixtureBytes('ma2-patch-latin1-as-utf8.xml'));
    const imp = await readConsoleExportFile(path);
    expect(imp.sourceTitle).toBe('F\uFFFDnyp\uFFFDholy');
    expect(imp.undecodable).toEqual({ count: 2, line: 3 });
    expect(undecodableText(imp.undecodable!, imp.kind)).not.toContain('Encoding Format');
  });

  it('bytes that are no text of the declared encoding are counted under its name', async () => {
    // 0x81 0x20 is no Shift_JIS character.
    const head = new TextEncoder().encode('<?xml version="1.0" encoding="Shift_JIS"?>\n<MA>\n<Info showfile="');
    const tail = new TextEncoder().encode('"/>\n<Layer name="L"/>\n</MA>\n');
    const bytes = new Uint8Array([...head, 0x93, 0xfa, 0x81, 0x20, ...tail]);
    const { path } = hostWith('sjis.xml', bytes);
    const imp = await readConsoleExportFile(path);
    expect(imp.sourceTitle).toBe('日\uFFFD ');
    expect(imp.undecodable).toEqual({ count: 1, line: 3, encoding: 'Shift_JIS' });
  });

  it.each([
    ['eos-semicolon.csv', 'eos-semicolon.csv, line 1: The cells are separated by semicolons, not commas'],
    ['eos-tab.csv', 'eos-tab.csv, line 2: The cells are separated by tabs, not commas'],
    ['eos-cut-quote.csv', 'eos-cut-quote.csv, line 4: A quoted cell that starts here is never closed'],
    ['eos-cut-section.csv', 'eos-cut-section.csv, line 5: The CHANNELS section that starts here has no END_CHANNELS line'],
    ['ma2-cut.xml', 'ma2-cut.xml, line 7: The XML is not well-formed here'],
    ['ma2-doctype.xml', 'ma2-doctype.xml, line 2: The file declares a document type or entities'],
    ['ma3-patch.xml', 'ma3-patch.xml: This is a grandMA3 file (data version 1.9.3.3), a kind the import does not read yet.'],
    ['usitt-eos.asc', 'usitt-eos.asc: This is a USITT ASCII export of an ETC Eos'],
    ['ma2-patch-unknown-encoding.xml', 'ma2-patch-unknown-encoding.xml: The file says its text is in the encoding “x-mac-klingon”, which cannot be read here.'],
    ['show.show.gz', 'show.show.gz: Unknown export.'],
    ['ma2-groups-empty.xml', 'ma2-groups-empty.xml: All groups in this file are empty on the console.'],
  ])('%s is refused naming the file', async (name, message) => {
    const { path } = hostWith(name, fixtureBytes(name));
    const failure = await readConsoleExportFile(path).then(
      () => null,
      (e: Error) => e.message,
    );
    expect(failure?.startsWith(message)).toBe(true);
  });

  it('a failed host read names the file with the shell text', async () => {
    const { host, path } = hostWith('gone.csv', 'x');
    host.fail('plugin:fs|file_read', 'Permission denied');
    await expect(readConsoleExportFile(path)).rejects.toThrowError('gone.csv: Permission denied');
  });

  it('reads a file piece by piece, a letter across two pieces, with the losses of the whole', async () => {
    const enc = new TextEncoder();
    // A written U+FFFD (EF BF BD) straddles the first piece's end, a two-byte letter the second's; one byte is no UTF-8.
    const line = (n: number) => enc.encode('x'.repeat(n - 1) + '\n');
    const parts = [
      enc.encode('START_CHANNELS\n'),
      line(READ_PIECE - 17),
      new Uint8Array([0xef, 0xbf, 0xbd, 0x0a]),
      line(READ_PIECE - 3),
      new Uint8Array([0xd0, 0x96]),
      enc.encode('\nok '),
      new Uint8Array([0xff]),
      enc.encode('\nEND_CHANNELS\n'),
    ];
    const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    parts.reduce((at, p) => (bytes.set(p, at), at + p.length), 0);
    expect([bytes[READ_PIECE - 1], bytes[READ_PIECE * 2 - 1]]).toEqual([0xbf, 0xd0]);
    const { host, path } = hostWith('seam.csv', bytes);
    const read = await readExportPieces(path);
    expect(read.pieces.join('')).toBe(new TextDecoder().decode(bytes));
    expect(read.undecodable?.count).toBe(1);
    const asked = host.calls.filter((c) => c.cmd === 'plugin:fs|file_read').map((c) => c.args);
    expect(asked).toEqual([
      { path, offset: 0, length: READ_PIECE },
      { path, offset: READ_PIECE, length: READ_PIECE },
      { path, offset: READ_PIECE * 2, length: READ_PIECE },
    ]);
  });

  it('a file written again while it is read is refused, not read from two versions', async () => {
    const { host, path } = hostWith('moving.csv', 'x'.repeat(READ_PIECE + 10));
    // While the second piece is asked for, the console writes the file again.
    host.fail('plugin:fs|file_read', 'never', 1, (args) => {
      if (args.offset) host.putFile(path, 'y'.repeat(READ_PIECE + 10));
      return false;
    });
    await expect(readConsoleExportFile(path)).rejects.toThrowError(`moving.csv: ${CHANGED_TEXT}`);
    // Grown or shrunk in the same way.
    host.fail('plugin:fs|file_read', 'never', 1, (args) => {
      if (args.offset) host.putFile(path, 'y'.repeat(READ_PIECE + 99));
      return false;
    });
    await expect(readConsoleExportFile(path)).rejects.toThrowError(`moving.csv: ${CHANGED_TEXT}`);
  });

  it('a file beyond the size limit is refused before it is read', async () => {
    const { host, path } = hostWith('bomb.csv', 'START_CHANNELS\n'.repeat(1000));
    await expect(readExportPieces(path, 1000)).rejects.toThrowError('The file is too large to read here.');
    expect(host.calls.filter((c) => c.cmd === 'plugin:fs|file_read')).toHaveLength(1);
  });

  it('a failure of a later piece names the file with the shell text', async () => {
    const { host, path } = hostWith('late.csv', 'x'.repeat(READ_PIECE * 2 + 1));
    host.fail('plugin:fs|file_read', 'cannot read late.csv: the file changed while it was read', 1, (a) => a.offset === READ_PIECE * 2);
    await expect(readConsoleExportFile(path)).rejects.toThrowError('late.csv: cannot read late.csv: the file changed while it was read');
  });

  it('a generated 50 MB export keeps no LEVELS rows', async () => {
    const text = generateEosExport({ channels: 2000, cues: 300, presets: 100, groups: 50, levels: levelsForMegabytes(50) });
    expect(text.length).toBeGreaterThan(50 * 1024 * 1024);
    const { path } = hostWith('big.csv', new Uint8Array(Buffer.from(text, 'utf8')));
    const fractions: number[] = [];
    const imp = await readConsoleExportFile(path, (f) => fractions.push(f));
    expect(Object.keys(imp.eos!.csv.sections).sort()).toEqual(['CHANNELS', 'TARGETS']);
    expect(imp.fixtures).toHaveLength(2000);
    expect(imp.found).toBe('2000 fixtures · 300 cues · 100 presets · 50 groups');
    expect(fractions.length).toBeGreaterThan(40);
  }, 240_000);
});

describe('decodeExportBytes', () => {
  it('a U+FFFD written in the file itself is no loss', () => {
    const bytes = new TextEncoder().encode('a\uFFFDb');
    expect(decodeExportBytes(bytes)).toEqual({ text: 'a\uFFFDb' });
    const mixed = new Uint8Array([...bytes, 0x0a, 0xff]);
    expect(decodeExportBytes(mixed).undecodable).toEqual({ count: 1, line: 1 });
  });

  it('decodes slice by slice as in one go: characters across slices, the line of the first loss', async () => {
    const enc = new TextEncoder();
    // A line feed and a three-byte letter that straddles the first slice's end; a bad byte on line 3.
    const head = enc.encode('x'.repeat(DECODE_SLICE - 4) + '\n€\n');
    const bytes = new Uint8Array([...head, ...enc.encode('ok\n\u0416 '), 0xff, ...enc.encode(' end')]);
    const whole = new TextDecoder().decode(bytes);
    const expected = { text: whole, undecodable: { count: 1, line: 4 } };
    expect(decodeExportBytes(bytes)).toEqual(expected);
    expect(await decodeExportBytesInTurns(bytes)).toEqual(expected);
    const le = new Uint8Array([0xff, 0xfe, ...Array.from({ length: DECODE_SLICE + 3 }, (_, i) => (i % 2 ? 0x04 : 0x16))]);
    expect((await decodeExportBytesInTurns(le)).text).toBe(new TextDecoder('utf-16le').decode(le));
  });

  it('drops a UTF-8 byte-order mark', () => {
    expect(decodeExportBytes(new Uint8Array([0xef, 0xbb, 0xbf, 0x41])).text).toBe('A');
  });
});
