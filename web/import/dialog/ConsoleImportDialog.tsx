// Brings a console export into the record: which console, its export guide,
// the file, what it would do, then MERGE or REPLACE (or a review of the
// changes). It never writes to the document store: its host does.
import { shadowClass } from '../../styles/shadows';
import { ENCODING_HINT_WORDS } from '../readers';
import { HighlightedText } from './HighlightedText';
import { importDialogStyles as s } from './importDialogStyles';
import { importStepParts } from './importSteps';
import { useConsoleImport, type ConsoleImportHost } from './useConsoleImport';

export { SECTION_TONES } from './importDialogStyles';
export { ImportSummaryTiles, RepeatedKeysLines, NotInFileLines, GroupSummaryNotes } from './ImportSummaryParts';
export { LOCKED_NOTHING_IMPORTED } from './useConsoleImport';

export type ConsoleImportDialogProps = ConsoleImportHost;

export function ConsoleImportDialog(props: ConsoleImportDialogProps) {
  const { onClose } = props;
  const flow = useConsoleImport(props);
  const { error } = flow;
  const { width, heading, body, footer } = importStepParts(flow, onClose);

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
