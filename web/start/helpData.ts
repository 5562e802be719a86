// The keyboard table and the recipes of the help, as data.
export interface ShortcutRow {
  keys: string;
  action: string;
}

export interface HowToArea {
  area: string;
  items: [what: string, how: string][];
}

export const keyboardShortcuts: ShortcutRow[] = [
  { keys: 'Cmd / Ctrl + O', action: 'Open a show' },
  { keys: 'Cmd / Ctrl + S', action: 'Save' },
  { keys: 'Cmd / Ctrl + Shift + S', action: 'Save as' },
  { keys: 'Cmd / Ctrl + Z', action: 'Undo' },
  { keys: 'Cmd / Ctrl + Shift + Z', action: 'Redo' },
  { keys: 'Cmd / Ctrl + + / −', action: 'Text bigger / smaller' },
  { keys: 'Cmd / Ctrl + 0', action: 'Reset text size' },
  { keys: 'Cmd / Ctrl + wheel', action: 'Text bigger / smaller' },
];

export const howToRecipes: HowToArea[] = [
  {
    area: 'FIXTURES',
    items: [
      ['Add a fixture', 'FIXTURES → + ADD FIXTURE → the new row opens on its first field'],
      ['Set the address', 'click the big number → pick CHANNEL, UNIVERSE or DMX ADDRESS → type the digits → APPLY'],
      ['Pick a type', 'click TYPE → BY TYPE → category → type → the rows below narrow it down → APPLY'],
      ['Type not in the list', 'click TYPE → CUSTOM → type it yourself → APPLY'],
      ['Brand and model', 'click the lower line of the same tile → brand → family → model → APPLY'],
      // The picker asks for the filter number and lists every maker's filter of that number.
      ['Gel', 'click GEL → type the filter number → pick the filter from the list → + for a second one → APPLY'],
      ['Gobo', 'click GOBO → search the whole catalogue by code or name → APPLY'],
      ['Location', 'click LOCATION → bar or position → number → APPLY'],
      ['Purpose and focus', 'click the text and type: purpose on the top line, focus below'],
      ['Keep one for later', 'in the picker → ADD FAVORITE; it comes back under the picker\'s favourites key (FAVORITE, GEL FAV…)'],
    ],
  },
  {
    area: 'PRESETS AND CUES',
    items: [
      ['Add a preset', 'PRESETS → + ADD PRESET → number, name, description, notes'],
      ['Add a cue', 'CUES → + ADD CUE → number, time, action, notes'],
      ['Cue time', 'one number is the fade: 5. Split fade: 5/10 (up/down). Delay and trigger: 4 d1 Follow'],
      // Plain GO or BLACKOUT is not a console command to the action grammar; GO CUE 5 is.
      ['Console command', 'type it into ACTION — GO CUE 5, EXEC 12 and the like are shown in green'],
    ],
  },
  {
    area: 'EVERY LIST',
    items: [
      // The crop step crops and applies; it has no exposure, contrast or warmth. Only the open photo panel takes a dropped picture.
      ['Photographs', 'click the row\'s photo cell → + ADD, or drop an image on the open panel → crop 16∶9 → APPLY'],
      ['Mark up a photo', 'click the row\'s photo cell → DRAW → colour, thickness → drag on the frame → DONE (Esc)'],
      ['Line, arrow, ellipse', 'in DRAW click the shape key (next to thickness) until it shows the one you need'],
      ['Straight or round', 'hold Shift: hand → straight line, line and arrow → 15° steps, ellipse → circle'],
      ['Straighten by hand', 'with the hand pen, stop at the end of the stroke for half a second — it becomes a line or an ellipse'],
      ['Copy a value to other rows', 'press a cell and drag it onto another row'],
      ['Reorder', 'select a row → UP / DOWN'],
      ['Find something', 'type into SEARCH — it looks at every column of the section'],
      ['Sort the view', 'SORT → column; press the same column again to reverse; IN ORDER puts it back'],
      ['Delete rows', 'select them → ✕ DELETE'],
    ],
  },
  {
    area: 'THE SHOW',
    items: [
      ['Title, venue, credits', 'SHOW INFO → click any line and type'],
      ['Poster', 'SHOW INFO → click the wide frame → three posters for the cover, three spares'],
      ['Notes for the next person', 'SHOW INFO → NOTES'],
      ['Sign your edits', 'the name key in the bottom bar → your name and this computer'],
    ],
  },
];

