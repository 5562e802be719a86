// What the window shows with no document open: the word mark, the way back
// to unsaved work and recent shows, the demo, import and the help.
import { lazy, Suspense, useEffect, useState, type CSSProperties } from 'react';
import { APP_VERSION, BUILD_COMMIT, type ShowPackage } from '../document';
import { discardSnapshot, lookForSnapshots, snapshotSetAsideNotice, type AutosavePeek } from '../frame/files/autosave';
import { demoShowName, hasDemoShow, openDemoShow } from '../frame/files/demoDocument';
import { newDocument, openDocument, openDocumentViaDialog } from '../frame/files/documentCommands';
import { baseName } from '../frame/files/paths';
import { useTheme } from '../frame/prefs/theme';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { listRecentFiles, removeRecentFile } from '../frame/settings/recentFiles';
import { documentStore } from '../frame/store/documentStore';
import { styleTokens as t } from '../styles/tokens';
import { useAutoScale } from './autoScale';
import { themeKeyLook, zoomLabelLook } from './cornerKeys';
import { LogoLockup } from './LogoLockup';
import { restoreHead, restoreMissingLine, restoreSubLine, restoreUnsavedWork } from './restoreStrip';
import { LOGO_WIDTH, startScreenStyles as s } from './startScreenStyles';

export const DROP_IDLE_TEXT = 'DRAG .TESSARY / .PALLOMIR HERE';
export const DROP_ACTIVE_TEXT = 'DROP THE FILE TO OPEN';

// The help and the console import open on a click only: kept out of the first
// bundle, they cost the first paint nothing. `loadStartDialogs` fetches them ahead.
const loadHelp = () => import('./HelpDialog');
const loadImport = () => import('../import');
const HelpDialog = lazy(() => loadHelp().then((m) => ({ default: m.HelpDialog })));
const ConsoleImportDialog = lazy(() => loadImport().then((m) => ({ default: m.ConsoleImportDialog })));
export function loadStartDialogs(): Promise<unknown> {
  return Promise.all([loadHelp(), loadImport()]);
}

/** Delay in ms before each block rises in, from the moment it is shown. */
export const REVEAL_DELAYS = { head: 2300, drop: 2450, keys: 2560, demo: 2650, recent: 2740 } as const;
/** When the entrance is over: the last block's delay and its 0.42 s rise. */
export const REVEAL_END_MS = REVEAL_DELAYS.recent + 420;
type RevealBlock = keyof typeof REVEAL_DELAYS;

/** Set by the first start screen of the page's life: the reveal plays once. */
export let startRevealShown = false;
export function resetStartRevealForTests(): void {
  startRevealShown = false;
}

export function dropZoneStyle(dropActive: boolean): CSSProperties {
  return {
    ...s.drop,
    border: `1px dashed ${dropActive ? t.accTx : t.line2}`,
    background: dropActive ? t.accDim : t.bg1,
  };
}

function ZoomKeys({ inUse }: { inUse: number }) {
  const openZoom = uiPrefsStore((st) => st.openZoom);
  const setOpenZoom = uiPrefsStore((st) => st.setOpenZoom);
  const label = zoomLabelLook(openZoom);
  return (
    <>
      <button type="button" className="qvn-press" style={s.cornerKey} title="Smaller" onClick={() => setOpenZoom(inUse - 0.1)}>
        A−
      </button>
      <button
        type="button"
        className="qvn-press qvn-start-zoom"
        style={{ ...s.zoomLabel, color: label.color }}
        title={label.title}
        onClick={() => setOpenZoom(null)}
      >
        {label.text}
      </button>
      <button type="button" className="qvn-press" style={s.cornerKey} title="Larger" onClick={() => setOpenZoom(inUse + 0.1)}>
        A+
      </button>
    </>
  );
}

