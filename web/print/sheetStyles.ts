// The sheet's own stylesheet and page script. Only the page rule and the
// sheet's size on screen change from sheet to sheet.
import { SHEET_MARGIN_MM, type Orientation, type PageSize } from './options';

const PALETTES = `
:root{--page:#d8d8d6;--paper:#ffffff;--ink:#1c1c1c;--mut:#686868;--hair:#e0e0de;--tile:#f4f4f2;--cell:#ffffff;--acc:#3c4a5d;--notes:#333333;--shadow:rgba(0,0,0,.25);--logo:#c8c8c6;--acc-fix:#3f5372;--acc-pre:#2f6b45;--acc-cue:#8a6d1f;--acc-grp:#5d5478;--cmd:#0a7a29}
:root[data-theme="dark"]{--page:#0a0a0a;--paper:#161616;--ink:#e2e2e2;--mut:#8a8a8a;--hair:#2e2e2e;--tile:#1f1f1f;--cell:#262626;--acc:#8aa0c0;--notes:#c8c8c8;--shadow:rgba(0,0,0,.6);--logo:#3a3a3a;--acc-fix:#899BB3;--acc-pre:#73A580;--acc-cue:#C5B177;--acc-grp:#9E96B5;--cmd:#00FF00}
`;

const PRINT_PALETTE =
  '--page:#fff;--paper:#fff;--ink:#1c1c1c;--mut:#5a5a5a;--hair:#d8d8d6;--tile:#f4f4f2;--cell:#fff;--acc:#3c4a5d;--notes:#333;--shadow:transparent;--logo:#c8c8c6;--acc-fix:#3f5372;--acc-pre:#2f6b45;--acc-cue:#8a6d1f;--acc-grp:#5d5478;--cmd:#0a7a29';

const TYPE = `
:root{--cyr:"Sofia Sans Extra Condensed","Sofia Sans Condensed";--cyrw:"Sofia Sans Condensed","Sofia Sans Extra Condensed";--nar:"Saira Extra Condensed",var(--cyr),sans-serif;
--title-ff:"Saira Extra Condensed";--head-ff:"Saira Extra Condensed";--lbl-ff:"Saira Extra Condensed";--addr-ff:"Saira Extra Condensed";--num-ff:"Saira Condensed";--val-ff:"Saira Condensed";
--chfs:31px;--title-fw:300;--title-fs:45px;--title-ls:.02em;--title-lh:1;--head-fw:100;--head-ls:0em;--head-lh:1.05;--num-fw:300;--num-fs:45px;--num-ls:0em;--num-lh:.95;
--val-fw:400;--val-fs:15px;--val-ls:0em;--val-lh:1.2;--lbl-fw:100;--lbl-fs:10px;--lbl-ls:.25em;--addr-fw:300;--addr-fs:24px;--addr-ls:.03em}
`;

