// Brings a console export into the record: which console, its export guide,
// the file, what it would do, then MERGE or REPLACE (or a review of the
// changes). It never writes to the document store: its host does.
import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import type { ShowPackage } from '../../document';
import { shadowClass } from '../../styles/shadows';
import { MESSAGE_ROOM, monoFontStack, primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { baseName } from '../../frame/files';
import { pickConsoleExportFile, readConsoleExportFile } from '../consoleFile';
import { applyImport, groupSummaryLines, notInFileText, repeatedKeysText, type ImportSummary, type SectionStats } from '../merge';
import { buildEosExportGuide, buildMaExportGuide, ENCODING_HINT_WORDS, remapEosColumns, undecodableText, type ExportGuide, type GuideLine, type ParsedImport } from '../readers';
import type { MergeSource } from '../review/mergeSource';
import { groupsMergeSection, mergeSections, type MergeSectionInfo } from '../review/sections';
import { SummaryTile } from '../review/SummaryTile';
import { ColumnMappingTable } from './ColumnMappingTable';
import { HighlightedText } from './HighlightedText';
import {
  changedCounts,
  COPY_FEEDBACK_MS,
  groupsBlocked,
  IMPORT_KIND_LABELS,
  importTitle,
  mainKeyLabel,
  newEmptyDocument,
  reviewCount,
  reviewIncoming,
  waitTwoFrames,
  type ChangedCounts,
  type ConsoleChoice,
  type ImportMode,
  type ImportStep,
} from './importModel';
import { LAYERS } from '../../styles/layers';

export const SECTION_TONES: Record<string, string> = { fixtures: t.editTx, presets: t.presetTx, cues: t.cueTx, groups: t.groupTx };

const MA_GUIDE: ExportGuide = buildMaExportGuide();
const EOS_GUIDE: ExportGuide = buildEosExportGuide();

export const LOCKED_NOTHING_IMPORTED = 'Nothing was imported — the show stays locked.';

export interface ConsoleImportDialogProps {
  pkg: ShowPackage | null;
  /** Answers whether the import was written: `false` when a locked show kept it out (a host that always writes may answer nothing). */
  onApply: (pkg: ShowPackage) => boolean | void | Promise<boolean | void>;
  onReview?: (source: MergeSource) => void;
  onClose: () => void;
}

const s = {
  backdrop: { position: 'fixed', inset: 0, background: 'rgba(0,0,0,0.55)', zIndex: LAYERS.consoleImport },
  // Placed by the box around the card, which draws the card's shadow.
  place: { position: 'absolute', left: '50%', top: '8vh', transform: 'translateX(-50%)' },
  card: {
    maxWidth: '94vw',
    maxHeight: `min(84vh, calc(92vh - ${MESSAGE_ROOM}))`,
    display: 'flex',
    flexDirection: 'column',
    background: t.bg1,
    border: `1px solid ${t.line2}`,
    borderRadius: 10,
    overflow: 'hidden',
  },
  head: { display: 'flex', alignItems: 'center', gap: 10, padding: '10px 14px', background: t.bg2, borderBottom: `1px solid ${t.line}` },
  title: { flex: 1, fontSize: 14, letterSpacing: '0.22em', color: t.tm },
  close: { width: 28, height: 28, background: t.bg1, color: t.tm, border: `1px solid ${t.line}`, borderRadius: t.rBtn, cursor: 'pointer', padding: 0 },
  body: { flex: 1, overflow: 'auto', padding: '14px 16px', display: 'flex', flexDirection: 'column', gap: 10, color: t.tx },
  footer: { display: 'flex', gap: 8, padding: '10px 14px', background: t.bg2, borderTop: `1px solid ${t.line}` },
  key: {
    flex: 1,
    height: 48,
    background: t.bg0,
    color: t.keyTx,
    border: `1px solid ${t.line}`,
    borderRadius: t.rBtn,
    fontSize: 15,
    letterSpacing: 1,
    fontFamily: 'inherit',
    cursor: 'pointer',
  },
  note: { fontSize: 15, lineHeight: 1.5, margin: 0 },
  dim: { fontSize: 13.5, lineHeight: 1.5, color: t.tm, margin: 0 },
  box: { border: `1px solid ${t.line}`, borderRadius: t.rBtn, padding: '12px 14px', background: t.bg2, display: 'flex', flexDirection: 'column', gap: 4 },
  error: { fontSize: 14, lineHeight: 1.45, color: t.cancelTx, background: t.cancelBg, border: `1px solid ${t.cancelTx}`, borderRadius: t.rBtn, padding: '10px 12px' },
  warn: { fontSize: 14, lineHeight: 1.45, color: t.warnTx, display: 'flex', flexDirection: 'column', gap: 4 },
} satisfies Record<string, CSSProperties>;

function GuideLines({ lines }: { lines: readonly GuideLine[] }) {
  return (
    <>
      {lines.map((l, i) => {
        if (l.kind === 'gap') return <div key={i} style={{ height: 8 }} />;
        const style: CSSProperties =
          l.kind === 'head'
            ? { fontSize: 12.5, letterSpacing: '0.16em', color: t.accTx, marginBottom: 4 }
            : l.kind === 'cmd'
              ? { fontFamily: monoFontStack, fontSize: 13.5, color: t.cmdTx, lineHeight: 1.6, userSelect: 'text' }
              : l.kind === 'hint'
                ? { fontSize: 12.5, color: t.tm, paddingLeft: 14 }
                : { fontSize: 14.5, color: t.tx };
        return (
          <div key={i} className={`qvn-guide-${l.kind}`} style={style}>
            <HighlightedText text={l.text} hi={l.hi} />
          </div>
        );
      })}
    </>
  );
}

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

function writeClipboard(text: string): Promise<void> {
  if (typeof navigator === 'undefined' || !navigator.clipboard) return Promise.reject(new Error('no clipboard'));
  return navigator.clipboard.writeText(text);
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function ConsoleImportDialog({ pkg, onApply, onReview, onClose }: ConsoleImportDialogProps) {
  const [step, setStep] = useState<ImportStep>({ step: 'pick' });
  const [consoleChoice, setConsole] = useState<ConsoleChoice | null>(null);
  const [mode, setMode] = useState<ImportMode>('merge');
  const [error, setError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const live = useRef(true);
  const applying = useRef(false);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      live.current = false;
      if (copyTimer.current) clearTimeout(copyTimer.current);
    },
    [],
  );

  const hasDocument = pkg !== null;
  const ready = step.step === 'ready' ? step : null;
  const title = ready ? importTitle(ready.parsed, ready.fileName) : '';
  const appliedMode: ImportMode = hasDocument ? mode : 'replace';
  const blocked = ready ? groupsBlocked(ready.parsed, pkg) : false;
  const preview = useMemo(
    () => (ready && !blocked ? applyImport(pkg ?? newEmptyDocument(title), ready.parsed, appliedMode) : null),
    [ready, blocked, pkg, title, appliedMode],
  );
  const changed = preview ? changedCounts(preview, hasDocument, mode) : null;
  const review = reviewCount(changed, onReview !== undefined);

  const chooseFile = async () => {
    setError(null);
    const path = await pickConsoleExportFile(consoleChoice === 'eos' ? 'csv' : 'xml').catch((e) => {
      setError(messageOf(e));
      return null;
    });
    if (!path || !live.current) return;
    const fileName = baseName(path);
    let label = `Reading ${fileName}…`;
    setStep({ step: 'busy', label, percent: 0 });
    try {
      const parsed = await readConsoleExportFile(
        path,
        (fraction) => live.current && setStep({ step: 'busy', label, percent: Math.round(fraction * 100) }),
        async (phase) => {
          label = phase === 'read' ? `Reading ${fileName}…` : `Parsing ${fileName}…`;
          if (live.current) setStep({ step: 'busy', label, percent: phase === 'read' ? 0 : 5 });
          await waitTwoFrames();
        },
      );
      if (live.current) setStep({ step: 'ready', parsed, fileName });
    } catch (e) {
      if (!live.current) return;
      setError(messageOf(e));
      setStep({ step: 'pick' });
    }
  };

  const runMain = async () => {
    if (!ready || blocked || !preview || applying.current) return;
    setError(null);
    if (hasDocument && onReview && review > 0) {
      onReview({ incoming: reviewIncoming(ready.parsed, title), report: preview.report, name: ready.fileName, sameShow: false, console: { parsed: ready.parsed } });
      onClose();
      return;
    }
    const result = applyImport(pkg ?? newEmptyDocument(title), ready.parsed, appliedMode);
    applying.current = true;
    let ran: boolean | void;
    try {
      ran = await onApply(result.pkg);
    } finally {
      applying.current = false;
    }
    if (!live.current) return;
    if (ran === false) {
      setError(LOCKED_NOTHING_IMPORTED);
      return;
    }
    setStep({ step: 'done', summary: result.summary });
  };

  const copyMacro = () => {
    writeClipboard(MA_GUIDE.copyText).then(
      () => {
        if (!live.current) return;
        setCopied(true);
        if (copyTimer.current) clearTimeout(copyTimer.current);
        copyTimer.current = setTimeout(() => setCopied(false), COPY_FEEDBACK_MS);
      },
      () => undefined,
    );
  };

  const width = step.step === 'ready' ? (ready?.parsed.kind === 'eos' ? 780 : 720) : step.step === 'done' ? 720 : 520;
  const heading = consoleChoice === 'ma' ? 'IMPORT — GRANDMA2 / MA3' : consoleChoice === 'eos' ? 'IMPORT — ETC EOS' : 'IMPORT FROM CONSOLE';
  const cancelKey = (label = 'CANCEL') => (
    <button type="button" className="qvn-key" style={{ ...s.key, color: t.cancelTx }} onClick={onClose}>
      {label}
    </button>
  );
  const mainKey = (label: string, action: () => void) => (
    <button type="button" className="qvn-key" style={{ ...s.key, ...primaryButtonStyle }} onClick={action}>
      {label}
    </button>
  );

  let body: ReactNode;
  let footer: ReactNode;
  if (step.step === 'pick' && consoleChoice === null) {
    const consoleKey = (choice: ConsoleChoice, name: string, line: string) => (
      <button
        type="button"
        className="qvn-key qvn-console-choice"
        onClick={() => setConsole(choice)}
        style={{ ...s.key, height: 'auto', padding: '18px 12px', display: 'flex', flexDirection: 'column', gap: 6, alignItems: 'center', letterSpacing: 0 }}
      >
        <span style={{ fontSize: 20, color: t.tx }}>{name}</span>
        <span style={{ fontSize: 13, color: t.tm }}>{line}</span>
      </button>
    );
    body = (
      <>
        <p style={s.note}>Which console is the show on?</p>
        <div style={{ display: 'flex', gap: 8 }}>
          {consoleKey('ma', 'grandMA2 / MA3', 'XML files: patch, sequence, groups')}
          {consoleKey('eos', 'ETC Eos', 'one CSV file with everything')}
        </div>
        <p style={s.dim}>Apex, Ti, Gio, Ion and Element are all Eos. The file itself is checked on import, so a wrong guess here costs nothing.</p>
      </>
    );
    footer = cancelKey();
  } else if (step.step === 'pick') {
    const guide = consoleChoice === 'ma' ? MA_GUIDE : EOS_GUIDE;
    body = (
      <>
        <div className="qvn-import-guide" style={s.box}>
          <GuideLines lines={guide.lines} />
          {consoleChoice === 'ma' && (
            <button
              type="button"
              className="qvn-key"
              title="Copy the macro lines to the clipboard"
              onClick={copyMacro}
              style={{ ...s.key, flex: 'none', alignSelf: 'flex-start', height: 36, padding: '0 14px', marginTop: 8, fontSize: 13, color: copied ? t.cmdTx : t.keyTx }}
            >
              {copied ? 'COPIED' : 'COPY MACRO'}
            </button>
          )}
        </div>
        {consoleChoice === 'ma' && (
          <>
            <p style={s.note}>
              These are separate files. Import one, then run the import again for the next — a patch never touches your cues, and a sequence
              never touches your fixtures. Groups point to fixtures by Fixture ID, so import the patch first.
            </p>
            <p style={s.dim}>
              The native <span style={{ fontFamily: monoFontStack }}>.show.gz</span> backup is not readable — export XML.
            </p>
          </>
        )}
      </>
    );
    footer = (
      <>
        {cancelKey()}
        <button
          type="button"
          className="qvn-key"
          style={s.key}
          onClick={() => {
            setConsole(null);
            setError(null);
          }}
        >
          BACK
        </button>
        {mainKey('CHOOSE FILE…', () => void chooseFile())}
      </>
    );
  } else if (step.step === 'busy') {
    body = (
      <>
        <p style={s.note}>{step.label}</p>
        <div style={{ height: 6, background: t.bg0, borderRadius: 3, overflow: 'hidden' }}>
          <div className="qvn-import-progress" style={{ width: `${step.percent}%`, height: '100%', background: t.accTx, transition: 'width 120ms' }} />
        </div>
      </>
    );
    footer = cancelKey();
  } else if (step.step === 'ready' && ready) {
    const parsed = ready.parsed;
    const summary = preview?.summary;
    body = (
      <>
        <div style={s.box}>
          <span style={{ fontSize: 12, letterSpacing: '0.2em', color: t.accTx }}>{IMPORT_KIND_LABELS[parsed.kind]}</span>
          <span className="qvn-import-title" style={{ fontSize: 19 }}>
            {title}
          </span>
          <span style={{ fontSize: 12.5, color: t.tm }}>
            {ready.fileName}
            {parsed.sourceTitle.trim() === '' ? ' · no show name in the file, using the file name' : ''}
          </span>
        </div>
        {summary && (
          <ImportSummaryTiles summary={summary} hasGroups={(parsed.groups ?? []).length > 0} groupsOnly={parsed.kind === 'groups'} changed={changed} />
        )}
        {summary && <RepeatedKeysLines summary={summary} />}
        {summary && <NotInFileLines summary={summary} />}
        {blocked ? (
          <div className="qvn-import-blocked" style={s.error}>
            Groups point to fixtures by their Fixture ID, and {hasDocument ? 'this show has no fixtures yet' : 'no show is open'}. Import the MA patch
            first, then the groups.
          </div>
        ) : (
          summary && <GroupSummaryNotes summary={summary} />
        )}
        <p className="qvn-import-found" style={{ ...s.note, fontSize: 14.5 }}>
          {parsed.found}
        </p>
        {parsed.undecodable && (
          <p className="qvn-import-undecodable" style={{ ...s.dim, color: t.warnTx }}>
            {undecodableText(parsed.undecodable, parsed.kind)}
          </p>
        )}
        {parsed.kind === 'eos' && parsed.eos && (
          <ColumnMappingTable
            columns={parsed.eos.columns}
            mapping={parsed.eos.mapping}
            mangledLabels={parsed.eos.mangledLabels}
            onChange={(mapping) => setStep((cur) => (cur.step === 'ready' ? { ...cur, parsed: remapEosColumns(cur.parsed, mapping) } : cur))}
          />
        )}
        {hasDocument ? (
          <>
            <span style={{ fontSize: 12, letterSpacing: '0.18em', color: t.tm }}>HOW TO APPLY</span>
            <div style={{ display: 'flex', gap: 8 }}>
              {(
                [
                  ['merge', 'MERGE', 'new rows added — changes to yours shown side by side'],
                  ['replace', 'REPLACE', 'drop the section and take the console’s'],
                ] as const
              ).map(([m, label, line]) => (
                <button
                  key={m}
                  type="button"
                  className="qvn-key qvn-import-mode"
                  aria-pressed={mode === m}
                  onClick={() => setMode(m)}
                  style={{
                    ...s.key,
                    height: 'auto',
                    padding: '10px 12px',
                    display: 'flex',
                    flexDirection: 'column',
                    gap: 4,
                    alignItems: 'center',
                    fontSize: 14.5,
                    fontWeight: mode === m ? 600 : 'normal',
                    background: mode === m ? t.bg0 : t.bg2,
                    borderColor: mode === m ? t.tm : t.line,
                  }}
                >
                  <span>{label}</span>
                  <span style={{ fontSize: 12.5, fontWeight: 'normal', color: t.tm, letterSpacing: 0 }}>{line}</span>
                </button>
              ))}
            </div>
          </>
        ) : (
          <p style={s.dim}>No show is open — the import will create a new one.</p>
        )}
      </>
    );
    footer = (
      <>
        {cancelKey()}
        {!blocked && mainKey(mainKeyLabel(review), () => void runMain())}
      </>
    );
  } else if (step.step === 'done') {
    const sm = step.summary;
    body = (
      <>
        <p style={{ fontSize: 22, fontWeight: 300, textAlign: 'center', margin: 0 }}>IMPORT DONE</p>
        <ImportSummaryTiles summary={sm} hasGroups={sm.groups !== undefined} groupsOnly={!sm.fixtures && !sm.cues && !sm.presets} />
        <RepeatedKeysLines summary={sm} />
        <NotInFileLines summary={sm} />
        <GroupSummaryNotes summary={sm} />
        <p style={s.dim}>Cmd/Ctrl+Z undoes the whole import.</p>
      </>
    );
    footer = cancelKey('CLOSE');
  }

  return (
    <div
      className="qvn-import-backdrop"
      style={s.backdrop}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      {/* The card's shadow, on the box around it: the card clips its corners. */}
      <div className={shadowClass('sheet', { radius: 10, border: 0 })} style={{ ...s.place, width, maxWidth: '94vw' }}>
        <div className="qvn-import-card" role="dialog" aria-label={heading} style={s.card}>
          <div style={s.head}>
            <span style={s.title}>{heading}</span>
            <button type="button" className="qvn-key" title="Close" style={s.close} onClick={onClose}>
              ✕
            </button>
          </div>
          <div style={s.body}>
            {error !== null && (
              <div className="qvn-import-error" role="alert" style={s.error}>
                {/* A refusal that says how to export again shows the export's own words as the guide does. */}
                <HighlightedText text={error} hi={ENCODING_HINT_WORDS} />
              </div>
            )}
            {body}
          </div>
          <div style={s.footer}>{footer}</div>
        </div>
      </div>
    </div>
  );
}
