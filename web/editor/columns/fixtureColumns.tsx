// The fixture list as the tile grid draws it: nine columns, five tiles, the
// channel-and-address rule and the row the ADD key makes.
import type { CSSProperties, ReactNode } from 'react';
import { hoverTitle, tileGridTracks, type ColumnDef, type TileCell } from '../../grid';
import {
  channelDmxLabel,
  channelText,
  dmxRefusal,
  fixtureKey,
  formatChannel,
  formatDmxBadge,
  normalizeDmx,
  type Fixture,
} from '../../document';
import { findGel, findGobo, splitGelCodes } from '../../catalogues';
import { ghostTextStyle, PHOTO_COLUMN_WIDTH, styleTokens as t, tileColors } from '../../styles/tokens';
import {
  BrandModelPicker,
  ChannelColumnPicker,
  DmxColumnPicker,
  FixtureTypePicker,
  GelPicker,
  GoboPicker,
  GoboThumb,
  LocationPicker,
} from '../../pickers';
import { joinNonEmpty, rowText, type Row } from './rowText';
import { keyedDuplicateRule } from './duplicateRules';

/** A normaliser that leaves blank text blank. */
export function whenNotBlank(normalize: (text: string) => string): (text: string) => string {
  return (text) => (text.trim() === '' ? '' : normalize(text));
}

/** " · " and the trimmed text, or nothing for a blank text. */
export function dotSuffix(text: unknown): string {
  const s = typeof text === 'string' ? text.trim() : '';
  return s === '' ? '' : ` · ${s}`;
}

export function PlaceholderWord({ text }: { text: string }) {
  return <span style={ghostTextStyle}>{text}</span>;
}

const dim: CSSProperties = { color: t.tl };
export const Dash = () => <span style={dim}>—</span>;

export const CELL_SWATCH_SIZE = 18;
/** The swatch of a line in a cell that holds more lines than fit at full size. */
export const COMPACT_SWATCH_SIZE = 12;
/** The filter lines a GEL field has room for beside the GOBO line (two when compact). */
const GEL_LINES = 2;

const codeLine: CSSProperties = { fontSize: 11.5, fontWeight: 400, lineHeight: 1.05, whiteSpace: 'nowrap' };
const nameLine: CSSProperties = { fontSize: 9.5, fontWeight: 300, lineHeight: 1, color: tileColors.mut, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };
/** Code and name on one line, the name cut with an ellipsis. */
const compactLine: CSSProperties = { ...codeLine, overflow: 'hidden', textOverflow: 'ellipsis', minWidth: 0 };
const compactName: CSSProperties = { fontSize: 9.5, fontWeight: 300, color: tileColors.mut, marginLeft: 4 };

function Swatch({ size, fill, dashed }: { size: number; fill: string; dashed: boolean }) {
  return (
    <span
      style={{
        width: size,
        height: size,
        flex: 'none',
        borderRadius: '50%',
        boxSizing: 'border-box',
        border: `1px ${dashed ? 'dashed' : 'solid'} ${tileColors.mut}`,
        background: fill,
      }}
    />
  );
}

/** One line of a cell: a swatch, then the code over its name, or beside it when the cell is full. */
function SwatchLine({ swatch, code, name, tip, compact, gap }: { swatch: ReactNode; code: string; name: string; tip?: string; compact: boolean; gap: number }) {
  return (
    <span className="qvn-gel-line" title={tip} style={{ display: 'flex', alignItems: 'center', gap, minWidth: 0 }}>
      {swatch}
      {compact ? (
        <span style={compactLine}>
          {code}
          {name !== '' && <span style={compactName}>{name}</span>}
        </span>
      ) : (
        <span style={{ display: 'flex', flexDirection: 'column', minWidth: 0, textAlign: 'left' }}>
          <span style={codeLine}>{code}</span>
          {name !== '' && <span style={nameLine}>{name}</span>}
        </span>
      )}
    </span>
  );
}

/**
 * The filters of a GEL field, one line each: at full size for one filter; two
 * or more share the field at the compact size, and what does not fit is
 * summed up in the last line, the whole value in its tooltip.
 */
