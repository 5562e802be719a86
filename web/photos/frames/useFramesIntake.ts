// Taking a picture in: a file from the dialog or a drop, or a paste, checked,
// decoded, held in the crop step, then cut and stored. The intake begun last wins.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { PhotoRef } from '../../document';
import { failureText } from '../../frame/files/documentTexts';
import { readFileStretch } from '../../frame/files/documentFiles';
import { decodePicture, encodeCroppedPicture, releasePicture, type CropRect, type DecodedPicture, type PictureInput } from '../intake/pictureIntake';
import { checkPicture, pictureFile } from '../intake/pictureSource';

export interface WaitingPicture {
  picture: DecodedPicture;
  slot: number;
}

type Bytes = ArrayBuffer | Uint8Array | Blob;

export function useFramesIntake(store: (slot: number, photo: PhotoRef) => void) {
  const [waiting, setWaiting] = useState<WaitingPicture | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setErrorText] = useState<{ text: string; id: number } | null>(null);
  const errors = useRef(0);
  // Each refusal is a line of its own, so the same refusal twice is told twice.
  const setError = useCallback((text: string | null) => setErrorText(text === null ? null : { text, id: ++errors.current }), []);
  const seq = useRef(0);
  const held = useRef<WaitingPicture | null>(null);
  const applying = useRef(false);
  const storeRef = useRef(store);
  storeRef.current = store;

  const hold = (next: WaitingPicture | null) => {
    const old = held.current;
    if (old && old !== next) releasePicture(old.picture);
    held.current = next;
    setWaiting(next);
  };

  // Leaving with a picture in the crop step gives its memory back; a late decode is dropped.
  useEffect(
    () => () => {
      seq.current++;
      releasePicture(held.current?.picture);
      held.current = null;
    },
    [],
  );

  /** Runs one intake: the picture is checked and decoded for the slot settled when it began. */
  const run = useCallback(async (get: (wanted: () => boolean) => Promise<PictureInput>, slot: number) => {
    const mine = ++seq.current;
    const wanted = () => mine === seq.current;
    setError(null);
    setBusy(true);
    let picture: DecodedPicture;
    try {
      picture = await decodePicture(await get(wanted));
    } catch (e) {
      if (wanted()) {
        setError(failureText(e));
        setBusy(false);
      }
      return;
    }
    if (!wanted()) {
      releasePicture(picture);
      return;
    }
    hold({ picture, slot });
    setBusy(false);
  }, [setError]);

  /** Bytes in hand (a paste). */
  const begin = useCallback((bytes: Bytes, slot: number) => run(() => checkPicture(bytes), slot), [run]);

  /** A file: refused by name, size or header before it is read on, and read piece by piece into the decoder. */
  const fromFile = useCallback((path: string, slot: number) => run(async (wanted) => pictureFile(path, readFileStretch, wanted), slot), [run]);

  /** A file chosen in a dialog; closing the dialog without a choice changes nothing. */
  const fromChoice = useCallback(
    async (choose: () => Promise<string | null>, slot: number) => {
      let path: string | null;
      try {
        path = await choose();
      } catch (e) {
        setError(failureText(e));
        return;
      }
      if (path) await fromFile(path, slot);
    },
    [fromFile, setError],
  );

  const apply = useCallback(async (rect: CropRect) => {
    const w = held.current;
    if (!w || applying.current) return;
    applying.current = true;
    setBusy(true);
    try {
      const photo = await encodeCroppedPicture(w.picture, rect);
      storeRef.current(w.slot, photo);
    } catch (e) {
      setError(failureText(e));
    } finally {
      applying.current = false;
      if (held.current === w) hold(null);
      setBusy(false);
    }
  }, [setError]);

  const cancel = useCallback(() => hold(null), []);

  return { waiting, busy, error: error?.text ?? null, errorId: error?.id ?? 0, setError, begin, fromFile, fromChoice, apply, cancel };
}