// No ligatures or contextual forms anywhere in the sheet: the web view's PDF
// maps each glyph back to a letter through the font's character map, which
// holds no entry for an "ff" or "fl" glyph or a contextual alternate, so
// those letters were missing from the printed file's text.
const BODY = `
*,*::before,*::after{box-sizing:border-box}
html{scroll-behavior:smooth;font-variant-ligatures:none}
body{background:var(--page);margin:0;font-family:"Saira Condensed",var(--cyr),Arial,sans-serif;font-size:10pt;line-height:1.3;color:var(--ink)}
img{display:block}
a{color:inherit;text-decoration:none}
.sheet{margin:14px auto;padding:11mm 12mm;background:var(--paper);box-shadow:0 2px 18px var(--shadow)}
.sheet[data-sec="fixtures"]{--acc:var(--acc-fix)}
.sheet[data-sec="presets"]{--acc:var(--acc-pre)}
.sheet[data-sec="cues"]{--acc:var(--acc-cue)}
.sheet[data-sec="groups"]{--acc:var(--acc-grp)}
.tile{display:flex;align-items:stretch;gap:1.2mm;background:var(--tile);border-radius:1.8mm;padding:1.2mm;margin-bottom:1.6mm;break-inside:avoid;page-break-inside:avoid}
.cell{display:flex;flex-direction:column;justify-content:center;position:relative;background:var(--cell);border:.5px solid var(--hair);border-radius:1.2mm;padding:3mm 1.8mm 1.2mm;min-width:0;overflow:hidden}
.c-ch{flex:0 0 19mm;width:19mm;align-items:center;text-align:center}
.c-time{flex:0 0 20mm;width:20mm;align-items:center;text-align:center}
.c-gel{flex:0 0 40mm;width:40mm}
.c-type{flex:2 1 0}
.c-loc{flex:1.4 1 0}
.c-gfx{flex:2.2 1 0;justify-content:flex-start;padding-top:4mm}
.c-focus{flex:2.8 1 0}
.photos{flex:0 0 89.4mm;width:89.4mm;display:flex;gap:1.2mm;align-items:center}
.pcell{position:relative;flex:0 0 29mm;width:29mm;height:16.3125mm;border:.5px solid var(--hair);border-radius:1.2mm;background:var(--cell);overflow:hidden}
.pcell img{width:100%;height:100%;object-fit:cover;cursor:zoom-in}
.pcell img[data-qvn-photo]{position:absolute;object-fit:fill}
.pcell.flat{position:static;overflow:visible}
.pcell.flat>img[data-qvn-photo]{position:static;display:block;border-radius:calc(1.2mm - .5px)}
.pcell.empty{border-color:transparent;background:transparent}
svg.marks{position:absolute;inset:0;width:100%;height:100%;pointer-events:none}
.lbl{position:absolute;top:1.1mm;right:1.8mm;margin:0;font-family:var(--lbl-ff),var(--cyr);font-weight:100;font-size:8px;letter-spacing:.25em;color:var(--mut);text-transform:uppercase}
.ch{font-family:var(--num-ff),var(--cyr);font-weight:300;font-size:var(--chfs);line-height:.9;color:var(--acc)}
.ch.ch4{font-size:calc(.9 * var(--chfs));white-space:nowrap}
.ch.ch5{font-size:calc(.74 * var(--chfs));white-space:nowrap}
.addr{font-family:var(--addr-ff),var(--cyr);font-weight:300;font-size:13px;letter-spacing:.03em;line-height:1;color:var(--acc);margin-top:1.4mm;white-space:nowrap}
.clabel{font-family:var(--lbl-ff),var(--cyr);font-weight:300;font-size:13px;letter-spacing:.1em;line-height:1;color:var(--acc);margin-top:1.4mm;text-transform:uppercase}
.nval{font-family:var(--nar);font-weight:400;font-size:12px;line-height:1.12;color:var(--ink);overflow:hidden}
.nval.big{font-size:13.5px}
.c-type .nval,.c-loc .nval{text-transform:uppercase;letter-spacing:.02em}
.nsub{font-family:var(--nar);font-weight:300;font-size:11px;line-height:1.12;color:var(--mut);margin-top:.6mm;overflow:hidden}
.fval{font-weight:300;font-size:11.5px;line-height:1.22;color:var(--ink);overflow:hidden}
.val.tval{font-family:var(--num-ff),var(--cyr);font-weight:300;font-size:20px;color:var(--acc);overflow:hidden;text-overflow:ellipsis;max-width:100%}
.sub{font-family:var(--val-ff),var(--cyr);font-weight:300;font-size:12px;color:var(--mut);overflow:hidden;text-overflow:ellipsis}
.cmd{color:var(--cmd)}
.cmdsep{color:var(--mut)}
.gline{display:flex;align-items:center;gap:1.8mm;margin:.4mm 0}
.gcol{display:flex;flex-direction:column;min-width:0}
.gcode{font-family:var(--nar);font-weight:400;font-size:11px;color:var(--ink);white-space:nowrap}
.gname{font-family:var(--nar);font-weight:200;font-size:10px;line-height:1.12;color:var(--mut)}
.gchips{display:flex;flex-wrap:wrap;gap:1mm}
.gchip{font-family:var(--num-ff),var(--cyr);font-weight:300;font-size:13px;line-height:1;color:var(--acc);border:.5px solid var(--acc);border-radius:.8mm;padding:.6mm 1.2mm;min-width:6mm;text-align:center}
.sw{flex:0 0 5.5mm;width:5.5mm;height:5.5mm;border-radius:50%;border:.5px solid var(--mut)}
.swgobo{background:repeating-conic-gradient(var(--hair) 0deg 30deg,var(--cell) 30deg 60deg)}
.swgoboimg{background-color:var(--cell);background-size:cover;background-position:center;background-repeat:no-repeat}
header{display:flex;justify-content:space-between;align-items:center;border-bottom:.5px solid var(--hair);padding-bottom:3mm;margin-bottom:4mm}
.htitle{display:flex;align-items:center;gap:.8mm}
.head{font-family:var(--head-ff),var(--cyr);font-weight:var(--head-fw);font-size:var(--chfs);letter-spacing:var(--head-ls);line-height:var(--head-lh);text-transform:uppercase;margin:0}
svg.headbrand{display:block;flex:none;overflow:visible;height:calc(.7 * var(--chfs));width:calc(.7 * var(--chfs) * var(--lw) / 26);fill:var(--logo);position:relative;top:calc(-.05 * var(--chfs))}
.hgroup{display:flex;align-items:baseline;gap:5mm}
.doc-kind{font-family:var(--lbl-ff),var(--cyr);font-weight:100;font-size:10px;letter-spacing:.22em;color:var(--mut);text-transform:uppercase}
.backlink{font-family:var(--lbl-ff),var(--cyr);font-size:10px;letter-spacing:.2em;color:var(--mut);text-transform:uppercase}
.backlink:hover{color:var(--ink)}
footer{position:relative;display:flex;align-items:center;justify-content:center;margin-top:5mm;padding-top:2mm;border-top:.5px solid var(--hair);min-height:9mm}
.fmeta{font-family:var(--nar);font-weight:300;font-size:8.5px;letter-spacing:.03em;color:var(--mut);text-transform:uppercase;text-align:center;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;max-width:74%}
svg.brand{position:absolute;right:0;top:50%;transform:translateY(-50%);display:block;flex:none;overflow:visible;height:21px;width:calc(21px * var(--lw) / 26);fill:var(--mut)}
svg.headbrand text,svg.brand text{font-family:"Saira Extra Condensed",var(--cyr),sans-serif;font-weight:600;font-size:10px;fill:currentColor}
svg.headbrand{color:var(--logo)}svg.brand{color:var(--mut)}
.cover{display:flex;flex-direction:column;gap:6mm}
.afisha{background:var(--tile);border:.5px solid var(--hair);border-radius:2mm;padding:9mm 10mm;display:flex;flex-direction:column;align-items:center;text-align:center}
.afisha-body{display:flex;flex-direction:column;align-items:center;width:100%}
.af-poster{width:150mm;max-width:100%;aspect-ratio:16/9;object-fit:cover;border:.5px solid var(--hair);border-radius:1.6mm;background:var(--hair);cursor:zoom-in;margin-bottom:7mm}
.af-wrap{position:relative;width:150mm;max-width:100%;margin-bottom:7mm}
.af-wrap .af-poster{width:100%;margin:0}
.af-wrap svg.marks{border-radius:1.6mm}
.af-theatre{font-weight:400;font-size:12pt;letter-spacing:.14em;color:var(--mut);text-transform:uppercase}
.title.af-title{font-family:var(--title-ff),var(--cyr);font-weight:var(--title-fw);font-size:var(--title-fs);letter-spacing:var(--title-ls);line-height:var(--title-lh);color:var(--ink);margin:5mm 0 0;text-transform:uppercase}
.af-rule{width:14mm;height:1px;background:var(--acc);margin:6mm 0}
.af-credits{display:grid;grid-template-columns:repeat(3,1fr);gap:5mm 12mm;width:100%;max-width:170mm}
.credit{text-align:center}
.credit .role{font-family:var(--lbl-ff),var(--cyr);font-weight:100;font-size:8pt;letter-spacing:.12em;color:var(--mut);text-transform:uppercase}
.credit .name{font-weight:400;font-size:11.5pt;color:var(--ink);margin-top:.5mm}
.af-foot{margin-top:7mm;font-weight:400;font-size:9.5pt;letter-spacing:.04em;color:var(--acc)}
.cover-nav{display:flex;gap:4mm}
.navcard{position:relative;flex:1 1 0;background:var(--tile);border-radius:2mm;padding:5mm 6mm 7mm;border:.5px solid var(--hair)}
.navcard .k{font-family:var(--lbl-ff),var(--cyr);font-weight:100;font-size:10px;letter-spacing:.18em;color:var(--mut);text-transform:uppercase}
.navcard .n{font-family:var(--num-ff),var(--cyr);font-weight:300;font-size:45px;line-height:.95;color:var(--acc)}
.navcard .u{position:absolute;left:6mm;bottom:4mm;width:10mm;height:2px;background:var(--acc)}
.cover-notes{font-size:9.5pt;color:var(--notes);border-left:2px solid var(--hair);padding-left:4mm;white-space:pre-wrap}
#themeBtn{position:fixed;top:14px;right:16px;z-index:10;background:var(--tile);color:var(--mut);border:1px solid var(--hair);border-radius:5px;padding:7px 16px;font-family:var(--lbl-ff),var(--cyr);font-size:11px;letter-spacing:.18em;text-transform:uppercase;cursor:pointer}
#themeBtn:hover{color:var(--ink)}
#lb{position:fixed;inset:0;background:rgba(10,10,10,.9);cursor:zoom-out;z-index:100;display:none;align-items:center;justify-content:center}
#lb.on{display:flex}
#lbw{position:relative}
#lbimg{max-width:92vw;max-height:92vh;border-radius:6px;box-shadow:0 8px 40px rgba(0,0,0,.6)}
#lbm svg{position:absolute;inset:0;width:100%;height:100%;border-radius:6px;pointer-events:none}
`;

