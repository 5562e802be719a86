// The ways a picture comes into the frames panel: a file dropped on the window,
// the clipboard, and the file dialog. Each goes to the crop step for a slot.
import { useEffect, useRef, type RefObject } from 'react';
import { firstFreeSlot, type PhotoSlot } from '../../document';
import { failureText } from '../../frame/files/documentTexts';
import { pickImageFile, readClipboardPicture } from '../../frame/files/documentFiles';
import { registerPhotoDropTarget } from '../../frame/files/photoDrop';
import { isTextField } from '../../frame/keys';
import type { useFramesIntake } from './useFramesIntake';

type Intake = ReturnType<typeof useFramesIntake>;

export interface FramesRecordNow {
  record: { photos: PhotoSlot[] };
  selected: number;
}

export function useFramesSources(intake: Intake, live: RefObject<FramesRecordNow>, photos: readonly unknown[], selected: number) {
  // The settled target: the given slot, else the first empty one, else the selected one.
  const targetFor = (given: number | null) => {
    if (given !== null) return given;
    const free = firstFreeSlot(live.current.record.photos);
    return free >= 0 ? free : live.current.selected;
  };

  useEffect(
    () =>
      registerPhotoDropTarget((paths) => {
        const path = paths[0];
        if (!path) return;
        void intake.fromFile(path, targetFor(null));
      }),
    // Renewed whenever the photos or the selection change.
    [photos, selected],
  );

  const waitingRef = useRef(intake.waiting);
  waitingRef.current = intake.waiting;
  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      if (waitingRef.current) return;
      const items = e.clipboardData ? Array.from(e.clipboardData.items) : [];
      const item = items.find((i) => i.kind === 'file' && i.type.startsWith('image/'));
      const file = item?.getAsFile();
      if (file) {
        e.preventDefault();
        void intake.begin(file, targetFor(null));
        return;
      }
      // WebKitGTK hands a paste no picture: the shell reads the clipboard's. Text
      // pasted into a focused field stays the field's.
      const types = e.clipboardData ? Array.from(e.clipboardData.types) : [];
      if (isTextField(document.activeElement) && types.includes('text/plain')) return;
      const slot = targetFor(null);
      void readClipboardPicture()
        .then((bytes) => {
          if (bytes && !waitingRef.current) void intake.begin(bytes, slot);
        })
        .catch((err: unknown) => intake.setError(failureText(err)));
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  }, []);

  /** The file dialog, for the given slot or (null) the settled target. */
  return (given: number | null) => void intake.fromChoice(pickImageFile, targetFor(given));
}
