import { memo, type CSSProperties } from 'react';
import type { PackageMeta } from '../../document';
import { shadowClass } from '../../styles/shadows';
import { metaTextStyle, styleTokens as t, TILE_GAP, tileColors } from '../../styles/tokens';
import { formatStamp, hoverTitle, revisionLabel, UPDATE_WORD } from '../texts';
import type { ChromeTab, EditorChrome, EditorTab } from '../types';
import { BAR_INSET, barFontSizes, KEY_HEIGHT } from './barConstants';
import { barClass, barStyle } from './barStyles';
import { KeyButton, KeyStack } from './KeyButton';
import { sameBarProps, sameTabs, unread } from './sameBarProps';

export interface TopBarProps extends EditorChrome {
  photoWidth: number;
  /** Track list of the fixture tiles; the head spans the first four. */
  tracks: string[];
}

/** The hours and minutes of a stamp, or "—". */
export const stampTime = (stamp: string) => {
  const text = formatStamp(stamp);
  return text.includes(' · ') ? text.split(' · ')[1] : text;
};

/** The least and most width of a fixed (`26px`) or bounded (`minmax(170px, 250px)`) track; null for others. */
export function trackRange(track: string): [number, number] | null {
  const fixed = /^\s*(\d+(?:\.\d+)?)px\s*$/.exec(track);
  if (fixed) return [Number(fixed[1]), Number(fixed[1])];
  const span = /^\s*minmax\(\s*(\d+(?:\.\d+)?)px\s*,\s*(\d+(?:\.\d+)?)px\s*\)\s*$/.exec(track);
  return span ? [Number(span[1]), Number(span[2])] : null;
}

/**
 * The bar's columns: the head over the first tracks, then the keys. The head
 * is one track that grows and shrinks between the spanned tracks' bounds, as
 * they would, but never below what its tabs need to show their labels whole.
 */
export function topBarColumns(head: readonly string[]): { template: string; headMin: number | null } {
  const ranges = head.map(trackRange);
  if (head.length === 0 || ranges.some((r) => r === null)) return { template: [...head, 'minmax(min-content, 1fr)'].join(' '), headMin: null };
  const gaps = (head.length - 1) * TILE_GAP;
  const min = ranges.reduce((n, r) => n + r![0], gaps);
  const max = ranges.reduce((n, r) => n + r![1], gaps);
  return { template: `minmax(min-content, ${max}px) minmax(min-content, 1fr)`, headMin: min };
}

/** Text that is cut with an ellipsis and so asks for no width of its own. */
const noWidthAsked: CSSProperties = { contain: 'inline-size' };

/** A tab key's shadow: its bottom border is the tab's mark. */
export const tabKeyClass = () => shadowClass('key', { radius: 4, border: [1, 1, 2, 1] });

/** The title block's shadow. */
export const titleBlockClass = () => shadowClass('block', { radius: 5 });

function Tab({ tab, shown, onTab }: { tab: ChromeTab; shown: boolean; onTab: (key: EditorTab) => void }) {
  return (
    <button
      type="button"
      className={tabKeyClass()}
      data-qvn-tab={tab.key}
      onClick={() => onTab(tab.key)}
      style={{
        minWidth: 0,
        height: KEY_HEIGHT,
        padding: '0 4px',
        border: `1px solid ${t.line2}`,
        borderBottom: `2px solid ${shown ? tab.accent : 'transparent'}`,
        borderRadius: 4,
        fontSize: barFontSizes.tab,
        fontWeight: 300,
        letterSpacing: '0.06em',
        whiteSpace: 'nowrap',
        color: shown ? tab.accent : t.tm,
        background: shown ? t.bg0 : t.bg2,
        fontFamily: 'inherit',
        cursor: 'pointer',
        display: 'flex',
        alignItems: 'baseline',
        justifyContent: 'center',
        paddingTop: 6,
      }}
    >
      {/* The label clips itself, so that the tab's shadow shows. */}
      <span style={{ minWidth: 0, overflow: 'hidden' }}>
        {tab.label}
        {tab.count !== '' && <span style={{ marginLeft: 6, fontSize: barFontSizes.meta, color: shown ? tab.accent : t.tl }}>{tab.count}</span>}
      </span>
    </button>
  );
}