/**
 * On paper nothing is cut: text wraps, a word breaks only where it is wider
 * than its cell, and the tile grows to hold it (on A4 portrait a LOCATION
 * cell is about 10 mm wide). The corner label joins the cell's flow, at the
 * same top right, so that a label that wraps pushes the content down rather
 * than lying over it; the content is centred in the room under it. The
 * cells keep the screen's widths; an exported sheet on screen keeps its own
 * rules.
 *
 * Nothing then overflows a cell or its texts, nor is placed by the cell, so
 * they need no clip or position, and so no layer of their own. The print
 * window shows the cells by these rules too: each layer that a print makes
 * or takes away costs the web view a walk over the rest of the sheet.
 */
export const PAPER_TEXT =
  '.cell{overflow-wrap:anywhere}.addr,.gcode{white-space:normal}' +
  '.cell,.pcell.empty{position:static;overflow:visible}.nval,.nsub,.fval,.val.tval,.sub{overflow:visible}' +
  '.lbl{position:static;align-self:stretch;text-align:right;line-height:1.1;margin:-1.9mm 0 .3mm}.c-gfx>.lbl{margin-top:-2.9mm}' +
  '.cell:not(.c-gfx)>.lbl+*{margin-top:auto}.cell:not(.c-gfx)>.lbl~:last-child{margin-bottom:auto}';

