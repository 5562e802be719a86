// The built-in manual: thirteen topics of fixed text, the keyboard table and
// the recipes. Everything here is constant and built once.
import type { ReactNode } from 'react';
import { APP_VERSION, BUILD_COMMIT } from '../document';
import { FEEDBACK_ADDRESS, PRIVACY_URL, PUBLISHER_NAME, RIGHTS_LINE, SITE_URL } from './deployment';
import { ExportDiagram, ImportDiagram, MergeDiagram, RowDiagram, WindowDiagram } from './helpDiagrams';
import { HelpLink, HelpParagraph, KeyCap, RecipeList, ShortcutTable } from './helpParts';
export { howToRecipes, keyboardShortcuts, type HowToArea, type ShortcutRow } from './helpData';

export interface HelpTopic {
  id: string;
  title: string;
  body: ReactNode[];
}

const K = KeyCap;
const P = HelpParagraph;
const noScheme = (url: string) => url.replace(/^[a-z]+:\/\//i, '').replace(/\/$/, '');

export const helpTopics: HelpTopic[] = [
  {
    id: 'what',
    title: 'WHAT THIS IS',
    body: [
      <P key="a">
        A lighting focus passport: the plot, the presets, the cues and the groups of one show, with photographs of what each fixture
        actually does on stage. It is a paper-workflow tool: it never talks to a console and never controls anything.
      </P>,
      <P key="b">
        One show is one file, <K>.tessary</K>. Everything travels inside it: the text, the photos, the edit log and the signature of
        whoever edited. Whoever gets the file sees exactly what you saw.
      </P>,
      <P key="c">
        Start with <K>DEMO SHOW</K> on the opening screen: a full passport that comes with the program. Open it, try everything on it
        and close it; nothing done there can be lost, and nothing is written to disk unless you choose <K>SAVE AS</K>.
      </P>,
    ],
  },
  {
    id: 'start',
    title: 'OPENING SCREEN',
    body: [
      <P key="a">
        <K>OPEN</K> opens an existing file, <K>NEW SHOW</K> starts a blank one, <K>IMPORT</K> builds a show straight from a console
        export, and <K>DEMO SHOW</K> opens the bundled example. A <K>.tessary</K> file can also be dropped anywhere on the window.
      </P>,
      <P key="b">
        <K>RECENT</K> lists what you opened last; <K>×</K> removes an entry from the list only — the file itself is untouched.
      </P>,
      <P key="c">
        When the program was closed with unsaved work, a coloured strip offers to bring it back. Everything on this screen grows with the
        window, so it stays readable on a large monitor.
      </P>,
    ],
  },
  {
    id: 'window',
    title: 'THE WINDOW',
    body: [
      <WindowDiagram key="d" />,
      <P key="a">
        The top bar holds the show title, the file name with <K>UNSAVED</K> or <K>SAVED · time</K> and the update number, the tabs of the
        show, and eight keys: open, bring in, give out, write down.
      </P>,
      <P key="b">
        Below it come the search strip, the list itself and the bottom bar: undo, text size, theme, this help, the key with your name,
        the edit log, feedback and <K>HOME</K>, which closes the show and goes back to the opening screen.
      </P>,
    ],
  },
  {
    id: 'sections',
    title: 'FOUR SECTIONS',
    body: [
      <P key="a">
        <K>SHOW INFO</K>: title, venue, stage, premiere, running and setup time, notes and the posters: three for the cover, three
        spares. This is the cover of the exported sheet.
      </P>,
      <P key="b">
        <K>FIXTURES</K>: channel, DMX, type, brand and model, location, gel, gobo, purpose, focus.
      </P>,
      <P key="c">
        <K>PRESETS</K> (number, name, description, notes), <K>CUES</K> (number, time, action, notes) and <K>GROUPS</K> (number, name,
        the fixtures that belong to it, notes).
      </P>,
      <P key="d">
        Every row of every list has six photo slots: the first three go on the sheet, the other three are spares. The number next to a
        section's name is how many rows it holds.
      </P>,
    ],
  },
  {
    id: 'edit',
    title: 'EDITING A ROW',
    body: [
      <RowDiagram key="d" />,
      <P key="a">
        Click a cell and type. <K>+ ADD FIXTURE</K> (<K>+ ADD CUE</K> and so on) appends a row, <K>✕ DELETE</K> removes the selected
        ones, <K>UP</K> / <K>DOWN</K> move a row inside the document.
      </P>,
      <P key="b">
        Dragging a cell onto another row copies its value there — the fastest way to give twelve fixtures the same location or gel.
      </P>,
      <P key="c">
        <K>SORT</K> changes only the view: the order stored in the document, which goes to print, is never touched by it.{' '}
        <K>IN ORDER</K> returns the view.
      </P>,
    ],
  },
  {
    id: 'steps',
    title: 'STEP BY STEP',
    body: [<P key="a">The short version of everything above — what to click, in order.</P>, <RecipeList key="r" />],
  },
  {
    id: 'photos',
    title: 'PHOTOGRAPHS',
    body: [
      <P key="a">
        Every row has six photo slots, three for the sheet and three spares. Click a row's photo cell to open its photo panel; there{' '}
        <K>+ ADD</K> picks an image file, and an image file dropped on the open panel, or pasted with Cmd/Ctrl+V, comes in too. Click the
        large photo to zoom in, and <K>DRAW</K> puts marks over it: lines, arrows, ellipses and free strokes.
      </P>,
      <P key="b">
        A picture is cropped to 16∶9 when it comes in. The image file on disk is never modified: the cropped copy lives inside the show
        file.
      </P>,
      <P key="c">
        Photographs are what makes the file big: when a sheet has to travel by mail, switch photos off in the export window.
      </P>,
    ],
  },
  {
    id: 'import',
    title: 'IMPORT FROM A CONSOLE',
    body: [
      <ImportDiagram key="d" />,
      <P key="a">
        <K>IMPORT</K> reads an ETC Eos export (<K>.csv</K>) and grandMA2 patch, sequence and group exports (<K>.xml</K>): the patch, and
        with it the cues, presets and groups the file holds. You are shown which column of the file becomes which column of the passport,
        and nothing is added until you confirm.
      </P>,
      <P key="b">
        Into an open show, <K>MERGE</K> adds and updates rows and shows you every row that would change, while <K>REPLACE</K> puts the
        console's lists in place of the show's. Undo takes either back in one step.
      </P>,
    ],
  },
  {
    id: 'merge',
    title: 'MERGE ANOTHER FILE',
    body: [
      <MergeDiagram key="d" />,
      <P key="a">
        <K>MERGE</K> pulls the sections of somebody else's <K>.tessary</K> file into your own, the way two people work on the same plot
        from two rooms.
      </P>,
      <P key="b">
        Rows that exist on both sides are shown as pairs, mine against theirs; you choose per pair or take one side for all of them. New
        rows simply arrive. Nothing changes in the document until <K>APPLY</K>, and <K>CANCEL</K> leaves it exactly as it was.
      </P>,
    ],
  },
  {
    id: 'export',
    title: 'EXPORT AND RELEASE',
    body: [
      <ExportDiagram key="d" />,
      <P key="a">
        Both give-out keys open the same window: one sheet, given out two ways. You choose which sections go on paper, whether
        photographs come along, A4 or Letter, portrait or landscape.
      </P>,
      <P key="b">
        <K>EXPORT HTML</K> writes one self-contained file, with no folder of images beside it, that opens in any browser on any machine.{' '}
        <K>PRINT</K> opens the same sheet in the system print dialog; there <K>Print to File</K> gives a PDF.
      </P>,
      <P key="c">
        The same window releases a numbered revision: <K>UPDATE 3</K> printed in the footer of the sheet is how a crew knows which paper
        is the current one.
      </P>,
    ],
  },
  {
    id: 'safety',
    title: 'NOTHING GETS LOST',
    body: [
      <P key="a">
        The file name line always says <K>UNSAVED</K> or <K>SAVED · time</K>, so the state of the work is never a guess.
      </P>,
      <P key="b">
        Unsaved work is snapshotted while you type and offered back on the next launch; saving over an existing file keeps one{' '}
        <K>.bak</K> copy beside it; closing with unsaved changes asks first.
      </P>,
      <P key="c">
        The key with your name in the bottom bar opens <K>WHO IS EDITING</K>: the name written into every edit, set once.{' '}
        <K>HISTORY</K> shows who changed which section and when, and travels inside the file.
      </P>,
    ],
  },
  {
    id: 'keys',
    title: 'KEYBOARD',
    body: [
      <ShortcutTable key="t" />,
      <P key="a">
        Text size applies to the list, or to an open picker while one is open — never to the whole window, so the bars never drift away
        from the columns.
      </P>,
    ],
  },
  {
    id: 'about',
    title: 'ABOUT',
    body: [
      <P key="a">
        <b>QUORVANE · Lighting Focus Passport</b> — desktop edition. Version {APP_VERSION}, build <K>{BUILD_COMMIT}</K>. Published by{' '}
        {PUBLISHER_NAME}. {RIGHTS_LINE}
      </P>,
      <P key="b">
        <b>Your data stays with you.</b> A show is a file on your own disk, and nothing is uploaded. The program has no account, no sync
        and no analytics. It reaches the network only when you ask it to, by opening a link from this window or by sending feedback,
        which goes out through your own mail program, so you see the letter before it leaves.
      </P>,
      <P key="c">
        The name set in <K>WHO IS EDITING</K> is written into every file you save, so that the next person knows who changed what. It
        can be switched off there; then only the machine name is recorded.
      </P>,
      <P key="d">
        Privacy policy: <HelpLink url={PRIVACY_URL} text={noScheme(PRIVACY_URL)} /> · Site: <HelpLink url={SITE_URL} text={noScheme(SITE_URL)} /> ·
        Support: <HelpLink url={`mailto:${FEEDBACK_ADDRESS}`} text={FEEDBACK_ADDRESS} />
      </P>,
      <P key="e">
        Filter and gobo names (LEE, Rosco and other makers) are used only to name the physical things a lighting designer puts in a
        fixture; those makers do not endorse the program.
      </P>,
    ],
  },
];

export const HELP_FIRST_TOPIC = 'what';

/** The topic a caller asks for, or the first one. */
export function helpTopicFor(section: string | null | undefined): HelpTopic {
  return helpTopics.find((t) => t.id === section) ?? helpTopics[0];
}
