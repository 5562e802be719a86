// The help's five schematic pictures, drawn from three parts.
import type { ReactNode } from 'react';
import { styleTokens as t } from '../styles/tokens';

export const helpDiagramTones = { bar: t.bg2, line: t.line2, tile: t.tileBg, text: t.tm, dim: t.tl };
type Tone = keyof typeof helpDiagramTones;

export function HelpDiagramFrame({ viewBox, children }: { viewBox: string; children: ReactNode }) {
  return (
    <svg
      className="qvn-help-diagram"
      viewBox={viewBox}
      role="img"
      aria-hidden="true"
      style={{ display: 'block', width: '100%', height: 'auto', background: t.bg0, border: `1px solid ${t.line}`, borderRadius: t.r, boxSizing: 'border-box' }}
    >
      {children}
    </svg>
  );
}

interface TileProps {
  x: number;
  y: number;
  w: number;
  h: number;
  tone?: Tone;
  label?: string;
  size?: number;
}

export function DiagramTile({ x, y, w, h, tone = 'tile', label, size = 5 }: TileProps) {
  return (
    <g>
      <rect x={x} y={y} width={w} height={h} rx={2} fill={helpDiagramTones[tone]} stroke={helpDiagramTones.line} strokeWidth={0.6} />
      {label !== undefined && (
        <text x={x + w / 2} y={y + h / 2 + 0.36 * size} textAnchor="middle" fill={helpDiagramTones.text} fontSize={size} letterSpacing="0.08em">
          {label}
        </text>
      )}
    </g>
  );
}

export function DiagramArrow({ x }: { x: number }) {
  const tip = x + 18;
  return (
    <path d={`M${x} 31H${tip}M${tip - 5} 27L${tip} 31L${tip - 5} 35`} fill="none" stroke={helpDiagramTones.line} strokeWidth={1.2} />
  );
}

function Caption({ x, y, text, size = 4.4 }: { x: number; y: number; text: string; size?: number }) {
  return (
    <text x={x} y={y} textAnchor="middle" fill={helpDiagramTones.dim} fontSize={size}>
      {text}
    </text>
  );
}

const range = (n: number) => Array.from({ length: n }, (_, i) => i);

/**
 * The keys the window diagram draws, as the editor's bars label them (the
 * signature key reads the user's name, the zoom key its percentage).
 */
export const windowDiagramKeys = {
  tabs: ['SHOW INFO', 'CUES', 'PRESETS', 'GROUPS', 'FIXTURES'],
  upper: ['NEW', 'MERGE', 'EXPORT HTML', 'SAVE'],
  lower: ['OPEN', 'IMPORT', 'PRINT', 'SAVE AS'],
  search: ['SORT', '+ ADD FIXTURE', '✕ DELETE', 'UP', 'DOWN'],
  bottomLeft: ['UNDO', 'REDO', 'A−', '110%', 'A+', '☾', '?'],
  bottomRight: ['YOUR NAME', 'HISTORY', 'FEEDBACK', 'HOME'],
} as const;

// x and width of SORT, + ADD, ✕ DELETE, UP and DOWN in the search strip.
const searchKeyPlaces: [number, number][] = [
  [126, 30],
  [160, 54],
  [218, 30],
  [251, 15],
  [268, 15],
];

export function WindowDiagram() {
  const k = windowDiagramKeys;
  // A label longer than its key is set smaller, so that it stays inside it.
  const fit = (label: string, size: number, width: number) => Math.min(size, width / (label.length * 0.7));
  return (
    <HelpDiagramFrame viewBox="0 0 320 152">
      <DiagramTile x={4} y={4} w={312} h={40} tone="bar" />
      <text x={12} y={19} fill={t.tx} fontSize={8} letterSpacing="0.1em">
        SHOW TITLE
      </text>
      <text x={12} y={28} fill={helpDiagramTones.dim} fontSize={4.6}>
        31.08 · 19:40 · UPDATE 2 · SAVED
      </text>
      {k.tabs.map((l, i) => (
        <DiagramTile key={l} x={12 + 34 * i} y={32} w={32} h={9} label={l} size={fit(l, 4.4, 30)} />
      ))}
      {[k.upper, k.lower].map((row, r) =>
        row.map((l, i) => <DiagramTile key={l} x={182 + 34 * i} y={r === 0 ? 9 : 24} w={31} h={12} label={l} size={fit(l, 4.4, 29)} />),
      )}
      <DiagramTile x={4} y={48} w={312} h={14} tone="bar" />
      <DiagramTile x={12} y={51} w={110} h={8} label="SEARCH…" size={4.4} />
      {k.search.map((l, i) => {
        const [x, w] = searchKeyPlaces[i];
        return <DiagramTile key={l} x={x} y={51} w={w} h={8} label={l} size={fit(l, 4.4, w - 2)} />;
      })}
      {range(3).map((i) => (
        <g key={i}>
          <DiagramTile x={4} y={66 + 22 * i} w={312} h={20} />
          <DiagramTile x={8} y={69 + 22 * i} w={14} h={14} label={String(i + 1)} size={5} />
          <DiagramTile x={26} y={69 + 22 * i} w={90} h={14} />
          <DiagramTile x={120} y={69 + 22 * i} w={94} h={14} />
          {[218, 251, 284].map((x) => (
            <DiagramTile key={x} x={x} y={69 + 22 * i} w={30} h={14} label="PH" size={4.2} />
          ))}
        </g>
      ))}
      <DiagramTile x={4} y={134} w={312} h={14} tone="bar" />
      {k.bottomLeft.map((l, j) => (
        <DiagramTile key={l} x={12 + 20 * j} y={137} w={18} h={8} label={l} size={4} />
      ))}
      {k.bottomRight.map((l, j) => (
        <DiagramTile key={l} x={182 + 34 * j} y={137} w={31} h={8} label={l} size={fit(l, 4, 29)} />
      ))}
    </HelpDiagramFrame>
  );
}