export function StartScreen({ dropActive }: { dropActive: boolean }) {
  const { theme, toggleTheme } = useTheme();
  const openZoom = uiPrefsStore((st) => st.openZoom);
  const autoScale = useAutoScale();
  const factor = openZoom ?? autoScale;
  const themeKey = themeKeyLook(theme);
  const [recent, setRecent] = useState<string[]>([]);
  const [peeks, setPeeks] = useState<AutosavePeek[]>([]);
  const [peeked, setPeeked] = useState(false);
  const [importOpen, setImportOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const [helpSection, setHelpSection] = useState<string | null>(null);
  const [reveal] = useState(() => {
    if (startRevealShown) return false;
    startRevealShown = true;
    return true;
  });

  useEffect(() => {
    let shown = true;
    listRecentFiles().then((list) => shown && setRecent(list));
    lookForSnapshots().then((look) => {
      if (look.setAside.length > 0) documentStore.getState().setNotice(snapshotSetAsideNotice(look.setAside[0]));
      if (!shown) return;
      setPeeks(look.peeks);
      setPeeked(true);
    });
    return () => {
      shown = false;
    };
  }, []);

  const rise = (block: RevealBlock): { className?: string; style?: CSSProperties } =>
    reveal ? { className: 'qvn-intro', style: { animationDelay: `${REVEAL_DELAYS[block]}ms` } } : {};
  const withRise = (block: RevealBlock, className: string, style: CSSProperties) => {
    const r = rise(block);
    return { className: r.className ? `${className} ${r.className}` : className, style: { ...style, ...r.style } };
  };

  const remove = (path: string) => {
    removeRecentFile(path).then(setRecent, () => undefined);
  };
  const discard = (peek: AutosavePeek) => {
    void discardSnapshot(peek).then(() => setPeeks((list) => list.filter((p) => p !== peek)));
  };
  const closeHelp = () => {
    setHelpOpen(false);
    setHelpSection(null);
  };
  // An import from here is a new show that no file holds yet: changed, so the
  // unsaved-changes question and the snapshot keep it, with nothing to undo.
  const applyImport = (pkg: ShowPackage) => {
    documentStore.getState().setDocument(pkg, null, true);
  };

  return (
    <div className="qvn-start" data-qvn-snapshot-looked={peeked} style={s.screen}>
      <div style={s.corner}>
        <ZoomKeys inUse={factor} />
        <button type="button" className="qvn-press" style={s.cornerKey} title="Help — what the app can do" onClick={() => setHelpOpen(true)}>
          ?
        </button>
        <button
          type="button"
          className="qvn-press qvn-theme-key"
          style={s.cornerKey}
          title={themeKey.title}
          onClick={toggleTheme}
        >
          {themeKey.glyph}
        </button>
      </div>
      <div className="qvn-start-column" style={{ ...s.column, zoom: factor }}>
        <div style={s.head}>
          <LogoLockup animate={reveal} width={LOGO_WIDTH} />
          <button
            type="button"
            title="About, privacy policy and support"
            onClick={() => setHelpSection('about')}
            {...withRise('head', 'qvn-press qvn-version', s.version)}
          >
            {`${APP_VERSION} · ${BUILD_COMMIT}`}
          </button>
        </div>
        {peeks.map((peek) => (
          <div key={peek.snapshotPath ?? ''} className="qvn-restore-strip" style={s.strip}>
            <div style={s.stripText}>
              <span style={s.stripHead}>{restoreHead(peek)}</span>
              <span style={s.stripSub} title={restoreSubLine(peek)}>
                {restoreSubLine(peek)}
              </span>
              {restoreMissingLine(peek) && (
                <span className="qvn-restore-missing" style={s.stripMissing}>
                  {restoreMissingLine(peek)}
                </span>
              )}
            </div>
            <button type="button" className="qvn-key" style={{ ...s.stripKey, color: t.keyTx }} onClick={() => void restoreUnsavedWork(peek)}>
              RESTORE
            </button>
            <button type="button" className="qvn-key" style={{ ...s.stripKey, color: t.cancelTx }} title="Drop the snapshot" onClick={() => discard(peek)}>
              DISCARD
            </button>
          </div>
        ))}
        <div data-active={dropActive ? 'true' : 'false'} {...withRise('drop', 'qvn-drop-zone', dropZoneStyle(dropActive))}>
          {dropActive ? DROP_ACTIVE_TEXT : DROP_IDLE_TEXT}
        </div>
        <div {...withRise('keys', 'qvn-start-row', s.row)}>
          <button type="button" className="qvn-press" style={s.rowKey} onClick={() => void openDocumentViaDialog()}>
            OPEN
          </button>
          <button type="button" className="qvn-press" style={s.rowKey} onClick={() => void newDocument()}>
            NEW SHOW
          </button>
          <button type="button" className="qvn-press" style={s.rowKey} onClick={() => setImportOpen(true)}>
            IMPORT
          </button>
        </div>
        {hasDemoShow && (
          <button type="button" title="Open the show bundled with the app" onClick={() => void openDemoShow()} {...withRise('demo', 'qvn-press qvn-demo-key', s.demo)}>
            <span>DEMO SHOW</span>
            <span style={s.demoName}>{demoShowName.toUpperCase()}</span>
          </button>
        )}
        {recent.length > 0 && (
          <div {...withRise('recent', 'qvn-recent', s.recent)}>
            <div style={s.recentTitle}>RECENT</div>
            {recent.map((path) => (
              <div key={path} className="qvn-recent-row" style={s.recentRow}>
                <button type="button" className="qvn-press qvn-recent-entry" style={s.recentEntry} title={path} onClick={() => void openDocument(path)}>
                  <span style={s.recentName}>{baseName(path)}</span>
                  <span style={s.recentPath}>{path}</span>
                </button>
                <button type="button" style={s.recentRemove} title="Remove from list" onClick={() => remove(path)}>
                  ×
                </button>
              </div>
            ))}
          </div>
        )}
      </div>
      <Suspense fallback={null}>
        {(helpOpen || helpSection !== null) && <HelpDialog section={helpSection} onClose={closeHelp} />}
        {importOpen && <ConsoleImportDialog pkg={null} onApply={applyImport} onClose={() => setImportOpen(false)} />}
      </Suspense>
    </div>
  );
}
