import type { CSSProperties } from 'react';
import { styleTokens as t } from '../../styles/tokens';
import type { EntityLabel } from '../types';
import { BAR_INSET } from './barConstants';
import { barClass, barStyle } from './barStyles';
import { KeyButton } from './KeyButton';

export interface MergeBarProps {
  photoWidth: number;
  accent: string;
  fileName: string;
  entity: EntityLabel;
  freshCount: number;
  dupCount: number;
  theirsCount: number;
  /** Rows of the show that a console file does not have (kept). */
  notInFileCount?: number;
  fromConsole: boolean;
  onSection: () => void;
  onAll: (theirs: boolean) => void;
  onApply: () => void;
  onCancel: () => void;
}

const small: CSSProperties = { fontSize: 9.5, letterSpacing: '0.2em', color: t.tm };
const count = (color: string): CSSProperties => ({ fontSize: 19, fontWeight: 300, color });
const dot: CSSProperties = { fontSize: 11, color: t.tl };

// Two lines of figures beside a row of keys; fixed, since the glow is drawn for this height.
const MERGE_BAR_HEIGHT = 63;

export function MergeBar(p: MergeBarProps) {
  const word = p.fromConsole ? 'CONSOLE' : 'THEIRS';
  const half = (p.photoWidth - 5) / 2;
  const pairs = p.dupCount > 0;
  const line: CSSProperties = { display: 'flex', alignItems: 'baseline', gap: 7, minWidth: 0, whiteSpace: 'nowrap' };
  return (
    <div className={`qvn-merge-bar ${barClass('top', MERGE_BAR_HEIGHT)}`} style={{ ...barStyle('top'), height: MERGE_BAR_HEIGHT }}>
      <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', justifyContent: 'center', gap: 2, paddingLeft: BAR_INSET - 5, minWidth: 0 }}>
        <div style={line}>
          <span style={{ fontSize: 9, letterSpacing: '0.22em', color: t.tm }}>{p.fromConsole ? 'IMPORTING FROM' : 'MERGING FROM'}</span>
          <span style={{ fontSize: 13.5, letterSpacing: '0.08em', color: t.tx, textTransform: 'uppercase', overflow: 'hidden', textOverflow: 'ellipsis' }}>{p.fileName}</span>
        </div>
        <div style={line}>
          <span style={count(p.accent)}>{`+${p.freshCount}`}</span>
          <span style={small}>{`NEW ${p.entity}S WILL BE ADDED`}</span>
          {pairs && (
            <>
              <span style={dot}>·</span>
              <span style={count(t.tx)}>{p.dupCount}</span>
              <span style={small}>{p.fromConsole ? 'CHANGED BY THE CONSOLE' : 'DUPLICATES'}</span>
              <span style={dot}>·</span>
              <span style={count(p.theirsCount > 0 ? t.cueTx : t.tl)}>{p.theirsCount}</span>
              <span style={small}>{`TAKEN FROM ${word}`}</span>
            </>
          )}
          {(p.notInFileCount ?? 0) > 0 && (
            <>
              <span style={dot}>·</span>
              <span className="qvn-merge-not-in-file" style={count(t.warnTx)}>
                {p.notInFileCount}
              </span>
              <span style={small}>NOT IN THE FILE, KEPT</span>
            </>
          )}
        </div>
      </div>
      <KeyButton
        width={p.photoWidth}
        title={p.fromConsole ? 'Review a different section of the same export' : 'Merge a different section of the same file'}
        onClick={p.onSection}
      >
        SECTION…
      </KeyButton>
      <KeyButton width={p.photoWidth} disabled={!pairs} title="Keep my row in every pair" onClick={() => p.onAll(false)}>
        ALL MINE
      </KeyButton>
      <KeyButton
        width={p.photoWidth}
        disabled={!pairs}
        title={p.fromConsole ? 'Take the console update in every pair' : 'Take their row in every pair'}
        onClick={() => p.onAll(true)}
      >
        {`ALL ${word}`}
      </KeyButton>
      <KeyButton width={half} color={p.accent} title="Merge into the open document" onClick={p.onApply}>
        APPLY
      </KeyButton>
      <KeyButton width={half} tone="danger" title="Drop the merge, change nothing" onClick={p.onCancel}>
        CANCEL
      </KeyButton>
    </div>
  );
}
