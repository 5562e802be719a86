import type { MouseEvent } from 'react';
import type { ShowPackage } from '../../document';
import { LAYERS } from '../../grid';
import { styleTokens as t, tileColors } from '../../styles/tokens';
import { MergeShowCard } from './MergeShowCard';
import type { MergeSource } from './mergeSource';
import { reportSection } from './reportSection';
import { groupsMergeSection, mergeSections, type MergeSectionInfo, type MergeSectionKey } from './sections';
import { SummaryTile } from './SummaryTile';

export interface MergeSectionChooserProps {
  source: MergeSource;
  base: ShowPackage;
  /** One colour of `styleTokens` per section. */
  accents: Record<MergeSectionKey, string>;
  /** The sections already applied. */
  done: ReadonlySet<string>;
  onPick: (key: MergeSectionKey) => void;
  onClose: () => void;
}

const CONSOLE_EXPLANATION =
  'Rows are matched by key — fixtures by CHANNEL, presets, cues and groups by NUMBER. Groups come after fixtures: they point to them. New rows are simply added. Where the console changes one of yours, you see both: your row as it is and the row as the console makes it — and choose.';
const DOCUMENT_EXPLANATION =
  'Rows are matched by key — fixtures by CHANNEL, presets, groups and cues by NUMBER. A row with a free key is simply added; a row that lands on a taken one becomes a pair, and you keep one of the two.';

const consoleCarriesGroups = (source: MergeSource) => (source.console?.parsed.groups?.length ?? 0) > 0;

/** The sections a source offers: a console review without groups has three. */
export function chooserSections(source: MergeSource): MergeSectionInfo[] {
  if (source.console && !consoleCarriesGroups(source)) return [...mergeSections];
  return [...mergeSections, groupsMergeSection];
}

/** A console review's groups wait until the fixtures have been settled and the report has them. */
export function groupsWaitForFixtures(source: MergeSource): boolean {
  return source.console !== undefined && consoleCarriesGroups(source) && !('groups' in source.report && source.report.groups);
}

/** Asks which section to merge next. */
export function MergeSectionChooser({ source, base, accents, done, onPick, onClose }: MergeSectionChooserProps) {
  const fromConsole = source.console !== undefined;
  const sections = chooserSections(source);
  const waits = groupsWaitForFixtures(source);
  const anyDone = sections.some((s) => done.has(s.key));
  const anyLeft = sections.some((s) => reportSection(source.report, s.key).incoming > 0 && !done.has(s.key));
  const onBackdrop = (e: MouseEvent) => {
    if (e.target === e.currentTarget) onClose();
  };
  return (
    <div
      className="qvn-merge-chooser"
      onMouseDown={onBackdrop}
      style={{ position: 'fixed', inset: 0, zIndex: LAYERS.sectionChooser, background: 'rgba(0,0,0,0.62)', display: 'flex', alignItems: 'center', justifyContent: 'center' }}
    >
      <div
        role="dialog"
        aria-label={fromConsole ? 'IMPORT — MERGE' : 'MERGE'}
        style={{
          width: '92%',
          maxWidth: 860,
          boxSizing: 'border-box',
          background: tileColors.bg,
          border: `1px solid ${t.line}`,
          borderRadius: 9,
          padding: 14,
          display: 'flex',
          flexDirection: 'column',
          gap: 9,
          color: t.tx,
        }}
      >
        <div style={{ fontSize: 9, letterSpacing: '0.22em', color: t.tm, textAlign: 'center' }}>{fromConsole ? 'IMPORT — MERGE' : 'MERGE'}</div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          <MergeShowCard pkg={source.incoming} tail={fromConsole ? 'FROM CONSOLE' : 'FROM FILE'} />
          <div style={{ fontSize: 15, color: t.tm, textAlign: 'center' }}>↓</div>
          <MergeShowCard pkg={base} tail="THIS SHOW" />
        </div>
        {source.sameShow && (
          <div style={{ fontSize: 10.5, letterSpacing: '0.14em', color: t.cueTx }}>
            SAME SHOW — TWO BRANCHES OF ONE PASSPORT. MERGING IS ALLOWED; CHECK THE NUMBERS.
          </div>
        )}
        <div style={{ fontSize: 21, fontWeight: 300, letterSpacing: '0.16em' }}>{anyDone ? 'ANYTHING ELSE FROM THIS FILE?' : 'WHAT ARE WE MERGING?'}</div>
        <div style={{ display: 'grid', gridTemplateColumns: `repeat(${sections.length === 4 ? 2 : 3}, minmax(0, 1fr))`, gap: 5 }}>
          {sections.map((s) => {
            const section = reportSection(source.report, s.key);
            let note: string | undefined;
            if (done.has(s.key)) note = 'ALREADY MERGED';
            else if (s.key === 'groups' && waits) note = 'AFTER FIXTURES';
            else if (section.incoming === 0) note = 'NOTHING IN THIS FILE';
            return (
              <SummaryTile
                key={s.key}
                accent={accents[s.key]}
                label={s.label}
                left={{ n: `+${section.fresh.length}`, word: `NEW ${s.entity}S` }}
                right={{ n: section.conflicts.length, word: `${fromConsole ? 'CHANGED' : 'DOUBLE'} ${s.entity}S` }}
                note={note}
                foot={note === undefined && section.notInFile?.length ? `${section.notInFile.length} NOT IN THIS FILE, KEPT` : undefined}
                disabled={note !== undefined}
                onClick={note === undefined ? () => onPick(s.key) : undefined}
              />
            );
          })}
        </div>
        <div style={{ fontSize: 12, fontWeight: 300, lineHeight: 1.45, color: t.tm }}>{fromConsole ? CONSOLE_EXPLANATION : DOCUMENT_EXPLANATION}</div>
        <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
          <button
            type="button"
            className="qvn-key"
            onClick={onClose}
            style={{
              font: 'inherit',
              height: 30,
              padding: '0 16px',
              background: t.bg2,
              border: `1px solid ${t.line2}`,
              borderRadius: t.rBtn,
              fontSize: 12,
              letterSpacing: '0.14em',
              color: t.cancelTx,
              cursor: 'pointer',
            }}
          >
            {anyDone ? 'FINISH' : 'CANCEL'}
          </button>
        </div>
        {anyDone && !anyLeft && <div style={{ fontSize: 10, letterSpacing: '0.2em', color: t.tl, textAlign: 'center' }}>NOTHING LEFT IN THIS FILE</div>}
      </div>
    </div>
  );
}
