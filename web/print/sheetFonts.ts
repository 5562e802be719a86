// The sheet's own font faces, every face's WOFF2 data inside. The files are
// made by the font build (tools/fonts/sheetFonts.mjs) into ./fonts; a face
// whose file is missing (a checkout that was never built) is left out.
const files = import.meta.glob<string>('./fonts/*.woff2', { query: '?inline', import: 'default', eager: true });

export const SHEET_FACES: readonly { family: string; weight: number; file: string }[] = [
  ...[100, 200, 300, 400, 600].map((weight) => ({ family: 'Saira Extra Condensed', weight, file: `saira-extra-condensed-${weight}` })),
  ...[300, 400, 500].map((weight) => ({ family: 'Saira Condensed', weight, file: `saira-condensed-${weight}` })),
  ...[100, 200, 300, 400, 600].map((weight) => ({ family: 'Sofia Sans Extra Condensed', weight, file: `sofia-sans-extra-condensed-${weight}` })),
  ...[300, 400, 500].map((weight) => ({ family: 'Sofia Sans Condensed', weight, file: `sofia-sans-condensed-${weight}` })),
];

function dataOf(file: string): string | null {
  const url = files[`./fonts/${file}.woff2`];
  if (typeof url !== 'string') return null;
  const comma = url.indexOf(',');
  return comma < 0 ? null : url.slice(comma + 1);
}

export const sheetFontFaces: string = SHEET_FACES.map((face) => {
  const data = dataOf(face.file);
  return data === null
    ? ''
    : `@font-face{font-family:"${face.family}";font-style:normal;font-weight:${face.weight};src:url(data:font/woff2;base64,${data}) format("woff2")}`;
}).join('');
