// The colour that tells a fixture, preset, cue or show photo apart, and slot labels.
import { SHEET_PHOTO_SLOTS } from '../document';
import { styleTokens as t } from '../styles/tokens';

export type PhotoTone = 'fixture' | 'preset' | 'cue' | 'show';

export const PHOTO_TONE_COLORS: Record<PhotoTone, string> = {
  fixture: t.editTx,
  preset: t.presetTx,
  cue: t.cueTx,
  show: t.accTx,
};

/** The tone colour mixed with transparent: a translucent form that follows the theme. */
export function toneColor(tone: PhotoTone, percent = 100): string {
  const c = PHOTO_TONE_COLORS[tone] ?? PHOTO_TONE_COLORS.fixture;
  return percent >= 100 ? c : `color-mix(in srgb, ${c} ${percent}%, transparent)`;
}

export function entityTone(word: string): PhotoTone {
  const w = String(word ?? '').toUpperCase();
  if (w.startsWith('PRESET')) return 'preset';
  if (w.startsWith('CUE')) return 'cue';
  if (w.startsWith('SHOW')) return 'show';
  return 'fixture';
}

export function isSheetSlot(slot: number): boolean {
  return slot < SHEET_PHOTO_SLOTS;
}

export function slotLabel(slot: number): string {
  return `${isSheetSlot(slot) ? 'sheet' : 'spare'} ${slot + 1}`;
}
