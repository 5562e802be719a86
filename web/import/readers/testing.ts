import { readFileSync } from 'node:fs';
import { join } from 'node:path';

/** The fixtures folder, from the repository root where the tests run. */
export const FIXTURES_DIR = join(process.cwd(), 'web/import/readers/fixtures');

/** The bytes of a fixture of this folder. */
export function fixtureBytes(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(FIXTURES_DIR, name)));
}

/** A UTF-8 fixture as text. */
export function fixtureText(name: string): string {
  return new TextDecoder().decode(fixtureBytes(name));
}

/** Rows without their photo slots, for short comparisons. */
export function withoutPhotos<T extends { photos?: unknown }>(rows: readonly T[] | undefined): Omit<T, 'photos'>[] {
  return (rows ?? []).map(({ photos: _p, ...rest }) => rest);
}

export interface EosExportSize {
  channels: number;
  cues: number;
  presets: number;
  groups: number;
  /** Rows of the LEVELS section, which the reader walks past. */
  levels: number;
}

/** A generated Eos export of the given size, as the console writes it (CR LF, quoted labels). */
export function generateEosExport(size: EosExportSize): string {
  const out: string[] = [];
  out.push('START_TARGETS');
  out.push(
    'TARGET_TYPE,TARGET_TYPE_AS_TEXT,TARGET_LIST_NUMBER,TARGET_ID,TARGET_DCID,PART_NUMBER,LABEL,TIME_DATA,UP_DELAY,DOWN_TIME,DOWN_DELAY,FOLLOW,HANG,CUE_NOTES',
  );
  out.push('1,Cue_List,,1,,,Generated show,,,,,,,');
  for (let i = 1; i <= size.cues; i++) {
    out.push(`2,Cue,1,${i},,1,"Cue ${i}, scene ${Math.ceil(i / 10)}",${(i % 9) + 1},,${(i % 5) + 1},,${i % 7 === 0 ? 'F1' : ''},,${i % 3 === 0 ? `"Note ${i}"` : ''}`);
  }
  for (let i = 1; i <= size.groups; i++) {
    const from = ((i - 1) * 50) % Math.max(1, size.channels) + 1;
    out.push(`3,Group,,${i},,,Group ${i},"${from} thru ${from + 24}, ${from + 30}",,,,,,`);
  }
  for (let i = 1; i <= size.presets; i++) out.push(`4,Preset,,${i},,,Preset ${i},,,,,,,`);
  out.push('END_TARGETS');
  out.push('START_CHANNELS');
  out.push('CHANNEL,PART_NUMBER,ADDRESS,MANUFACTURER,FIXTURE_TYPE,LABEL,TEXT1,TEXT2,TEXT3,GEL,NOTES');
  const types = ['Source_Four_26deg', 'Fresnel_2kW', 'MAC_Aura', 'PAR_64'];
  for (let c = 1; c <= size.channels; c++) {
    out.push(`${c},1,${c},ETC,${types[c % 4]},Unit ${c},Profile,Pipe ${(c % 12) + 1},Front,R${c % 90},${c % 10 === 0 ? '"Check, then focus"' : ''}`);
  }
  out.push('END_CHANNELS');
  out.push('START_LEVELS');
  out.push('CHANNEL,PART_NUMBER,TARGET_TYPE,TARGET_LIST_NUMBER,TARGET_ID,LEVEL');
  // A block of distinct rows repeated: large files are made fast, as the console's are read.
  const block: string[] = [];
  const blockRows = Math.min(size.levels, 1000);
  for (let i = 0; i < blockRows; i++) {
    block.push(`${(i % Math.max(1, size.channels)) + 1},1,2,1,${(i % Math.max(1, size.cues)) + 1},${i % 101}\r\n`);
  }
  const blockText = block.join('');
  const levels =
    blockRows === 0
      ? ''
      : blockText.repeat(Math.floor(size.levels / blockRows)) + block.slice(0, size.levels % blockRows).join('');
  return out.join('\r\n') + '\r\n' + levels + 'END_LEVELS\r\n';
}

/** About this many characters of LEVELS rows make a file of the given size in MB. */
export function levelsForMegabytes(mb: number): number {
  return Math.ceil((mb * 1024 * 1024) / 17);
}
