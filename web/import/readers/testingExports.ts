// Generated console exports of any size, for tests and benchmarks (pure: they also run in the page).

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

/** A grandMA2 patch export of this many fixtures spread over this many layers. */
export function generateMa2Patch(fixtures = 5000, layers = 20): string {
  const out: string[] = [
    '<?xml version="1.0" encoding="utf-8"?>',
    '<MA xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns="http://schemas.malighting.de/grandma2/xml/MA" major_vers="3" minor_vers="9" stream_vers="60">',
    '\t<Info datetime="2024-03-01T19:30:00" showfile="bench_show" />',
  ];
  const perLayer = Math.ceil(fixtures / layers);
  let n = 0;
  for (let l = 0; l < layers; l++) {
    out.push(`\t<Layer index="${l}" name="Layer ${l + 1} &amp; more">`);
    for (let i = 0; i < perLayer && n < fixtures; i++, n++) {
      out.push(
        `\t\t<Fixture index="${i}" name="Fixture ${n + 1}" fixture_id="${n + 101}" channel_id="${n + 1}">`,
        `\t\t\t<FixtureType name="${(n % 7) + 1} Generic Type ${n % 7}"><No>${(n % 7) + 1}</No></FixtureType>`,
        `\t\t\t<Subfixture index="0" react_to_grandmaster="true" color="ffffff"><Patch><Address>${n + 1}</Address></Patch></Subfixture>`,
        '\t\t</Fixture>',
      );
    }
    out.push('\t</Layer>');
  }
  out.push('</MA>', '');
  return out.join('\n');
}
