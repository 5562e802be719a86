// What each step of the console import shows: its body, its footer keys, the card's width and heading.
import type { ReactNode } from 'react';
import { monoFontStack, primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { buildEosExportGuide, remapEosColumns, undecodableText, type ExportGuide } from '../readers';
import { ColumnMappingTable } from './ColumnMappingTable';
import { GuideLines } from './GuideLines';
import { GroupSummaryNotes, ImportSummaryTiles, NotInFileLines, RepeatedKeysLines } from './ImportSummaryParts';
import { importDialogStyles as s } from './importDialogStyles';
import { IMPORT_KIND_LABELS, mainKeyLabel, type ConsoleChoice } from './importModel';
import { MA_GUIDE, type ConsoleImportFlow } from './useConsoleImport';

const EOS_GUIDE: ExportGuide = buildEosExportGuide();

export interface ImportStepParts {
  width: number;
  heading: string;
  body: ReactNode;
  footer: ReactNode;
}

export function importStepParts(flow: ConsoleImportFlow, onClose: () => void): ImportStepParts {
  const { step, setStep, consoleChoice, setConsole, mode, setMode, setError, copied, hasDocument, ready, title, blocked, preview, changed, review, chooseFile, runMain, copyMacro } = flow;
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

  return { width, heading, body, footer };
}
