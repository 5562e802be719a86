export type GuideLineKind = 'head' | 'text' | 'hint' | 'cmd' | 'gap';

export interface GuideLine {
  kind: GuideLineKind;
  text: string;
  hi?: string[];
}

export interface ExportGuide {
  title: string;
  lines: GuideLine[];
  copyText: string;
}

export interface HighlightRun {
  text: string;
  hi: boolean;
}

export type MaGuidePart = 'patch' | 'cues' | 'groups';

export const ENCODING_HINT_WORDS: readonly string[] = Object.freeze([
  'Encoding Format: UTF-8',
  'UTF-8',
  'ASCII',
  'Cyrillic',
  '????',
]);

export const MA_EXPORT_FILES = Object.freeze({
  patch: 'Show_Patch',
  groups: 'Show_Groups',
  cues: 'Show_Cuelist',
});

const GUIDE_TITLE = 'EXPORT FROM THE CONSOLE';

/** Plain and highlighted runs of a text; the longest word wins, matched without regard to case. */
export function splitHighlights(text: string, words: readonly string[]): HighlightRun[] {
  const ordered = words
    .filter((w) => w !== '')
    .map((w, i) => ({ w, i }))
    .sort((a, b) => b.w.length - a.w.length || a.i - b.i)
    .map(({ w }) => w);
  if (ordered.length === 0 || text === '') return [{ text, hi: false }];
  const lowered = [...text].map((c) => c.toLowerCase());
  const chars = [...text];
  const wordChars = ordered.map((w) => [...w].map((c) => c.toLowerCase()));
  const runs: HighlightRun[] = [];
  let plain = '';
  let at = 0;
  while (at < chars.length) {
    const hit = wordChars.find((w) => w.length <= chars.length - at && w.every((c, k) => lowered[at + k] === c));
    if (hit) {
      if (plain !== '') runs.push({ text: plain, hi: false });
      plain = '';
      runs.push({ text: chars.slice(at, at + hit.length).join(''), hi: true });
      at += hit.length;
    } else {
      plain += chars[at];
      at++;
    }
  }
  if (plain !== '') runs.push({ text: plain, hi: false });
  return runs;
}

const F = MA_EXPORT_FILES;
const MA2_PATCH = `Export Root LiveSetup.Layers "${F.patch}"`;
const MA2_GROUPS = `Export Group 1 Thru 999 "${F.groups}"`;
const MA2_CUES_ASKED = `Export Sequence (Sequence number?) "${F.cues}"`;
const MA3_PATCH = `Export Stage If Drive 2 /File "${F.patch}"`;
const MA3_GROUPS = `Export Group 1 Thru 999 If Drive 2 /File "${F.groups}"`;
const MA3_CUES = `Export Sequence 1 If Drive 2 /File "${F.cues}"`;

export function maMacroLines(withGroups: boolean): string[] {
  return ['SelectDrive 4', MA2_PATCH, ...(withGroups ? [MA2_GROUPS] : []), MA2_CUES_ASKED];
}

export function ma3ExportLines(withGroups: boolean): string[] {
  return [MA3_PATCH, ...(withGroups ? [MA3_GROUPS] : []), MA3_CUES];
}

const PART_WORDS: Record<MaGuidePart, string> = {
  patch: 'THE PATCH',
  cues: 'THE CUE LIST',
  groups: 'THE GROUPS',
};