export function GelCellView({ value }: { value: string }) {
  if (value.trim() === '') return <PlaceholderWord text="GEL" />;
  const codes = splitGelCodes(value);
  const compact = codes.length > 1;
  const shown = codes.length > GEL_LINES ? codes.slice(0, GEL_LINES - 1) : codes;
  const rest = codes.slice(shown.length);
  const size = compact ? COMPACT_SWATCH_SIZE : CELL_SWATCH_SIZE;
  return (
    <span style={{ display: 'flex', flexDirection: 'column', gap: 2, minWidth: 0 }}>
      {shown.map((code, i) => {
        const gel = findGel(code);
        const tip = gel ? [gel.name, gel.collection].filter((s) => s !== '').join(' · ') : undefined;
        return (
          <SwatchLine
            key={i}
            swatch={<Swatch size={size} fill={gel ? gel.hex : 'transparent'} dashed={!gel} />}
            code={gel ? `${gel.brand} ${gel.code}` : code.toUpperCase()}
            name={gel?.name ?? ''}
            tip={tip}
            compact={compact}
            gap={5}
          />
        );
      })}
      {rest.length > 0 && (
        <SwatchLine
          swatch={<Swatch size={size} fill={findGel(rest[0])?.hex ?? 'transparent'} dashed={!findGel(rest[0])} />}
          code={`+ ${rest.map((c) => c.toUpperCase()).join(' + ')}`}
          name=""
          tip={hoverTitle(codes.map((c) => c.toUpperCase()).join(' + '))}
          compact
          gap={5}
        />
      )}
    </span>
  );
}

function GoboLine({ value, size, gap, preview, compact = false }: { value: string; size: number; gap: number; preview: boolean; compact?: boolean }) {
  const code = value.trim();
  const gobo = findGobo(code);
  const name = gobo ? [gobo.name, gobo.type].filter((s) => s !== '').join(' · ') : '';
  return (
    <span className="qvn-gobo-line" title={gobo ? gobo.cats.join(' · ') : undefined} style={{ display: 'flex', alignItems: 'center', gap, minWidth: 0, maxWidth: '100%' }}>
      <GoboThumb code={code} size={size} />
      {compact ? (
        <span style={compactLine}>
          {code.toUpperCase()}
          {name !== '' && (
            <span style={compactName} title={name}>
              {name}
            </span>
          )}
        </span>
      ) : (
        <span style={{ display: 'flex', flexDirection: 'column', minWidth: 0, textAlign: 'left', gap: preview ? 2 : 0 }}>
          <span style={codeLine}>{code.toUpperCase()}</span>
          {name !== '' && (
            <span style={nameLine} title={name}>
              {name}
            </span>
          )}
        </span>
      )}
    </span>
  );
}

/** The GOBO field; compact beside two or more filters, so that both fields fit the cell. */
export function GoboCellView({ value, compact = false }: { value: string; compact?: boolean }) {
  if (value.trim() === '') return <PlaceholderWord text="GOBO" />;
  return <GoboLine value={value} size={compact ? COMPACT_SWATCH_SIZE : 18} gap={5} preview={false} compact={compact} />;
}

export function GoboPreviewView({ value }: { value: string }) {
  if (value.trim() === '') return <Dash />;
  return <GoboLine value={value} size={46} gap={9} preview />;
}

const set = (key: string, map: (text: string) => string = (s) => s) => (row: Row, text: string) => ({ ...row, [key]: map(text) });

const brandModel = (row: unknown) => joinNonEmpty([rowText(row, 'brand'), rowText(row, 'model'), rowText(row, 'variant')]);

