// The console import's steps as state: which console, the file read and
// parsed, what MERGE or REPLACE would do, and the apply or the review.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { ShowPackage } from '../../document';
import { baseName } from '../../frame/files';
import { pickConsoleExportFile, readConsoleExportFile } from '../consoleFile';
import { applyImport } from '../merge';
import { buildMaExportGuide, type ExportGuide } from '../readers';
import type { MergeSource } from '../review/mergeSource';
import {
  changedCounts,
  COPY_FEEDBACK_MS,
  groupsBlocked,
  importTitle,
  newEmptyDocument,
  reviewCount,
  reviewIncoming,
  waitTwoFrames,
  type ConsoleChoice,
  type ImportMode,
  type ImportStep,
} from './importModel';

export const MA_GUIDE: ExportGuide = buildMaExportGuide();

export const LOCKED_NOTHING_IMPORTED = 'Nothing was imported — the show stays locked.';

export interface ConsoleImportHost {
  pkg: ShowPackage | null;
  /** Answers whether the import was written: `false` when a locked show kept it out (a host that always writes may answer nothing). */
  onApply: (pkg: ShowPackage) => boolean | void | Promise<boolean | void>;
  onReview?: (source: MergeSource) => void;
  onClose: () => void;
}

function writeClipboard(text: string): Promise<void> {
  if (typeof navigator === 'undefined' || !navigator.clipboard) return Promise.reject(new Error('no clipboard'));
  return navigator.clipboard.writeText(text);
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useConsoleImport({ pkg, onApply, onReview, onClose }: ConsoleImportHost) {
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

  return {
    step,
    setStep,
    consoleChoice,
    setConsole,
    mode,
    setMode,
    error,
    setError,
    copied,
    hasDocument,
    ready,
    title,
    blocked,
    preview,
    changed,
    review,
    chooseFile,
    runMain,
    copyMacro,
  };
}

export type ConsoleImportFlow = ReturnType<typeof useConsoleImport>;
