import { describe, expect, it } from 'vitest';
import { ConsoleReadError } from './errors';
import { declaredEncoding, exportEncoding, undecodableText, unknownEncodingText } from './encoding';

const bytes = (text: string) => new TextEncoder().encode(text);
const decl = (name: string, quote = '"') => bytes(`<?xml version="1.0" encoding=${quote}${name}${quote}?>\n<MA>`);

describe('exportEncoding', () => {
  it.each([
    ['a UTF-8 mark', new Uint8Array([0xef, 0xbb, 0xbf, 0x3c, 0x3f]), { encoding: 'utf-8' }],
    ['a UTF-16LE mark', new Uint8Array([0xff, 0xfe, 0x3c, 0x00]), { encoding: 'utf-16le' }],
    ['a UTF-16BE mark', new Uint8Array([0xfe, 0xff, 0x00, 0x3c]), { encoding: 'utf-16be' }],
    ['"<?" in UTF-16LE without a mark', new Uint8Array([0x3c, 0x00, 0x3f, 0x00, 0x78, 0x00]), { encoding: 'utf-16le' }],
    ['"<?" in UTF-16BE without a mark', new Uint8Array([0x00, 0x3c, 0x00, 0x3f, 0x00, 0x78]), { encoding: 'utf-16be' }],
    ['no declaration', bytes('START_CHANNELS\r\n'), { encoding: 'utf-8' }],
    ['a declaration without an encoding', bytes('<?xml version="1.0"?>\n<MA>'), { encoding: 'utf-8' }],
    ['utf-8 declared', decl('utf-8'), { encoding: 'utf-8' }],
    ['ISO-8859-1, which the web reads as windows-1252', decl('ISO-8859-1'), { encoding: 'windows-1252', declared: 'ISO-8859-1' }],
    ['windows-1250 in single quotes', decl('windows-1250', "'"), { encoding: 'windows-1250', declared: 'windows-1250' }],
    ['latin2', decl('latin2'), { encoding: 'iso-8859-2', declared: 'latin2' }],
    ['UTF-16 declared over bytes that read as ASCII', decl('UTF-16'), { encoding: 'utf-8' }],
    ['a declaration after white space', bytes(`\r\n  <?xml version='1.0' standalone="yes" encoding = "cp1250" ?><MA>`), { encoding: 'windows-1250', declared: 'cp1250' }],
    ['an encoding named only later in the file', bytes(`<MA>\n<?xml version="1.0" encoding="windows-1250"?>`), { encoding: 'utf-8' }],
  ])('%s', (_what, head, expected) => {
    expect(exportEncoding(head)).toEqual(expected);
  });

  it.each(['x-mac-klingon', 'iso-2022-kr', 'utf-7'])('refuses %s, which no decoder here reads, naming it', (name) => {
    let error: unknown;
    try {
      exportEncoding(decl(name));
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(ConsoleReadError);
    expect((error as Error).message).toBe(unknownEncodingText(name));
    expect((error as Error).message).toContain(`“${name}”`);
  });

  it('looks no further than the start of the file for the declaration', () => {
    const late = new Uint8Array(2048);
    late.fill(0x20);
    late.set(decl('windows-1250'), 1500);
    expect(declaredEncoding(late)).toBeNull();
    expect(declaredEncoding(decl('windows-1250'))).toBe('windows-1250');
  });
});

describe('undecodableText', () => {
  it.each([
    [
      { count: 3, line: 2 },
      'eos' as const,
      '3 bytes of this file are not UTF-8 and read as “�” (first on line 2). Export again with Encoding Format: UTF-8 to keep those letters.',
    ],
    [
      { count: 1, line: 4 },
      'patch' as const,
      '1 byte of this file is not UTF-8 and read as “�” (first on line 4). Save the file as UTF-8 in a text editor, or export it from the console again, to keep those letters.',
    ],
    [
      { count: 2, line: 9, encoding: 'Shift_JIS' },
      'cue' as const,
      '2 bytes of this file are not Shift_JIS and read as “�” (first on line 9). Save the file as Shift_JIS in a text editor, or export it from the console again, to keep those letters.',
    ],
  ])('%j in a %s file', (lost, kind, text) => {
    expect(undecodableText(lost, kind)).toBe(text);
  });
});