export const fixtureColumns: ColumnDef[] = [
  {
    key: 'channel',
    label: 'CH',
    get: (r) => rowText(r, 'channel'),
    set: set('channel'),
    normalize: whenNotBlank(channelText),
    decimalPoint: true,
    renderView: (r) => {
      const shown = formatChannel(rowText(r, 'channel'));
      return shown === '—' ? <Dash /> : shown;
    },
    picker: ChannelColumnPicker,
  },
  {
    key: 'dmx',
    label: 'DMX (u.ch)',
    get: (r) => rowText(r, 'dmx'),
    set: set('dmx'),
    decimalPoint: true,
    normalize: whenNotBlank(normalizeDmx),
    refuse: dmxRefusal,
    renderView: (r) => {
      const badge = formatDmxBadge(rowText(r, 'dmx'));
      // Nothing is drawn for no address, but the field keeps a badge's room, so it can be clicked.
      return badge !== '' ? badge : <span className="qvn-dmx-blank" aria-hidden="true" style={{ display: 'inline-block', width: '8ch', height: '1em' }} />;
    },
    picker: DmxColumnPicker,
  },
  { key: 'type', label: 'TYPE', get: (r) => rowText(r, 'type'), set: set('type'), picker: FixtureTypePicker, uppercase: true },
  {
    key: 'brandmodel',
    label: 'BRAND / MODEL',
    get: brandModel,
    renderView: (r) => {
      const s = brandModel(r);
      return s === '' ? <Dash /> : s;
    },
    picker: BrandModelPicker,
  },
  { key: 'position', label: 'LOCATION', get: (r) => rowText(r, 'position'), set: set('position'), picker: LocationPicker, uppercase: true },
  { key: 'purpose', label: 'PURPOSE', get: (r) => rowText(r, 'purpose'), set: set('purpose'), multiline: true },
  {
    key: 'gel',
    label: 'GEL',
    get: (r) => rowText(r, 'gel'),
    set: set('gel', (s) => s.toUpperCase()),
    renderView: (r) => <GelCellView value={rowText(r, 'gel')} />,
    picker: GelPicker,
  },
  {
    key: 'gobo',
    label: 'GOBO',
    get: (r) => rowText(r, 'gobo'),
    set: set('gobo'),
    renderView: (r) => <GoboCellView value={rowText(r, 'gobo')} compact={splitGelCodes(rowText(r, 'gel')).length > 1} />,
    renderPreview: (r) => <GoboPreviewView value={rowText(r, 'gobo')} />,
    picker: GoboPicker,
    uppercase: true,
  },
  { key: 'focus', label: 'FOCUS', get: (r) => rowText(r, 'focus'), set: set('focus'), multiline: true },
];

const TYPE_FIELDS = ['type', 'brand', 'model', 'variant'] as const;

export const fixtureTiles: TileCell[] = [
  { key: 'ch', width: 84, fields: [{ col: 'channel', variant: 'ch' }, { col: 'dmx', variant: 'addr' }], center: true, noDrag: true, previewWhole: true },
  {
    key: 'type',
    label: 'TYPE / MODEL / BRAND',
    span: [170, 250],
    fields: [{ col: 'type', variant: 'big' }, { col: 'brandmodel', variant: 'sub' }],
    copy: (source: Row, target: Row) => {
      const out: Row = { ...target };
      for (const k of TYPE_FIELDS) if (rowText(source, k) !== '') out[k] = rowText(source, k);
      return out;
    },
    clear: (target: Row) => ({ ...target, type: '', brand: '', model: '', variant: '' }),
  },
  { key: 'loc', label: 'LOCATION', span: [110, 170], fields: [{ col: 'position', variant: 'big' }] },
  { key: 'gel', label: 'GEL / GOBO', width: 152, fields: [{ col: 'gel', variant: 'val' }, { col: 'gobo', variant: 'val' }] },
  { key: 'focus', label: 'PURPOSE / FOCUS', grow: [170, 1], fields: [{ col: 'purpose', variant: 'val' }, { col: 'focus', variant: 'sub' }] },
];

/** The three photo cells every table appends, as the bars line up with them. */
export const PHOTO_CELL_KEYS = ['__photo1', '__photo2', '__photo3'] as const;

export const barTracks: string[] = tileGridTracks([
  ...fixtureTiles,
  ...PHOTO_CELL_KEYS.map((key) => ({ key, fields: [], width: PHOTO_COLUMN_WIDTH })),
]);

export function fixtureLabel(row: unknown): string {
  return `CH ${channelDmxLabel(rowText(row, 'channel'), rowText(row, 'dmx'))}${dotSuffix(rowText(row, 'type'))}${dotSuffix(rowText(row, 'position'))}`;
}

export const fixtureDuplicateRule = keyedDuplicateRule<Fixture>(fixtureKey, {
  title: 'CHANNEL AND ADDRESS ALREADY IN THE SHOW',
  rule: 'One channel at one address, one card. A channel may repeat only at a different universe or address.',
  label: fixtureLabel,
});

