/** Stacking order of the floating layers, bottom to top: every fixed or sticky layer takes its level from here. */
export const LAYERS = {
  stickyBar: 2,
  startCorner: 2,
  sortCatcher: 40,
  sortMenu: 41,
  pickerPopup: 80,
  framesPanel: 90,
  consoleImport: 90,
  popupFrame: 95,
  busy: 100,
  notice: 101,
  choice: 120,
  sectionChooser: 300,
  dragDemo: 390,
  dragCover: 399,
  dragGhost: 400,
} as const;
