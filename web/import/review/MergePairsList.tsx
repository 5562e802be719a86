import { useMemo } from 'react';
import type { MarksSlot, PhotoSlot } from '../../document';
import { OpenFixtureContext, tileGridTemplate, type ColumnDef, type GridRow, type TileCell } from '../../grid';
import type { MergePair } from '../merge';
import { entityTone } from '../../photos';
import { PHOTO_COLUMN_WIDTH, styleTokens as t } from '../../styles/tokens';
import { MergePairRow, PAIR_PHOTO_KEY } from './MergePairRow';
import { MergePairThumb } from './MergePairThumb';
import { pairKeyLabel } from './pairKeyLabel';
import { unshownChanges } from './unshownChanges';

// Rows of any of the four lists; the columns read them.
export interface MergePairsListProps {
  conflicts: readonly MergePair<any>[];
  columns: ColumnDef[];
  /** The section's tile cells, without photo cells. */
  layout: TileCell[];
  accent: string;
  keyWord: string;
  freshCount: number;
  entity: string;
  /** Pair keys taken from the other side. */
  theirs: ReadonlySet<string>;
  onPick: (key: string, keepMine: boolean) => void;
  fromConsole?: boolean;
  /** A console review's rows of mine that the file does not have. */
  notInFile?: readonly object[];
}

interface PhotoRow {
  photos?: readonly PhotoSlot[];
  photoMarks?: readonly MarksSlot[];
}

/** The section's layout followed by the three photo slots. */
export function pairLayout<R extends GridRow>(layout: TileCell<R>[], entity: string): TileCell<R>[] {
  const tone = entityTone(entity);
  const photoCell = (slot: number): TileCell<R> => ({
    key: `${PAIR_PHOTO_KEY}${slot}`,
    width: PHOTO_COLUMN_WIDTH,
    noPad: true,
    render: (row) => {
      const r = row as PhotoRow;
      return <MergePairThumb photo={r.photos?.[slot - 1]} marks={r.photoMarks?.[slot - 1]} badge={slot === 3 ? (r.photos ?? []) : undefined} tone={tone} />;
    },
  });
  return [...layout, photoCell(1), photoCell(2), photoCell(3)];
}

/**
 * The rows of the show that the console file does not have, each named by its key: a merge keeps
 * them, so this is where the user learns which the rig may no longer have.
 */
export function NotInFileList({ rows, keyWord, entity }: { rows: readonly object[]; keyWord: string; entity: string }) {
  if (rows.length === 0) return null;
  const one = rows.length === 1;
  return (
    <div className="qvn-not-in-file" style={{ margin: '0 2px 16px', padding: '8px 10px', border: `1px solid ${t.line}`, borderRadius: 6 }}>
      <div style={{ display: 'flex', alignItems: 'baseline', flexWrap: 'wrap', gap: '2px 10px', paddingBottom: 5 }}>
        <span style={{ fontSize: 12, letterSpacing: '0.18em', color: t.warnTx }}>
          {`${rows.length} ${entity}${one ? '' : 'S'} OF THIS SHOW ${one ? 'IS' : 'ARE'} NOT IN THE CONSOLE FILE`}
        </span>
        <span style={{ fontSize: 9, letterSpacing: '0.22em', color: t.tl }}>{`MERGE KEEPS ${one ? 'IT' : 'THEM'} — DELETE BY HAND WHAT THE RIG NO LONGER HAS`}</span>
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: '3px 16px' }}>
        {rows.map((row, i) => (
          <span key={i} className="qvn-not-in-file-row" style={{ fontSize: 12, letterSpacing: '0.12em', color: t.tx, whiteSpace: 'nowrap' }}>
            {`${keyWord} ${pairKeyLabel(row)}`}
          </span>
        ))}
      </div>
    </div>
  );
}

/** A section under review: each pair as my row over theirs, one of the two chosen. */
export function MergePairsList(props: MergePairsListProps) {
  const { conflicts, columns, layout, accent, keyWord, freshCount, entity, theirs, onPick, fromConsole = false, notInFile = [] } = props;
  const missing = <NotInFileList rows={notInFile} keyWord={keyWord} entity={entity} />;
  const cells = useMemo(() => pairLayout(layout, entity), [layout, entity]);
  const template = useMemo(() => tileGridTemplate(cells), [cells]);

  if (conflicts.length === 0) {
    const lead = fromConsole ? `THE CONSOLE CHANGES NONE OF YOUR ${entity}S` : `NO DUPLICATES IN ${entity}S`;
    return (
      <div className="qvn-pairs-empty" style={{ textAlign: 'center', paddingTop: 70 }}>
        {notInFile.length > 0 && <div style={{ textAlign: 'left', marginBottom: 24 }}>{missing}</div>}
        <div style={{ fontSize: 13, letterSpacing: '0.16em', color: t.tm }}>
          {`${lead} — ${freshCount} NEW ${freshCount === 1 ? 'ROW' : 'ROWS'} WILL SIMPLY BE ADDED.`}
        </div>
        <div style={{ marginTop: 10, fontSize: 10, letterSpacing: '0.22em', color: t.tl }}>PRESS APPLY.</div>
      </div>
    );
  }

  const hint = fromConsole ? 'KEEP YOURS AS IT IS — OR TAKE THE CONSOLE UPDATE' : 'ONE OF THE TWO STAYS IN THE SHOW';
  return (
    <OpenFixtureContext.Provider value={null}>
      {/* Beside the pairs, not among them: each pair keeps its place in the list. */}
      {missing}
      <div className="qvn-pairs">
        {conflicts.map((pair, i) => {
          const taken = theirs.has(pair.key);
          const unshown = unshownChanges(pair.mine, pair.theirs, columns, layout);
          return (
            <div key={`${pair.key}:${i}`} className="qvn-pair" data-pair-key={pair.key} style={{ marginBottom: 14 }}>
              <div style={{ display: 'flex', alignItems: 'baseline', gap: 10, padding: '0 2px 3px' }}>
                <span className="qvn-pair-key" style={{ fontSize: 12, letterSpacing: '0.18em', color: accent }}>{`${keyWord} ${pairKeyLabel(pair.mine)}`}</span>
                <span style={{ fontSize: 9, letterSpacing: '0.22em', color: t.tl }}>{hint}</span>
              </div>
              <MergePairRow
                row={pair.mine}
                other={pair.theirs}
                columns={columns}
                layout={cells}
                template={template}
                accent={accent}
                mark="MINE"
                unshown={unshown}
                chosen={!taken}
                onPick={() => onPick(pair.key, true)}
              />
              <MergePairRow
                row={pair.theirs}
                other={pair.mine}
                columns={columns}
                layout={cells}
                template={template}
                accent={accent}
                mark={fromConsole ? 'CONSOLE' : 'THEIRS'}
                unshown={unshown}
                chosen={taken}
                onPick={() => onPick(pair.key, false)}
              />
            </div>
          );
        })}
      </div>
    </OpenFixtureContext.Provider>
  );
}
