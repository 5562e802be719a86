import { useEffect, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { uiPrefsStore, type UiPrefsStore } from '../../frame/prefs';
import { popupStyles } from './popupStyles';

export interface PopupZoom {
  zoom: number;
  tools: ReactNode;
}

/**
 * Marks a popup open for as long as the calling view is shown and gives it the
 * shared popup zoom and its three keys. The open mark is counted in the store,
 * so every mount is paired with one unmount.
 */
export function usePopupZoom(store: UiPrefsStore = uiPrefsStore): PopupZoom {
  const zoom = useStore(store, (s) => s.popupZoom);
  useEffect(() => {
    store.getState().setPopupOpen(true);
    return () => store.getState().setPopupOpen(false);
  }, [store]);
  const tools = (
    <>
      <button type="button" className="qvn-key" style={popupStyles.toolKey} title="Smaller (Cmd/Ctrl −)" onClick={() => store.getState().popupZoomOut()}>
        A−
      </button>
      <button type="button" className="qvn-key" style={popupStyles.toolKey} title="Reset (Cmd/Ctrl 0)" onClick={() => store.getState().popupZoomReset()}>
        {Math.round(zoom * 100)}%
      </button>
      <button type="button" className="qvn-key" style={popupStyles.toolKey} title="Larger (Cmd/Ctrl +)" onClick={() => store.getState().popupZoomIn()}>
        A+
      </button>
    </>
  );
  return { zoom, tools };
}
