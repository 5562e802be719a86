// The light face of the interface type: the start screen sets none of its
// texts in it, the editor most of them. Asked for ahead of the editor, it is
// ready when the editor is first styled; a face still loading at that point
// sends the styling of every size of text to the system's fallback faces
// first, which here costs several milliseconds a size.
const EDITOR_FACES = ['300 12px "Saira Condensed"'];

/** Starts loading the faces the editor needs beyond the start screen's; a face that fails is simply left to the page. */
export function loadEditorFaces(): void {
  const fonts = typeof document === 'undefined' ? undefined : document.fonts;
  if (!fonts || typeof fonts.load !== 'function') return;
  for (const face of EDITOR_FACES) {
    if (typeof fonts.check === 'function' && fonts.check(face)) continue;
    fonts.load(face).catch(() => undefined);
  }
}