/** The printed poster at its largest: 90 mm wide, 16 : 9. */
const POSTER_MM = 50.625;

/** The sheet's stylesheet for one paper; width and least height are the paper as it lies. */
export function sheetStylesheet(pageSize: PageSize, orientation: Orientation, widthMm: number, heightMm: number): string {
  // What a page holds between its margins, less a millimetre that rounding must not push onto a second page.
  const coverMm = heightMm - 2 * SHEET_MARGIN_MM - 1;
  const page = `@page{size:${pageSize} ${orientation};margin:${SHEET_MARGIN_MM}mm 0}`;
  const screen = `.sheet{width:${widthMm}mm;min-height:${heightMm}mm}`;
  const print =
    `@media print{:root,:root[data-theme="dark"]{${PRINT_PALETTE}}body{background:#fff}` +
    '.sheet{width:auto;min-height:0;margin:0;box-shadow:none;padding:0 12mm;break-after:page;page-break-after:always}' +
    // The cover on one page: tighter spacing than on screen, and a page-high column whose poster card
    // takes the room left; its poster gives up its height first (down to none), then the notes theirs,
    // so the footer stays on the page.
    `#cover{display:flex;flex-direction:column;height:${coverMm}mm}#cover>footer{flex:none}` +
    '.cover{gap:3mm;flex:1 1 auto;min-height:0}.cover-nav{flex:none}.cover-notes{flex:0 0.001 auto;min-height:0;overflow:hidden}' +
    '.afisha{padding:5mm 8mm;flex:1 1 0;justify-content:center;overflow:hidden}.afisha-body{flex:none}' +
    // Sized by its share of the column alone (contain), 16:9 at any height, at most 90 mm wide.
    `.afisha>.af-poster,.afisha>.af-wrap{flex:0 1000 ${POSTER_MM}mm;min-height:0;width:auto;height:auto;max-width:100%;aspect-ratio:16/9;contain:size;margin-bottom:4mm}` +
    '.af-wrap .af-poster{width:100%;height:100%;margin:0}' +
    '.title.af-title{margin-top:3mm}.af-rule{margin:3mm 0}.af-foot{margin-top:4mm}' +
    '.navcard{padding:3mm 5mm 5mm}.navcard .n{font-size:32px}.navcard .u{bottom:2.5mm}footer{margin-top:3mm}' +
    '.sheet:last-of-type{break-after:auto;page-break-after:auto}' +
    PAPER_TEXT +
    '.noprint{display:none!important}.sw{border-width:2px}' +
    '*{print-color-adjust:exact;-webkit-print-color-adjust:exact}}';
  return `${page}${PALETTES}${TYPE}${BODY}${screen}${print}`;
}

