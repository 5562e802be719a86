// Stand-in SHOW INFO tab until the show information tab lands: the two bars, the
// title field and the credits as text, so the tabs switch from here.
import { useShallow } from 'zustand/react/shallow';
import { BottomBar, TopBar, type EditorChrome } from '../grid';
import type { ShowPackage } from '../document';
import type { PackageEdit } from '../frame/store/documentStore';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { PHOTO_COLUMN_WIDTH, styleTokens as t } from '../styles/tokens';
import { barTracks } from './fixtureColumns';
import { rowText } from './rowText';

const SHOW_FIELDS: { label: string; field: string }[] = [
  { label: 'THEATRE', field: 'theater' },
  { label: 'STAGE', field: 'stage' },
  { label: 'DIRECTOR', field: 'director' },
  { label: 'SCENOGRAPHER', field: 'scenographer' },
  { label: 'LIGHTING DESIGNER', field: 'light_designer' },
  { label: 'OPERATOR', field: 'operator' },
  { label: 'HEAD OF ELECTRICS', field: 'head_of_electrics' },
  { label: 'STAGE MANAGER', field: 'stage_manager' },
  { label: 'PREMIERE', field: 'premiere_date' },
  { label: 'DURATION', field: 'duration' },
];

/** The edit that sets the show's title. */
export const setShowTitle = (title: string): PackageEdit => (pkg) =>
  pkg.show.title === title ? pkg : { ...pkg, show: { ...pkg.show, title } };

const cell = { padding: '4px 8px', borderBottom: `1px solid ${t.line}`, textAlign: 'left' as const, fontWeight: 400 };

export function ShowTab({ pkg, updatePackage, chrome }: { pkg: ShowPackage; updatePackage: (edit: PackageEdit) => void; chrome: EditorChrome }) {
  const zoom = uiPrefsStore(useShallow((s) => ({ z: s.tableZoom, zoomIn: s.zoomIn, zoomOut: s.zoomOut, resetZoom: s.resetZoom })));
  const show = pkg.show ?? {};
  return (
    <div className="qvn-show-tab" style={{ zoom: zoom.z, flex: '1 1 0', minHeight: 0, overflow: 'auto', display: 'flex', flexDirection: 'column' }}>
      <div style={{ position: 'sticky', top: 0, zIndex: 2 }}>
        <TopBar {...chrome} photoWidth={PHOTO_COLUMN_WIDTH} tracks={barTracks} />
      </div>
      <div style={{ flex: '1 0 auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 8, maxWidth: 720 }}>
        <label style={{ display: 'flex', flexDirection: 'column', gap: 4, color: t.tm, fontSize: 12, letterSpacing: '0.1em' }}>
          TITLE
          <input
            className="qvn-show-title"
            value={rowText(show, 'title')}
            onChange={(e) => updatePackage(setShowTitle(e.target.value))}
            style={{ fontSize: 20, padding: '6px 8px', background: t.bg0, color: t.tx, border: `1px solid ${t.line2}`, borderRadius: t.r }}
          />
        </label>
        <table style={{ borderCollapse: 'collapse' }}>
          <tbody>
            {SHOW_FIELDS.map(({ label, field }) => (
              <tr key={field}>
                <th style={{ ...cell, color: t.tm, width: 200 }}>{label}</th>
                <td style={cell}>{rowText(show, field) || '—'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div style={{ position: 'sticky', bottom: 0, zIndex: 2 }}>
        <BottomBar {...chrome} photoWidth={PHOTO_COLUMN_WIDTH} zoom={zoom.z} onZoomIn={zoom.zoomIn} onZoomOut={zoom.zoomOut} onZoomReset={zoom.resetZoom} />
      </div>
    </div>
  );
}
