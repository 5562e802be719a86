// EXPORT: which sections, photos or not, the paper, and whether the next
// revision is released first. It touches no file and no store: an action
// runs release → remember → action → close, all at once.
import { useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { hasUnreleasedChanges, type SectionKey, type ShowPackage } from '../document';
import { styleTokens as t } from '../styles/tokens';
import { loadExportPrefs, saveExportPrefs } from './exportPrefs';
import { dropPhotoReads, startPhotoReads } from './photoReads';
import { sheetSections, type ExportAim, type ExportOptions, type Orientation, type PageSize } from './options';
import { PopupFrame, revisionLabel, UPDATE_WORD } from '../grid';

export interface ExportDialogProps {
  pkg: ShowPackage;
  aim: ExportAim;
  onIssue: () => void;
  onHtml: (options: ExportOptions) => void;
  onPrint: (options: ExportOptions) => void;
  onClose: () => void;
}

const ACCENTS: Record<SectionKey, { bg: string; border: string; tx: string }> = {
  cues: { bg: t.cueBg, border: t.cueBorder, tx: t.cueTx },
  presets: { bg: t.presetBg, border: t.presetBorder, tx: t.presetTx },
  groups: { bg: t.groupBg, border: t.groupBorder, tx: t.groupTx },
  fixtures: { bg: t.editBg, border: t.editBorder, tx: t.editTx },
};

const labelStyle: CSSProperties = { fontSize: 11, letterSpacing: '0.22em', color: t.tm, marginTop: 6, textTransform: 'uppercase' };
const rowStyle: CSSProperties = { display: 'flex', gap: 6 };
const noteStyle: CSSProperties = { fontSize: 12.5, color: t.tm, lineHeight: 1.5, margin: 0 };

function keyStyle(on: boolean): CSSProperties {
  return {
    flex: '1 1 0',
    minHeight: 44,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 8,
    padding: '4px 10px',
    fontSize: 13,
    letterSpacing: '0.1em',
    border: `1px solid ${on ? t.tm : t.line}`,
    borderRadius: t.rBtn,
    background: on ? t.bg0 : t.bg2,
    color: on ? t.tx : t.tm,
    fontFamily: 'inherit',
    cursor: 'pointer',
  };
}

function Key({ on, onPress, children, title, style }: { on: boolean; onPress: () => void; children: ReactNode; title?: string; style?: CSSProperties }) {
  return (
    <button type="button" className="qvn-key" aria-pressed={on} title={title} onClick={onPress} style={{ ...keyStyle(on), ...style }}>
      {children}
    </button>
  );
}

/** The text of the release key: the number the sheet will carry. */
export function releaseKeyText(pkg: ShowPackage): string {
  const revision = Number(pkg.meta?.revision) || 0;
  return pkg.meta && hasUnreleasedChanges(pkg.meta, pkg.history)
    ? `${revisionLabel(revision + 1)} BEFORE EXPORT`
    : `LOCK ${revisionLabel(revision)} BEFORE EXPORT`;
}

export function ExportDialog({ pkg, aim, onIssue, onHtml, onPrint, onClose }: ExportDialogProps) {
  const [start] = useState(loadExportPrefs);
  const [sections, setSections] = useState(start.sections);
  const [photos, setPhotos] = useState(start.photos);
  const [pageSize, setPageSize] = useState<PageSize>(start.pageSize);
  const [orientation, setOrientation] = useState<Orientation>(start.orientation);
  const [issue, setIssue] = useState(false);

  // The photos are read while the user chooses; an action hands the reads on before it closes the dialog.
  useEffect(() => {
    if (!start.photos) return;
    startPhotoReads(pkg);
    return dropPhotoReads;
    // Only the package the dialog opened on: its photos do not change while it is open.
  }, []);

  const canIssue = pkg.meta?.locked !== true;
  const counts: Record<SectionKey, number> = {
    cues: pkg.cues?.length ?? 0,
    presets: pkg.presets?.length ?? 0,
    groups: pkg.groups?.length ?? 0,
    fixtures: pkg.fixtures?.length ?? 0,
  };
  const available = (k: SectionKey) => k !== 'groups' || counts.groups > 0;
  const nothingChosen = !sheetSections.some((s) => sections[s.key] && available(s.key));

  const run = (action: (o: ExportOptions) => void) => {
    if (nothingChosen) return;
    if (issue && canIssue) onIssue();
    const options: ExportOptions = { sections: { ...sections }, photos, pageSize, orientation };
    saveExportPrefs(options);
    action(options);
    onClose();
  };

  const footKey = (label: string, onPress: () => void, opts: { title?: string; disabled?: boolean; aimed?: boolean; color?: string }) => (
    <button
      type="button"
      className="qvn-key"
      title={opts.title}
      disabled={opts.disabled}
      onClick={onPress}
      style={{
        flex: '1 1 0',
        height: 46,
        background: t.bg0,
        border: `1px solid ${opts.aimed ? t.tm : t.line}`,
        borderRadius: t.rBtn,
        fontSize: 14,
        letterSpacing: '0.12em',
        fontFamily: 'inherit',
        color: opts.disabled ? t.tl : (opts.color ?? t.tx),
        cursor: opts.disabled ? 'default' : 'pointer',
      }}
    >
      {label}
    </button>
  );

  const footer = (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 9 }}>
      {/* The footer bar's own padding is the 12 px above the keys. */}
      <div style={rowStyle}>
        {footKey('CANCEL', onClose, { color: t.cancelTx })}
        {footKey('EXPORT HTML', () => run(onHtml), { title: 'Save a standalone .html', disabled: nothingChosen, aimed: aim === 'html' })}
        {footKey('PRINT', () => run(onPrint), {
          title: 'Open the sheet and the system print dialog — Save as PDF is in there',
          disabled: nothingChosen,
          aimed: aim === 'print',
        })}
      </div>
      <p style={noteStyle}>
        PDF lives inside the print dialog — pick “Save as PDF” there; Linux — Print to File. The sheet is set to {pageSize} {orientation} before the
        dialog opens, so the paper is already right.
      </p>
    </div>
  );

  return (
    <PopupFrame title="EXPORT" onClose={onClose} footer={footer}>
      {/* The body's padding stands above the first label. */}
      <div style={{ ...labelStyle, marginTop: 0 }}>WHAT GOES ON PAPER</div>
      <div style={rowStyle}>
        {sheetSections.map(({ key, label }) => {
          const can = available(key);
          const on = can && sections[key];
          const accent = ACCENTS[key];
          return (
            <button
              key={key}
              type="button"
              className="qvn-key"
              aria-pressed={on}
              disabled={!can}
              title={can ? `${label}: ${counts[key]}` : 'No groups in this show — nothing to print'}
              onClick={() => setSections((s) => ({ ...s, [key]: !s[key] }))}
              style={{
                ...keyStyle(on),
                ...(on ? { background: accent.bg, border: `1px solid ${accent.border}`, color: accent.tx } : { color: can ? t.tm : t.tl }),
                cursor: can ? 'pointer' : 'default',
              }}
            >
              <span>{label}</span>
              <span style={{ fontSize: 12, letterSpacing: 0, color: on ? accent.tx : t.tl }}>{counts[key]}</span>
            </button>
          );
        })}
      </div>
      <p style={noteStyle}>The cover is always printed — it carries the credits and the issue number.</p>
      <div style={labelStyle}>PHOTOS</div>
      <div style={rowStyle}>
        <Key on={photos} onPress={() => setPhotos(true)}>
          WITH PHOTOS
        </Key>
        <Key on={!photos} onPress={() => setPhotos(false)}>
          TEXT ONLY
        </Key>
      </div>
      <p style={noteStyle}>
        Photos are embedded into the file itself, so a text-only passport is many times lighter to send — and shorter on paper.
      </p>
      <div style={labelStyle}>SHEET</div>
      <div style={rowStyle}>
        <Key on={pageSize === 'A4'} onPress={() => setPageSize('A4')}>
          A4
        </Key>
        <Key on={pageSize === 'Letter'} onPress={() => setPageSize('Letter')}>
          LETTER
        </Key>
        <Key on={orientation === 'landscape'} onPress={() => setOrientation('landscape')}>
          LANDSCAPE
        </Key>
        <Key on={orientation === 'portrait'} onPress={() => setOrientation('portrait')}>
          PORTRAIT
        </Key>
      </div>
      <div style={labelStyle}>{UPDATE_WORD}</div>
      {canIssue ? (
        <>
          <div style={rowStyle}>
            <Key on={issue} onPress={() => setIssue((v) => !v)}>
              {releaseKeyText(pkg)}
            </Key>
          </div>
          <p style={noteStyle}>
            Right now the sheet is stamped DRAFT. Issuing numbers this state and locks the document: any later edit asks first — unlock, or continue in a
            copy.
          </p>
        </>
      ) : (
        <p style={noteStyle}>{revisionLabel(Number(pkg.meta?.revision) || 0)} is already released — the sheet carries its number and date.</p>
      )}
    </PopupFrame>
  );
}
