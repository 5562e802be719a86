// Type scale and style table shared by every picker.
import type { CSSProperties } from 'react';
import { monoFontStack, PICKER_CARD_INNER_RADIUS, styleTokens as t } from '../styles/tokens';

export const pickerTypeScale = { display: 24, lead: 17, body: 14, meta: 11.5, tag: 9.5 } as const;

const f = pickerTypeScale;
/** The look of a selected chip, cell or row. */
export const SELECTED_BG = 'rgba(96,128,176,0.16)';
const LIST_SELECTED_BG = 'rgba(96,128,176,0.2)';

// Border longhands, so a selected look can swap the colour alone.
const key: CSSProperties = {
  borderWidth: 1,
  borderStyle: 'solid',
  borderColor: t.line,
  borderRadius: t.rBtn,
  background: t.bg2,
  color: t.tx,
  fontFamily: 'inherit',
  cursor: 'pointer',
};

const ellipsis: CSSProperties = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' };

export const pickerStyles = {
  frame: { display: 'flex', flexDirection: 'column', minHeight: 0, flex: '1 1 auto', height: '100%' },
  body: { display: 'flex', flexDirection: 'column', gap: 8, padding: '10px 12px', overflowY: 'auto', flex: '1 1 auto', minHeight: 0 },
  footer: {
    position: 'sticky', bottom: 0, display: 'flex', flexDirection: 'row', gap: 8, padding: '10px 12px',
    borderTop: `1px solid ${t.line}`, background: t.bg2,
    // The card's bottom corners: the card does not clip to them.
    borderRadius: `0 0 ${PICKER_CARD_INNER_RADIUS}px ${PICKER_CARD_INNER_RADIUS}px`,
  },
  fbtn: {
    ...key, flex: '1 1 0', minWidth: 0, height: 44, padding: '0 6px', background: t.bg0,
    // Short fixed words, never clipped: a clipping key would clip its own shadow.
    fontSize: f.lead, letterSpacing: '0.05em', whiteSpace: 'nowrap',
  },
  fbtnApply: { borderColor: t.accBorder },
  chipRow: { display: 'grid', gridTemplateColumns: 'repeat(auto-fit, minmax(92px, 1fr))', gap: 6 },
  chipRowOne: { display: 'grid', gap: 6 },
  chip: {
    ...key, minHeight: 40, padding: '4px 8px', fontSize: f.body, letterSpacing: '0.04em',
    display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 5, textAlign: 'center',
  },
  chipSel: { background: SELECTED_BG, color: t.accTx, borderColor: t.accTx },
  chipDim: { opacity: 0.4 },
  numVal: { ...key, minHeight: 46, padding: '4px 10px', fontSize: f.display, fontWeight: 300 },
  numValOn: { background: SELECTED_BG, color: t.accTx, borderColor: t.accTx },
  searchInput: {
    width: '100%', boxSizing: 'border-box', height: 40, padding: '0 12px', fontSize: f.body, letterSpacing: '0.04em',
    background: t.bg2, border: `1px solid ${t.line}`, borderRadius: t.r, color: t.tx, fontFamily: 'inherit',
  },
  lineClear: {
    ...key, background: 'transparent', padding: '3px 10px', fontSize: f.meta, letterSpacing: '0.14em', marginLeft: 8,
  },
  favTilesGrid: { display: 'grid', gridTemplateColumns: 'repeat(2, minmax(0, 1fr))', gap: 8 },
  favTile: {
    ...key, position: 'relative', minHeight: 92, padding: '16px 12px', borderRadius: t.r,
    display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 4, textAlign: 'center',
  },
  favTileTitle: { fontSize: f.lead, letterSpacing: '0.04em', maxWidth: '100%', ...ellipsis },
  favTileSub: { fontSize: f.body, maxWidth: '100%', ...ellipsis },
  favTileSub2: { fontSize: f.meta, color: t.tm, maxWidth: '100%', ...ellipsis },
  favTileX: {
    position: 'absolute', top: 6, right: 8, fontSize: f.body, color: t.tm, background: 'transparent',
    border: 'none', cursor: 'pointer', padding: 2, fontFamily: 'inherit',
  },
  favEmpty: { fontSize: f.body, color: t.tl, letterSpacing: '0.08em', margin: '24px 0', textAlign: 'center' },
  swatch: { width: 12, height: 12, borderRadius: 2, border: `1px solid ${t.line2}`, flex: '0 0 auto', boxSizing: 'border-box' },
  emptyNote: { fontSize: f.meta, color: t.tl, letterSpacing: '0.08em', padding: '8px 2px' },
  gelInputLine: {
    minHeight: 40, padding: '4px 12px', fontSize: f.lead, display: 'flex', alignItems: 'center', boxSizing: 'border-box',
    background: t.bg2, border: `1px solid ${t.line}`, borderRadius: t.r, whiteSpace: 'pre',
  },
  gelBufInput: {
    flex: '1 1 auto', minWidth: 0, background: 'transparent', border: 'none', outline: 'none', color: t.tx,
    fontSize: f.lead, fontFamily: 'inherit', padding: 0,
  },
  gelVarRow: {
    ...key, width: '100%', display: 'flex', alignItems: 'center', gap: 10, padding: '6px 8px', marginBottom: 4, textAlign: 'left',
  },
  gelVarTop: { fontSize: f.body, maxWidth: 360, ...ellipsis },
  gelVarSub: { fontSize: f.meta, color: t.tm },
  gelVarBox: { maxHeight: 220, overflowY: 'auto' },
  bareInput: {
    flex: '1 1 auto', minWidth: 0, background: 'transparent', border: 'none', outline: 'none', color: t.tx,
    fontSize: f.body, letterSpacing: '0.04em', fontFamily: 'inherit', height: 32, padding: '0 4px',
  },
  goboHeadRow: { display: 'flex', gap: 6, alignItems: 'stretch' },
  goboSectBtn: { ...key, width: 124, flex: '0 0 124px', minHeight: 34, fontSize: f.meta, letterSpacing: '0.08em' },
  goboSectMark: { marginLeft: 4, color: t.tm },
  goboMuted: { opacity: 0.4 },
  goboFound: { fontSize: f.meta, color: t.tm, letterSpacing: '0.06em', whiteSpace: 'nowrap' },
  goboCols: { display: 'flex', gap: 6, height: 300 },
  goboCatCol: {
    width: 124, flex: '0 0 124px', overflowY: 'auto', display: 'flex', flexDirection: 'column', gap: 3, padding: 5,
    boxSizing: 'border-box', border: `1px solid ${t.line}`, borderRadius: t.r,
  },
  goboCat: {
    padding: '7px 8px', fontSize: f.body, textTransform: 'uppercase', borderRadius: 4, border: 'none', textAlign: 'left',
    background: 'transparent', color: t.tx, cursor: 'pointer', fontFamily: 'inherit', ...ellipsis,
  },
  goboCatSel: { background: LIST_SELECTED_BG, color: t.accTx },
  goboGridWrap: { flex: '1 1 auto', minWidth: 0, overflowY: 'auto', position: 'relative' },
  goboGrid: { display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(78px, 1fr))', gap: 6, alignContent: 'start' },
  goboCard: { ...key, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 3, padding: 6, minWidth: 0 },
  goboCardCode: { fontSize: f.meta, fontFamily: monoFontStack },
  goboCardName: { fontSize: f.tag, color: t.tm, maxWidth: '100%', ...ellipsis },
  columns: { display: 'flex', gap: 8 },
  col: { flex: '1 1 0', minWidth: 0, display: 'flex', flexDirection: 'column', gap: 4 },
  colInput: {
    height: 32, padding: '0 8px', fontSize: f.body, boxSizing: 'border-box', width: '100%', background: t.bg2,
    border: `1px solid ${t.line}`, borderRadius: t.r, color: t.tx, fontFamily: 'inherit',
  },
  colScroll: { height: 260, overflowY: 'auto', display: 'flex', flexDirection: 'column', gap: 3 },
  listItem: {
    padding: '7px 8px', fontSize: f.body, lineHeight: 1.2, borderRadius: 4, border: 'none', background: 'transparent',
    color: t.tx, textAlign: 'left', cursor: 'pointer', fontFamily: 'inherit', overflowWrap: 'anywhere',
  },
  listItemSel: { background: LIST_SELECTED_BG, color: t.accTx },
  addrRow: { display: 'flex', gap: 6 },
  fcell: {
    ...key, flex: '1 1 0', minWidth: 0, padding: '8px 2px', display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 4,
  },
  fcellLbl: { fontSize: f.lead, textTransform: 'uppercase', letterSpacing: '0.03em', maxWidth: '100%', ...ellipsis },
  fcellVal: { fontWeight: 300, lineHeight: 1, maxWidth: '100%', ...ellipsis },
  numpad: { display: 'grid', gridTemplateColumns: 'repeat(3, minmax(0, 1fr))', gap: 6, width: '100%' },
  numkey: { ...key, height: 52, fontSize: f.display, fontWeight: 400 },
  numWord: { fontSize: f.lead, letterSpacing: '0.1em' },
  memLine: { display: 'flex', gap: 10, alignItems: 'center', fontSize: f.body, letterSpacing: '0.04em', minHeight: 20 },
  memExpr: {
    flex: '1 1 auto', minWidth: 0, height: 30, padding: '0 8px', background: t.bg1, border: `1px solid ${t.line}`,
    borderRadius: 6, fontSize: f.body, letterSpacing: '0.06em', outline: 'none', color: t.tx, fontFamily: 'inherit',
  },
  memScroll: { maxHeight: '52vh', overflowY: 'auto' },
  memGrid: { display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(64px, 1fr))', gap: 5, alignContent: 'start' },
  memBtn: {
    ...key, position: 'relative', display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center',
    gap: 1, minHeight: 46, padding: 4, borderRadius: 6, minWidth: 0,
  },
  memCh: { fontSize: f.lead, fontWeight: 300, lineHeight: 1 },
  memLoc: {
    fontSize: f.tag, color: t.tm, letterSpacing: '0.04em', textTransform: 'uppercase', maxWidth: '100%', ...ellipsis,
  },
  memOrd: { position: 'absolute', top: 2, right: 4, fontSize: f.tag, color: t.tm },
} satisfies Record<string, CSSProperties>;

export type PickerStyleName = keyof typeof pickerStyles;