/**
 * lbOpen(image) and toggleTheme(), for the sheet opened on its own in a
 * browser. The viewer's veil covers the window, but a phone lays the sheet
 * out at the paper's width and shows only a part of it, the visual viewport:
 * the picture is placed in the middle of that part and sized to it, again as
 * the part moves or is zoomed while the viewer is open. Where the browser
 * has no visual viewport the stylesheet's centring stands.
 */
export const sheetPageScript = `function lbOpen(img){var lb=document.getElementById('lb'),m=document.getElementById('lbm');document.getElementById('lbimg').src=img.src;var p=img.parentElement,s=p?p.querySelector('svg.marks'):null;m.innerHTML=s?s.outerHTML:'';lb.classList.add('on');lbPlace();}
function lbPlace(){var lb=document.getElementById('lb'),v=window.visualViewport;if(!lb||!v||!lb.classList.contains('on'))return;var r=lb.getBoundingClientRect();document.getElementById('lbw').style.cssText='position:absolute;left:'+(v.offsetLeft-r.left+v.width/2)+'px;top:'+(v.offsetTop-r.top+v.height/2)+'px;transform:translate(-50%,-50%)';var i=document.getElementById('lbimg').style;i.maxWidth=.92*v.width+'px';i.maxHeight=.92*v.height+'px';}
if(window.visualViewport){visualViewport.addEventListener('resize',lbPlace);visualViewport.addEventListener('scroll',lbPlace);}
function toggleTheme(){var r=document.documentElement,b=document.getElementById('themeBtn');if(r.getAttribute('data-theme')==='dark'){r.setAttribute('data-theme','light');if(b)b.textContent='Dark';}else{r.setAttribute('data-theme','dark');if(b)b.textContent='Light';}}`;
