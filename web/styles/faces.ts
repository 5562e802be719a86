// The editor's faces: the light face of the interface type, which the start
// screen sets none of its texts in and the editor most of them, and every other
// face of the interface's families. Asked for ahead of the editor, they are
// ready when the editor is first styled; a face still loading at that point
// sends the styling of every size of text to the system's fallback faces
// first, which here costs several milliseconds a size.
//
// Every face, also those of letters no text shows yet: while a family holds a
// face not loaded, this web view shapes that family's texts again on every
// repaint (a picker's card repainted over the tiles took about 5 % longer).
// They are the few small files of fonts.css, served by the program.

/** Starts loading every face of the page not loaded yet; a face that fails is simply left to the page. */
export function loadEditorFaces(): void {
  const fonts = typeof document === 'undefined' ? undefined : document.fonts;
  if (!fonts || typeof fonts.forEach !== 'function') return;
  fonts.forEach((face) => {
    if (face.status === 'unloaded') face.load().catch(() => undefined);
  });
}
