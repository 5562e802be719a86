// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { HistoryEntry } from '../../document';
import { uiPrefsStore } from '../../frame/prefs';
import { DuplicateNumberDialog } from './DuplicateNumberDialog';
import { GroupHitDialog } from './GroupHitDialog';
import { HistoryDialog, historyWhen, historyWho } from './HistoryDialog';
import { WhoIsEditingDialog } from './WhoIsEditingDialog';

afterEach(cleanup);

const entry = (over: Partial<HistoryEntry>): HistoryEntry => ({
  at: '2025-03-10T08:00:00.000Z',
  until: '2025-03-10T09:00:00.000Z',
  by: { user: 'Ana', device: 'Booth' },
  revision: null,
  sections: ['FIXTURES', 'CUES'],
  ...over,
});

// TZ is Europe/Moscow (UTC+3) for the suite.
describe('history rows', () => {
  it.each([
    ['same day', entry({}), '10.03.2025'],
    ['other UTC day, same local day', entry({ at: '2025-03-09T21:30:00.000Z', until: '2025-03-10T20:00:00.000Z' }), '10.03.2025'],
    ['same UTC day, other local day', entry({ at: '2025-03-10T20:00:00.000Z', until: '2025-03-10T21:30:00.000Z' }), '10.03.2025 — 11.03.2025'],
    ['10 to 12 March', entry({ until: '2025-03-12T08:00:00.000Z' }), '10.03.2025 — 12.03.2025'],
    ['unreadable', entry({ at: 'junk', until: 'junk' }), '—'],
  ])('%s', (_n, e, when) => {
    expect(historyWhen(e)).toBe(when);
  });

  it.each([
    [{ user: ' Ana ', device: 'Booth' }, 'Ana'],
    [{ user: '  ', device: ' Booth ' }, 'Booth'],
    [{ user: '', device: '' }, '—'],
  ])('who of %j is %s', (by, who) => {
    expect(historyWho(entry({ by }))).toBe(who);
  });

  it('shows draft, UPDATE n and the sections, then the note', () => {
    render(<HistoryDialog history={{ entries: [entry({}), entry({ revision: 3, sections: ['SHOW'] })] }} onClose={() => {}} />);
    expect(screen.getByText('draft')).toBeTruthy();
    expect(screen.getByText('UPDATE 3')).toBeTruthy();
    expect(screen.getByText('FIXTURES · CUES')).toBeTruthy();
    expect(screen.getByText(/Entries group per author and day/)).toBeTruthy();
  });

  it('an empty history shows its line and the note', () => {
    render(<HistoryDialog history={{ entries: [] }} onClose={() => {}} />);
    expect(screen.getByText('NO CHANGES RECORDED YET')).toBeTruthy();
    expect(screen.getByText(/The log travels inside the \.tessary file\./)).toBeTruthy();
  });

  it('takes the popup zoom shortcuts while open', () => {
    const view = render(<HistoryDialog history={{ entries: [] }} onClose={() => {}} />);
    expect(uiPrefsStore.getState().popupOpen).toBe(true);
    view.unmount();
    expect(uiPrefsStore.getState().popupOpen).toBe(false);
  });
});

describe('duplicate question', () => {
  it('focuses EDIT NUMBER; each key answers; closing answers edit', () => {
    const onAnswer = vi.fn();
    const { container } = render(<DuplicateNumberDialog title="CHANNEL TAKEN" rule="One channel, one row." mine="5" theirs="5 · Spot" onAnswer={onAnswer} />);
    expect(document.activeElement!.textContent).toBe('EDIT NUMBER');
    for (const k of ['EDIT NUMBER', 'KEEP IN SHOW', 'KEEP MINE']) fireEvent.click(screen.getByText(k));
    // Drawn on the page's top level, outside the (zoomed) box it is asked from.
    expect(container.querySelector('.qvn-popup-backdrop')).toBeNull();
    fireEvent.mouseDown(document.querySelector('body > .qvn-popup-backdrop')!);
    expect(onAnswer.mock.calls.map((c) => c[0])).toEqual(['edit', 'show', 'mine', 'edit']);
    expect((document.querySelector('.qvn-popup-card') as HTMLElement).style.width).toBe('560px');
  });
});

describe('group question', () => {
  const hit = { shrunk: [{ number: '1', name: 'Front' }], emptied: [] };
  it.each([
    [1, /^The fixture will be removed\. 1 Front\./],
    [3, /^3 fixtures will be removed\. 1 Front\./],
  ])('for %i fixtures', (count, text) => {
    render(<GroupHitDialog hit={hit} count={count} onAnswer={() => {}} />);
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByText('FIXTURE IS IN A GROUP')).toBeTruthy();
  });

  it('focuses KEEP GROUPS; CANCEL and closing answer nothing', () => {
    const onAnswer = vi.fn();
    const { container } = render(<GroupHitDialog hit={hit} count={1} onAnswer={onAnswer} />);
    expect(document.activeElement!.textContent).toBe('KEEP GROUPS');
    for (const k of ['CANCEL', 'KEEP GROUPS', 'DELETE GROUPS']) fireEvent.click(screen.getByText(k));
    fireEvent.mouseDown(container.querySelector('.qvn-popup-backdrop')!);
    expect(onAnswer.mock.calls.map((c) => c[0])).toEqual([null, 'keep', 'drop', null]);
  });
});

describe('who is editing', () => {
  it('saves the draft exactly as typed, then closes; Enter saves nothing', () => {
    const onSave = vi.fn();
    const onClose = vi.fn();
    render(<WhoIsEditingDialog value={{ user: 'Ana', device: 'Booth', recordName: true }} onSave={onSave} onClose={onClose} />);
    const name = screen.getByPlaceholderText('e.g. DROBNIC');
    expect(document.activeElement).toBe(name);
    fireEvent.change(name, { target: { value: ' Bo ' } });
    fireEvent.keyDown(name, { key: 'Enter' });
    fireEvent.submit(name.closest('form')!);
    expect(onSave).not.toHaveBeenCalled();
    fireEvent.click(screen.getByLabelText('Write my name into show files'));
    fireEvent.click(screen.getByText('SAVE'));
    expect(onSave).toHaveBeenCalledWith({ user: ' Bo ', device: 'Booth', recordName: false });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('CANCEL drops the draft', () => {
    const onSave = vi.fn();
    const onClose = vi.fn();
    render(<WhoIsEditingDialog value={{ user: 'Ana', device: 'Booth', recordName: true }} onSave={onSave} onClose={onClose} />);
    fireEvent.click(screen.getByText('CANCEL'));
    expect(onSave).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledOnce();
  });
});