export function RowDiagram() {
  const heads: [string, number][] = [
    ['CH', 18],
    ['TYPE / BRAND', 69],
    ['LOCATION', 136],
    ['GEL / GOBO', 188],
    ['PHOTOS 1–3 · 4–6 SPARE', 265],
  ];
  return (
    <HelpDiagramFrame viewBox="0 0 320 74">
      {heads.map(([l, x]) => (
        <text key={l} x={x} y={11} textAnchor="middle" fill={helpDiagramTones.dim} fontSize={4.4} letterSpacing="0.1em">
          {l}
        </text>
      ))}
      <DiagramTile x={4} y={16} w={312} h={40} />
      <DiagramTile x={8} y={20} w={20} h={32} label="12" size={7} />
      <DiagramTile x={32} y={20} w={74} h={32} label="ETC S4 26°" size={5} />
      <DiagramTile x={110} y={20} w={52} h={32} label="FOH 2" size={5} />
      <DiagramTile x={166} y={20} w={44} h={32} label="L201 / 78487" size={4} />
      {range(3).map((i) => (
        <DiagramTile key={i} x={214 + 34 * i} y={20} w={31} h={32} label="PHOTO" size={4} />
      ))}
      <Caption x={160} y={68} size={4.6} text="click any cell to edit · drag a cell onto another row to copy its value" />
    </HelpDiagramFrame>
  );
}

export function ImportDiagram() {
  return (
    <HelpDiagramFrame viewBox="0 0 320 64">
      <DiagramTile x={6} y={14} w={80} h={34} label="CONSOLE FILE" size={5} />
      <DiagramTile x={120} y={14} w={80} h={34} label="MAP COLUMNS" size={5} />
      <DiagramTile x={234} y={14} w={80} h={34} label="FIXTURES" size={5} />
      <DiagramArrow x={92} />
      <DiagramArrow x={206} />
      <Caption x={46} y={57} text=".csv (Eos) · .xml (MA)" />
      <Caption x={160} y={57} text="you confirm what is what" />
      <Caption x={274} y={57} text="added to your show" />
    </HelpDiagramFrame>
  );
}

export function MergeDiagram() {
  const line = { stroke: helpDiagramTones.line, strokeWidth: 1, fill: 'none' };
  return (
    <HelpDiagramFrame viewBox="0 0 320 64">
      <DiagramTile x={20} y={6} w={92} h={20} label="THIS SHOW" size={5} />
      <DiagramTile x={20} y={34} w={92} h={20} label="THEIR .TESSARY" size={5} />
      <path d="M116 16H148M116 44H148M148 16V44M148 30H176" {...line} />
      <DiagramTile x={178} y={8} w={122} h={44} label="ONE DOCUMENT" size={5} />
      <Caption x={239} y={45} text="duplicates shown in pairs — you pick mine or theirs" />
    </HelpDiagramFrame>
  );
}

export function ExportDiagram() {
  const line = { stroke: helpDiagramTones.line, strokeWidth: 1, fill: 'none' };
  return (
    <HelpDiagramFrame viewBox="0 0 320 64">
      <DiagramTile x={10} y={16} w={96} h={32} label="ONE SHEET" size={5} />
      <Caption x={58} y={57} text="sections · photos · A4/Letter" />
      <DiagramArrow x={112} />
      <DiagramTile x={142} y={4} w={166} h={22} label=".HTML FILE — send or archive" size={4.6} />
      <DiagramTile x={142} y={32} w={166} h={22} label="PRINT SHEET → PRINT TO FILE" size={4.6} />
      <path d="M136 30V15H142M136 34V43H142" {...line} />
    </HelpDiagramFrame>
  );
}
