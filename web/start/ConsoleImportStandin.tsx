// IMPORT's popup until console import is part of the program: it says so and
// changes nothing.
import { PopupFrame, usePopupZoom } from '../grid';
import { styleTokens as t } from '../styles/tokens';
import type { ShowPackage } from '../document';

export interface ConsoleImportDialogProps {
  pkg: ShowPackage | null;
  onApply: (pkg: ShowPackage) => void;
  onClose: () => void;
}

export function ConsoleImportDialog({ onClose }: ConsoleImportDialogProps) {
  const { zoom, tools } = usePopupZoom();
  return (
    <PopupFrame title="IMPORT FROM A CONSOLE" zoom={zoom} tools={tools} onClose={onClose}>
      <p style={{ margin: 0, fontSize: 13.5, lineHeight: 1.55, color: t.tx }}>Console import is not part of this build yet: nothing was read or changed.</p>
    </PopupFrame>
  );
}