export function buildMaExportGuide(part?: MaGuidePart): ExportGuide {
  const all = part === undefined;
  const has = (p: MaGuidePart) => all || part === p;
  const lines: GuideLine[] = [];
  const add = (kind: GuideLineKind, text = '') => lines.push({ kind, text });
  const macro = maMacroLines(true);
  const ma3 = ma3ExportLines(true);

  add('head', all ? 'grandMA2 — STEP BY STEP' : `grandMA2 — ${PART_WORDS[part]}, STEP BY STEP`);
  add('text', 'USB stick in the console. Type each line, confirm with Please.');
  add('cmd', 'SelectDrive');
  add('hint', 'lists the drives — find the number of your USB stick');
  add('cmd', 'SelectDrive 4');
  add('hint', '4 is an example — use your own number');
  if (has('patch')) {
    add('cmd', MA2_PATCH);
    add('hint', 'the patch — all layers');
  }
  if (has('groups')) {
    add('cmd', MA2_GROUPS);
    add('hint', 'all groups, empty slots are skipped');
    if (part === 'groups') add('hint', 'Import the patch first — groups point at its fixtures.');
  }
  if (has('cues')) {
    add('cmd', `Export Sequence 1 "${F.cues}"`);
    add('hint', '1 = the cue list number in the Sequence pool — not the executor.');
    add('hint', 'One show — one sequence. Presets used by the cues come with it.');
  }
  add('gap');
  add('head', 'grandMA2 — ONE MACRO (RECOMMENDED)');
  if (!all) add('text', 'Patch, cue list and groups in one go — the same three files every time.');
  add('text', 'Make an empty macro, e.g. EXPORT SHOW USB. Each line is its own macro line, Wait = Follow:');
  for (const line of macro) add('cmd', line);
  add('hint', 'The macro asks for the cue list number itself. COPY MACRO puts these lines on the clipboard.');
  add('gap');
  add('text', 'Run it again any time — the files are replaced.');
  add('gap');
  add('head', 'ON THE STICK');
  if (has('patch')) add('text', `gma2 / fixture_layers — ${F.patch}.xml`);
  const importexport = [...(has('cues') ? [`${F.cues}.xml`] : []), ...(has('groups') ? [`${F.groups}.xml`] : [])];
  if (importexport.length > 0) add('text', `gma2 / importexport — ${importexport.join(', ')}`);
  add('gap');
  add('head', 'grandMA3 — NOT TESTED YET');
  add('hint', 'From the MA3 manual, not yet checked on a console — and import may not read MA3 files yet.');
  add('hint', 'Drive 2 = the first USB stick (List Drive shows all).');
  const ma3Files: Record<MaGuidePart, string> = { patch: F.patch, groups: F.groups, cues: F.cues };
  for (const line of ma3) {
    if (all || line.includes(`"${ma3Files[part]}"`)) add('cmd', line);
  }
  add('gap');
  add('text', 'Plug the stick into this computer and open the files here.');
  return { title: GUIDE_TITLE, lines, copyText: macro.join('\n') };
}

export function buildEosExportGuide(): ExportGuide {
  const hi = [...ENCODING_HINT_WORDS];
  return {
    title: GUIDE_TITLE,
    lines: [
      { kind: 'head', text: 'ETC Eos — Apex · Ti · Gio · Ion · Element' },
      { kind: 'text', text: '1.  Browser → File → Export → CSV' },
      { kind: 'text', text: '2.  Pick the USB stick, press Select, name the file' },
      { kind: 'text', text: '3.  Encoding Format: UTF-8 — then OK', hi },
      {
        kind: 'hint',
        text: 'With ASCII the console writes ???? instead of Cyrillic INTO the file. Nothing can bring the letters back — only exporting again.',
        hi,
      },
      { kind: 'gap', text: '' },
      { kind: 'text', text: 'You get ONE .csv with everything inside: patch, cues, presets.' },
      {
        kind: 'hint',
        text: 'Moving Light Assistant gives the same file. Fast Focus Pro (a folder of files without column names) and USITT ASCII / FocusTrack (.asc) cannot be read.',
      },
      {
        kind: 'hint',
        text: 'Text columns TEXT1…TEXT10 are free-form — you match them to our fields on the next screen.',
      },
      { kind: 'gap', text: '' },
      { kind: 'text', text: 'Plug the stick into this computer and open the file here.' },
    ],
    copyText: '',
  };
}
