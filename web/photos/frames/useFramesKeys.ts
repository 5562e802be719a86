// The frames panel's own keys: Escape leaves draw mode, the zoom view or the
// panel; the zoom view's + − 0; the arrows choose a slot. A field being typed
// in keeps its keys, and so do the crop step and the clear question.
import { useEffect, useRef, type Dispatch, type SetStateAction } from 'react';
import { PHOTO_SLOTS } from '../../document';
import { isTextField } from '../../frame/keys';
import type { PanZoomState } from '../intake/usePanZoom';
import type { useDrawMode } from './useDrawMode';
import type { useFramesIntake } from './useFramesIntake';

interface FramesKeyState {
  draw: ReturnType<typeof useDrawMode>;
  zoom: boolean;
  pz: PanZoomState;
  intake: ReturnType<typeof useFramesIntake>;
}

export function useFramesKeys(state: FramesKeyState, setZoom: (on: boolean) => void, setSelected: Dispatch<SetStateAction<number>>, onClose: () => void) {
  const keyState = useRef({ ...state, onClose });
  keyState.current = { ...state, onClose };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const k = keyState.current;
      if (k.intake.waiting || k.draw.clearOpen) return;
      // A field being typed in keeps its own keys.
      if (isTextField(e.target)) return;
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      if (k.draw.on) {
        if (e.key === 'Escape') k.draw.done();
        return;
      }
      if (k.zoom) {
        if (e.key === 'Escape') setZoom(false);
        else if (e.key === '+' || e.key === '=') k.pz.zoomBy(1.25);
        else if (e.key === '-') k.pz.zoomBy(0.8);
        else if (e.key === '0') k.pz.reset();
        return;
      }
      if (e.key === 'Escape') k.onClose();
      else if (e.key === 'ArrowLeft') setSelected((n) => Math.max(0, n - 1));
      else if (e.key === 'ArrowRight') setSelected((n) => Math.min(PHOTO_SLOTS - 1, n + 1));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
