import { Component, type ErrorInfo, type ReactNode } from 'react';
import { writeAutosave } from '../frame/files/autosave';
import { documentStore } from '../frame/store/documentStore';
import { errorScreenStyles as s } from './errorScreenStyles';

export const CRASH_HEADING = 'SOMETHING BROKE';
export const CRASH_NOTE =
  'The interface hit an error and stopped. Unsaved changes are lost — restart the app. If it keeps happening, copy the text below and send it with FEEDBACK.';
/** Shown instead when the crash put a changed document aside first. */
export const CRASH_NOTE_PUT_ASIDE =
  'The interface hit an error and stopped. Unsaved changes were put aside — restart the app and the start screen will offer to restore them. If it keeps happening, copy the text below and send it with FEEDBACK.';
export const COPY_DETAILS_LABEL = 'COPY THE DETAILS';

/** Message, own stack trace and the chain of views, the empty ones left out, a blank line between. */
export function crashDetailsText(error: unknown, stack: string): string {
  const e = error as { message?: unknown; stack?: unknown } | null;
  const message = e && typeof e.message === 'string' ? e.message : String(error);
  const trace = e && typeof e.stack === 'string' ? e.stack : '';
  return [message, trace, stack].filter((part) => part.trim() !== '').join('\n\n');
}

/**
 * Puts a changed document aside before the crash screen takes over, so the
 * start screen of the next run offers it back. True when a snapshot was started.
 */
export function putAsideOnCrash(): boolean {
  const { pkg, dirty, filePath } = documentStore.getState();
  if (!pkg || !dirty) return false;
  void writeAutosave(pkg, filePath);
  return true;
}

interface Props {
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
  stack: string;
  putAside: boolean;
}

/** Replaces everything with the crash screen once drawing any view inside it fails; there is no way back. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, failed: false, stack: '', putAside: false };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    // The store outlives the views: it still holds what the user was working on.
    const putAside = putAsideOnCrash();
    const chain = (info.componentStack ?? '').trim();
    console.error('UI crashed', error, chain);
    this.setState({ stack: chain, putAside });
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return <CrashScreen details={crashDetailsText(this.state.error, this.state.stack)} putAside={this.state.putAside} />;
  }
}

function copyToClipboard(text: string): void {
  try {
    void navigator.clipboard?.writeText(text).catch(() => undefined);
  } catch {
    // no clipboard in this web view
  }
}

export function CrashScreen({ details, putAside }: { details: string; putAside: boolean }) {
  return (
    <div className="qvn-crash" style={s.page}>
      <div style={s.card}>
        <h1 style={s.heading}>{CRASH_HEADING}</h1>
        <p className="qvn-crash-note" style={s.note}>
          {putAside ? CRASH_NOTE_PUT_ASIDE : CRASH_NOTE}
        </p>
        <pre className="qvn-crash-details" style={s.details}>
          {details}
        </pre>
        <button type="button" className="qvn-key qvn-press" style={s.key} onClick={() => copyToClipboard(details)}>
          {COPY_DETAILS_LABEL}
        </button>
      </div>
    </div>
  );
}
