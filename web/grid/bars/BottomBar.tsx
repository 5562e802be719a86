import { memo } from 'react';
import { ROW_NUMBER_WIDTH } from '../layout/tileLayout';
import type { EditorChrome } from '../types';
import { SMALL_KEY_WIDTH } from './barConstants';
import { barClass, barStyle, LOW_BAR_HEIGHT } from './barStyles';
import { KeyButton } from './KeyButton';
import { sameBarProps, unread } from './sameBarProps';

export interface BottomBarProps extends EditorChrome {
  photoWidth: number;
  zoom: number;
  onZoomIn: () => void;
  onZoomOut: () => void;
  onZoomReset: () => void;
}

const spacer = (width: number) => <span style={{ width, flex: '0 0 auto' }} />;

function BottomBarView(p: BottomBarProps) {
  const w = SMALL_KEY_WIDTH;
  return (
    <div className={`qvn-bottom-bar ${barClass('bottom', LOW_BAR_HEIGHT)}`} style={barStyle('bottom')}>
      {spacer(ROW_NUMBER_WIDTH)}
      <KeyButton width={w} disabled={!p.canUndo} title="Undo (Cmd/Ctrl+Z)" onClick={p.onUndo}>
        UNDO
      </KeyButton>
      <KeyButton width={w} disabled={!p.canRedo} title="Redo (Cmd/Ctrl+Shift+Z)" onClick={p.onRedo}>
        REDO
      </KeyButton>
      {spacer(5)}
      <KeyButton width={w} title="Smaller (Cmd/Ctrl −)" onClick={p.onZoomOut}>
        A−
      </KeyButton>
      <KeyButton width={w} title="Reset zoom (Cmd/Ctrl 0)" onClick={p.onZoomReset}>
        {`${Math.round(p.zoom * 100)}%`}
      </KeyButton>
      <KeyButton width={w} title="Larger (Cmd/Ctrl +)" onClick={p.onZoomIn}>
        A+
      </KeyButton>
      {spacer(5)}
      <KeyButton width={w} title={p.theme === 'dark' ? 'Switch to light' : 'Switch to dark'} onClick={p.onToggleTheme}>
        {p.theme === 'dark' ? '☀' : '☾'}
      </KeyButton>
      <KeyButton width={w} title="Help — what every key does" onClick={p.onHelp}>
        ?
      </KeyButton>
      <span style={{ flex: '1 1 auto' }} />
      <KeyButton width={p.photoWidth} title="The name written into show files" onClick={p.onWho}>
        {p.signature.toUpperCase()}
      </KeyButton>
      <KeyButton width={p.photoWidth} title="Who changed what and when" onClick={p.onHistory}>
        HISTORY
      </KeyButton>
      <KeyButton width={p.photoWidth} title="What to fix, what to add" onClick={p.onFeedback}>
        FEEDBACK
      </KeyButton>
      <KeyButton width={p.photoWidth} title="Close the show and go back to the start screen" onClick={p.onClose}>
        HOME
      </KeyButton>
    </div>
  );
}

// Only the keys' states and handlers are drawn here; the title, stamp and tabs are the top bar's.
const unreadHere = { title: unread, dirty: unread, savedAt: unread, meta: unread, tabs: unread, tab: unread };
export const BottomBar = memo(BottomBarView, (a, b) => sameBarProps(a, b, unreadHere));
