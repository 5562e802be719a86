// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import type { PhotoRef } from '../document';
import { photoBase64, photoFullUrl, photoThumbUrl } from './photoUrls';
import { entityTone, slotLabel } from './photoTones';
import { PhotoMarksOverlay } from './PhotoMarksOverlay';
import { SparePhotosBadge, SpareSlotOverlay } from './photoLabels';

afterEach(cleanup);

let n = 0;
URL.createObjectURL = vi.fn(() => `blob:test/${++n}`);

const bytes = () => new Blob([new Uint8Array([1, 2, 3])], { type: 'image/jpeg' });
const photo = (p: Partial<PhotoRef>): PhotoRef => ({ base64: '', mime: 'image/png', ext: 'png', ...p });

describe('photo addresses', () => {
  it('a package photo shows one object address in small and large views', () => {
    const p = photo({ blob: bytes() });
    const small = photoThumbUrl(p);
    expect(small).toMatch(/^blob:/);
    expect(photoFullUrl(p)).toBe(small);
    expect(photoThumbUrl(p)).toBe(small);
    // Another record holding the same byte object shares the address.
    expect(photoFullUrl(photo({ blob: p.blob }))).toBe(small);
    expect(photoFullUrl(photo({ blob: bytes() }))).not.toBe(small);
  });

  it.each([
    ['base64 and thumb', { base64: 'QUJD', mime: 'image/png', thumb: 'VEg=' }, 'data:image/jpeg;base64,VEg=', 'data:image/png;base64,QUJD'],
    ['only preview', { preview: 'UFI=' }, 'data:image/jpeg;base64,UFI=', 'data:image/jpeg;base64,UFI='],
    ['only thumb', { thumb: 'VEg=' }, 'data:image/jpeg;base64,VEg=', 'data:image/jpeg;base64,VEg='],
    ['preview before base64 in small views', { base64: 'QUJD', preview: 'UFI=' }, 'data:image/jpeg;base64,UFI=', 'data:image/png;base64,QUJD'],
    ['nothing usable', { thumb: '', preview: '', blob: 'not bytes' as unknown as Blob }, null, null],
  ])('%s', (_n, fields, small, full) => {
    const p = photo(fields as Partial<PhotoRef>);
    expect(photoThumbUrl(p)).toBe(small);
    expect(photoFullUrl(p)).toBe(full);
  });

  it('bytes come before base64 in the large view, and base64 needs no read', async () => {
    const p = photo({ blob: bytes(), base64: 'QUJD' });
    expect(photoFullUrl(p)).toMatch(/^blob:/);
    expect(await photoBase64(p)).toBe('QUJD');
  });

  it('photoBase64 reads bytes, and gives "" without a source', async () => {
    expect(await photoBase64(photo({ blob: new Blob([new Uint8Array([65, 66, 67])]) }))).toBe('QUJD');
    expect(await photoBase64(photo({ thumb: 'VEg=' }))).toBe('');
    expect(await photoBase64(null)).toBe('');
    expect(photoThumbUrl(null)).toBeNull();
  });
});

describe('tones and labels', () => {
  it.each([
    ['FIXTURE', 'fixture'],
    ['GROUP', 'fixture'],
    ['', 'fixture'],
    ['preset', 'preset'],
    ['Presets', 'preset'],
    ['CUE', 'cue'],
    ['show', 'show'],
  ])('%s → %s', (word, tone) => {
    expect(entityTone(word)).toBe(tone);
  });

  it.each([
    [0, 'sheet 1'],
    [2, 'sheet 3'],
    [3, 'spare 4'],
    [5, 'spare 6'],
  ])('slot %d reads %s', (slot, text) => {
    expect(slotLabel(slot)).toBe(text);
  });
});

describe('photo cell pieces', () => {
  const p = photo({ thumb: 'VEg=' });
  it('the badge counts spare photos only', () => {
    const view = render(<SparePhotosBadge photos={[p, null, null, p, null, p]} tone="cue" />);
    expect(view.container.textContent).toBe('+2 spare');
    view.rerender(<SparePhotosBadge photos={[p, p, p, null, null, null]} tone="cue" />);
    expect(view.container.innerHTML).toBe('');
  });

  it('the spare glow shows on spare slots only', () => {
    const view = render(<SpareSlotOverlay slot={5} tone="show" />);
    expect(view.container.textContent).toBe('SPARE 6');
    view.rerender(<SpareSlotOverlay slot={2} tone="show" />);
    expect(view.container.innerHTML).toBe('');
  });

  it('the overlay draws stored strokes, the live one last, or nothing', () => {
    const live = { c: '#E0302A', w: 0.009, pts: [0.5, 0.5] };
    const view = render(<PhotoMarksOverlay marks={null} />);
    expect(view.container.innerHTML).toBe('');
    view.rerender(<PhotoMarksOverlay marks={null} live={live} />);
    expect(view.container.querySelectorAll('path')).toHaveLength(1);
    view.rerender(<PhotoMarksOverlay marks={{ v: 1, strokes: [{ c: '#FFD34D', w: 0.004, pts: [0.2, 0.4] }]}} live={live} />);
    const paths = view.container.querySelectorAll('path');
    expect(paths).toHaveLength(2);
    expect(paths[0].getAttribute('d')).toBe('M0.2 0.225L0.2 0.225');
    expect(paths[1].getAttribute('stroke')).toBe('#E0302A');
    const svg = view.container.querySelector('svg')!;
    expect(svg.getAttribute('viewBox')).toBe(`0 0 1 ${9 / 16}`);
    expect(svg.getAttribute('preserveAspectRatio')).toBe('xMidYMid slice');
  });
});
