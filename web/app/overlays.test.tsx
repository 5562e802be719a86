// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { RootOverlays } from './RootOverlays';
import { documentStore } from '../frame/store/documentStore';
import { BUSY_CARD_HOLD_MS, busyCardHoldStore, holdBusyCard } from '../frame/store/busyCardHold';
import { unsavedPromptStore } from '../frame/store/unsavedPromptStore';
import { freshPage } from '../frame/testing/setup';
import { makeShow } from '../frame/testing/fixtures';

beforeEach(() => {
  freshPage();
});
afterEach(cleanup);

const st = () => documentStore.getState();

describe('root overlays', () => {
  it('a busy line at 37 per cent fills 37 % of the bar', () => {
    const { container } = render(<RootOverlays />);
    expect(container.querySelector('.qvn-busy')).toBeNull();
    act(() => st().setBusy({ label: 'Saving a.tessary…', percent: 37 }));
    expect(container.querySelector('.qvn-busy-label')!.textContent).toBe('Saving a.tessary…');
    expect((container.querySelector('.qvn-busy-fill') as HTMLElement).style.width).toBe('37%');
    expect(container.querySelector('.qvn-busy-percent')!.textContent).toBe('37%');
  });

  it('a held busy card is in place but not drawn until every hold is released or has run out', () => {
    vi.useFakeTimers();
    try {
      busyCardHoldStore.setState({ holds: 0 });
      const { container } = render(<RootOverlays />);
      const drawn = () => (container.querySelector('.qvn-busy') as HTMLElement).style.display !== 'none';
      let first!: () => void;
      act(() => {
        first = holdBusyCard();
        holdBusyCard(BUSY_CARD_HOLD_MS * 2);
        st().setBusy({ label: 'Saving a.tessary…', percent: 0 });
      });
      expect(container.querySelector('.qvn-busy-label')!.textContent).toBe('Saving a.tessary…');
      expect(drawn()).toBe(false);
      act(() => {
        first();
        first(); // a second release counts once
      });
      expect(drawn()).toBe(false);
      act(() => vi.advanceTimersByTime(BUSY_CARD_HOLD_MS * 2 - 1));
      expect(drawn()).toBe(false);
      act(() => vi.advanceTimersByTime(1));
      expect(drawn()).toBe(true);
      expect(busyCardHoldStore.getState().holds).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it('an error hides the notice without clearing it; clicks dismiss each', () => {
    const { container } = render(<RootOverlays />);
    act(() => {
      st().setNotice({ title: 'Made in a newer version', text: 't' });
      st().setError('boom');
    });
    expect(container.querySelector('.qvn-notice-box')).toBeNull();
    const err = container.querySelector('.qvn-error-box') as HTMLElement;
    expect(err.title).toBe('Click to dismiss');
    act(() => fireEvent.click(err));
    expect(st().error).toBeNull();
    const notice = container.querySelector('.qvn-notice-box') as HTMLElement;
    expect(notice.querySelector('.qvn-notice-title')!.textContent).toBe('Made in a newer version');
    act(() => fireEvent.click(notice));
    expect(st().notice).toBeNull();
  });

  it('shows the unsaved-changes question while one is pending, with the SAVE hint for the path', async () => {
    const { container, getByText } = render(<RootOverlays />);
    act(() => st().setDocument(makeShow(), '/home/u/Documents/a.tessary'));
    let answer!: Promise<string>;
    act(() => {
      answer = unsavedPromptStore.getState().ask();
    });
    expect(getByText('write the file and close')).toBeTruthy();
    act(() => fireEvent.click(getByText('CANCEL')));
    await expect(answer).resolves.toBe('cancel');
    expect(container.querySelector('.qvn-choice-backdrop')).toBeNull();
  });
});
