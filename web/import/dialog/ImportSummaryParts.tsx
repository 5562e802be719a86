// What an import would do, or did, section by section: the summary tiles and the warning lines under them.
import { groupSummaryLines, notInFileText, repeatedKeysText, type ImportSummary, type SectionStats } from '../merge';
import { groupsMergeSection, mergeSections, type MergeSectionInfo } from '../review/sections';
import { SummaryTile } from '../review/SummaryTile';
import { importDialogStyles as s, SECTION_TONES } from './importDialogStyles';
import type { ChangedCounts } from './importModel';

export function ImportSummaryTiles({
  summary,
  hasGroups,
  groupsOnly,
  changed,
}: {
  summary: ImportSummary;
  hasGroups: boolean;
  groupsOnly: boolean;
  changed?: ChangedCounts | null;
}) {
  const sections: MergeSectionInfo[] = [...(groupsOnly ? [] : mergeSections), ...(hasGroups ? [groupsMergeSection] : [])];
  if (sections.length === 0) return null;
  const columns = sections.length === 4 ? 2 : sections.length;
  return (
    <div className="qvn-import-tiles" style={{ display: 'grid', gridTemplateColumns: `repeat(${columns}, 1fr)`, gap: 5 }}>
      {sections.map((sec) => {
        const stats = summary[sec.key];
        if (!stats) return <SummaryTile key={sec.key} accent={SECTION_TONES[sec.key]} label={sec.label} note="NOT IN THIS FILE" disabled />;
        const right = changed
          ? { n: changed[sec.key], word: `CHANGED ${sec.entity}S` }
          : { n: stats.updated, word: `UPDATED ${sec.entity}S` };
        return (
          <SummaryTile
            key={sec.key}
            accent={SECTION_TONES[sec.key]}
            label={sec.label}
            left={{ n: `+${stats.added}`, word: `NEW ${sec.entity}S` }}
            right={right}
            foot={`${stats.kept} kept · ${stats.total} total`}
          />
        );
      })}
    </div>
  );
}

/** One warning line per row section whose sentence is not empty: its label in bold, the sentence, a full stop. */
function SectionLines({ summary, sentence, className }: { summary: ImportSummary; sentence: (stats: SectionStats) => string; className: string }) {
  const lines = mergeSections
    .map((sec) => ({ sec, text: summary[sec.key] ? sentence(summary[sec.key]!) : '' }))
    .filter((l) => l.text !== '');
  if (lines.length === 0) return null;
  return (
    <div className={className} style={s.warn}>
      {lines.map(({ sec, text }) => (
        <div key={sec.key}>
          <b>{sec.label}:</b> {text}.
        </div>
      ))}
    </div>
  );
}

export function RepeatedKeysLines({ summary }: { summary: ImportSummary }) {
  return <SectionLines summary={summary} sentence={repeatedKeysText} className="qvn-import-repeats" />;
}

/** The rows of the show that the console file does not have: a merge keeps them, so the user can remove them. */
export function NotInFileLines({ summary }: { summary: ImportSummary }) {
  return <SectionLines summary={summary} sentence={notInFileText} className="qvn-import-not-in-file" />;
}

export function GroupSummaryNotes({ summary }: { summary: ImportSummary }) {
  const lines = groupSummaryLines(summary).slice(1);
  if (lines.length === 0) return null;
  return (
    <div className="qvn-import-group-notes" style={s.warn}>
      {lines.map((l, i) => (
        <div key={i}>{`${l}.`}</div>
      ))}
    </div>
  );
}
