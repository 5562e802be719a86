// SHOW INFO: the show record as one playbill-like sheet, edited in place.
import { useShallow } from 'zustand/react/shallow';
import { readPhotoSlots, readMarkSlots, type ShowPackage } from '../../document';
import type { PackageEdit } from '../../frame/store/documentStore';
import { uiPrefsStore } from '../../frame/prefs/uiPrefsStore';
import { BottomBar, makeBarShadowsAhead, TopBar, type EditorChrome } from '../../grid';
import { FramesPanel, PhotoMarksOverlay, photoThumbUrl, type FramesChange } from '../../photos';
import { shadowClass } from '../../styles/shadows';
import { PHOTO_COLUMN_WIDTH, TILE_GAP, TILE_MARGIN, TILE_PADDING, metaTextStyle, styleTokens as t } from '../../styles/tokens';
import { useState, type CSSProperties } from 'react';
import { InlineField } from './InlineField';
import { SHOW_CREDITS, SHOW_FACTS, recordFacts, setShowField, showText, type ShowTextField } from './showFacts';
import { barTracks } from '../columns/fixtureColumns';
import { TabShell } from '../tabs/TabShell';

export interface ShowTabProps {
  pkg: ShowPackage;
  updatePackage: (edit: PackageEdit) => void;
  chrome: EditorChrome;
}

const brightTile: CSSProperties = { background: t.tileCell, border: `1px solid ${t.tileHair}`, borderRadius: 5 };
const dimTile: CSSProperties = { background: t.bg1, border: `1px solid ${t.line}`, borderRadius: 5 };
const tileShadow = () => shadowClass('faint', { radius: 5 });

/** The shadow pictures the tab draws, its bars' among them: made ahead, its first drawing makes none. */
export function makeShowTabShadowsAhead(): void {
  makeBarShadowsAhead();
  tileShadow();
}

const smallLabel: CSSProperties = { ...metaTextStyle, fontSize: 9, letterSpacing: '0.16em', color: t.tl, textTransform: 'uppercase' };
const roleLabel: CSSProperties = {
  fontSize: 11,
  fontWeight: 300,
  letterSpacing: '0.16em',
  lineHeight: 1.05,
  color: t.tm,
  textTransform: 'uppercase',
  textShadow: '0 1px 3px var(--text-glow)',
  textAlign: 'center',
};

export function ShowFact({ label, value }: { label: string; value: string }) {
  return (
    <div className="qvn-show-fact" style={{ display: 'flex', alignItems: 'baseline', gap: 6, minWidth: 0 }}>
      <span style={{ ...smallLabel, flexShrink: 0 }}>{label}</span>
      <span style={{ ...metaTextStyle, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', minWidth: 0 }}>{value}</span>
    </div>
  );
}

function Poster({ pkg, onOpen }: { pkg: ShowPackage; onOpen: () => void }) {
  const photo = readPhotoSlots(pkg.show)[0];
  const marks = readMarkSlots(pkg.show)[0];
  const url = photoThumbUrl(photo);
  return (
    <div
      className="qvn-show-poster"
      title="Click — edit posters"
      onClick={onOpen}
      style={{ position: 'relative', width: '100%', aspectRatio: '32 / 9', borderRadius: 5, overflow: 'hidden', cursor: 'pointer', background: t.bg0 }}
    >
      {url ? (
        <>
          <img src={url} alt="" draggable={false} style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover' }} />
          <PhotoMarksOverlay marks={marks} />
        </>
      ) : (
        <div style={{ position: 'absolute', inset: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', fontSize: 11, letterSpacing: '0.16em', color: t.tl }}>
          + ADD POSTER
        </div>
      )}
    </div>
  );
}

export function ShowTab({ pkg, updatePackage, chrome }: ShowTabProps) {
  const zoom = uiPrefsStore(useShallow((s) => ({ z: s.tableZoom, zoomIn: s.zoomIn, zoomOut: s.zoomOut, resetZoom: s.resetZoom })));
  const [panelOpen, setPanelOpen] = useState(false);
  const show = pkg.show;
  const field = (name: ShowTextField) => ({
    value: showText(show, name),
    onCommit: (text: string) => updatePackage(setShowField(name, text)),
  });
  const title = showText(show, 'title');

  return (
    <>
      <TabShell
        className="qvn-show-tab"
        zoom={zoom.z}
        top={<TopBar {...chrome} photoWidth={PHOTO_COLUMN_WIDTH} tracks={barTracks} />}
        bottom={<BottomBar {...chrome} photoWidth={PHOTO_COLUMN_WIDTH} zoom={zoom.z} onZoomIn={zoom.zoomIn} onZoomOut={zoom.zoomOut} onZoomReset={zoom.resetZoom} />}
      >
        <div style={{ display: 'flex', justifyContent: 'center', marginTop: TILE_MARGIN, marginBottom: 12 }}>
          <div
            className="qvn-show-sheet"
            style={{ width: 'min(100%, 720px)', background: t.tileBg, borderRadius: 7, padding: TILE_PADDING, display: 'flex', flexDirection: 'column', gap: TILE_GAP, boxSizing: 'border-box' }}
          >
            <div className={tileShadow()} style={{ ...brightTile, padding: '10px 10px 12px', display: 'flex', flexDirection: 'column', gap: 10 }}>
              <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center' }}>
                <InlineField {...field('theater')} variant="theatre" placeholder="THEATER" className="qvn-show-theater" />
                <InlineField {...field('title')} variant="title" fit placeholder="SHOW TITLE" className="qvn-show-title" />
              </div>
              <Poster pkg={pkg} onOpen={() => setPanelOpen(true)} />
              <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', rowGap: 10, columnGap: 4 }}>
                {SHOW_CREDITS.map((c) => (
                  <div key={c.field} style={{ display: 'flex', flexDirection: 'column', gap: 2, minWidth: 0 }}>
                    <span style={roleLabel}>{c.label}</span>
                    <InlineField {...field(c.field)} variant="credit" placeholder="NAME SURNAME" className={`qvn-show-${c.field}`} />
                  </div>
                ))}
              </div>
            </div>
            <div className={tileShadow()} style={{ ...dimTile, padding: '6px 8px 5px', display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', rowGap: 4, columnGap: 12 }}>
              {SHOW_FACTS.map((f) => (
                <div key={f.field} style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', minWidth: 0 }}>
                  <span style={smallLabel}>{f.label}</span>
                  <InlineField {...field(f.field)} variant="foot" placeholder={f.hint} className={`qvn-show-${f.field}`} />
                </div>
              ))}
            </div>
            <div className={tileShadow()} style={{ ...dimTile, padding: '9px 10px 8px' }}>
              <InlineField {...field('notes')} variant="notes" multiline placeholder="ANYTHING THE NEXT PERSON SHOULD KNOW…" className="qvn-show-notes" />
            </div>
            <div className={tileShadow()} style={{ ...dimTile, padding: '6px 8px 5px', display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', rowGap: 1, columnGap: 14 }}>
              {recordFacts(pkg.meta, chrome).map((f) => (
                <ShowFact key={f.label} label={f.label} value={f.value} />
              ))}
            </div>
          </div>
        </div>
      </TabShell>
      {panelOpen && (
        <FramesPanel
          photos={show.photos}
          marks={show.photoMarks}
          caption={title !== '' ? title : 'POSTERS'}
          tone="show"
          onChange={(c: FramesChange) => updatePackage((p) => ({ ...p, show: { ...p.show, photos: c.photos, photoMarks: c.photoMarks } }))}
          onClose={() => setPanelOpen(false)}
        />
      )}
    </>
  );
}