function TopBarView(p: TopBarProps) {
  const title = p.title === '' ? 'UNTITLED' : p.title;
  const revision = p.meta.revision > 0 ? revisionLabel(p.meta.revision) : `NO ${UPDATE_WORD}`;
  const head = p.tracks.slice(0, 4);
  const columns = topBarColumns(head);
  return (
    <div className={`qvn-top-bar ${barClass('top')}`} style={{ ...barStyle('top'), display: 'grid', gridTemplateColumns: columns.template }}>
      {/* Its lines clip themselves, so that the block's shadow shows. */}
      <div
        className={titleBlockClass()}
        style={{
          gridColumn: columns.headMin === null ? `1 / span ${Math.max(1, head.length)}` : '1',
          height: 88,
          background: t.bg2,
          border: `1px solid ${t.line2}`,
          borderRadius: 5,
          display: 'flex',
          flexDirection: 'column',
          minWidth: columns.headMin ?? 0,
          boxSizing: 'border-box',
        }}
      >
        <div
          className="qvn-bar-title"
          title={hoverTitle(title)}
          style={{
            fontSize: barFontSizes.title,
            fontWeight: 300,
            letterSpacing: '0.02em',
            color: t.tx,
            textTransform: 'uppercase',
            margin: `6px ${BAR_INSET}px 0`,
            whiteSpace: 'nowrap',
            overflow: 'hidden',
            textOverflow: 'ellipsis',
            ...noWidthAsked,
          }}
        >
          {title}
        </div>
        <div style={{ display: 'flex', alignItems: 'baseline', gap: 8, margin: `0 ${BAR_INSET}px`, minWidth: 0, ...noWidthAsked }}>
          {/* The muted tile text: readable on the head's background in both themes. */}
          <span className="qvn-stamp" style={{ ...metaTextStyle, color: tileColors.mut, whiteSpace: 'pre', overflow: 'hidden', textOverflow: 'ellipsis' }}>
            {`${formatStamp(p.meta.modified)}  ·  ${revision}`}
          </span>
          {p.dirty ? (
            <span style={{ background: t.cancelBg, color: t.cancelTx, borderRadius: 3, padding: '1px 6px', fontSize: 10, letterSpacing: '0.12em' }}>UNSAVED</span>
          ) : p.savedAt ? (
            <span style={{ color: t.tm, fontSize: 10, letterSpacing: '0.12em' }}>{`SAVED · ${stampTime(p.savedAt)}`}</span>
          ) : null}
        </div>
        <div
          style={{
            marginTop: 'auto',
            display: 'grid',
            // Equal columns where there is room; a label is never cut to keep them equal.
            gridTemplateColumns: `repeat(${p.tabs.length}, minmax(min-content, 1fr))`,
            gap: 5,
            margin: `auto ${BAR_INSET}px 5px`,
          }}
        >
          {p.tabs.map((tab) => (
            <Tab key={tab.key} tab={tab} shown={tab.key === p.tab} onTab={p.onTab} />
          ))}
        </div>
      </div>
      <div style={{ display: 'flex', gap: 5, justifyContent: 'flex-end', alignItems: 'flex-end' }}>
        <KeyStack width={p.photoWidth}>
          <KeyButton title="Start a new blank show" onClick={p.onNew}>NEW</KeyButton>
          <KeyButton title="Open a .tessary / .pallomir" onClick={p.onOpen}>OPEN</KeyButton>
        </KeyStack>
        <KeyStack width={p.photoWidth}>
          <KeyButton title="Merge another .tessary into this one" onClick={p.onMerge}>MERGE</KeyButton>
          <KeyButton title="Import a patch or cue list from a console" onClick={p.onImport}>IMPORT</KeyButton>
        </KeyStack>
        <KeyStack width={p.photoWidth}>
          <KeyButton title="Choose what goes on paper → save a standalone .html" onClick={p.onHtml}>EXPORT HTML</KeyButton>
          <KeyButton title="Choose what goes on paper → print dialog (Save as PDF lives there)" onClick={p.onPrint}>PRINT</KeyButton>
        </KeyStack>
        <KeyStack width={p.photoWidth}>
          <KeyButton title="Save .tessary (Cmd/Ctrl+S)" onClick={p.onSave}>SAVE</KeyButton>
          <KeyButton title="Save under a new name" onClick={p.onSaveAs}>SAVE AS</KeyButton>
        </KeyStack>
      </div>
    </div>
  );
}

/** The meta as the bar shows it: the stamp to the minute and the update. */
const sameShownMeta = (a: unknown, b: unknown) => {
  const x = a as PackageMeta;
  const y = b as PackageMeta;
  return x.revision === y.revision && formatStamp(x.modified) === formatStamp(y.modified);
};

// What only the bottom bar shows: the undo stacks flip on most edits after an undo.
const topReadings = {
  meta: sameShownMeta,
  tabs: sameTabs,
  canUndo: unread,
  canRedo: unread,
  theme: unread,
  signature: unread,
  onUndo: unread,
  onRedo: unread,
  onToggleTheme: unread,
  onHelp: unread,
  onWho: unread,
  onHistory: unread,
  onFeedback: unread,
  onClose: unread,
};
export const TopBar = memo(TopBarView, (a, b) => sameBarProps(a, b, topReadings));
