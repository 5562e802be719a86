// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createUiPrefsStore, type UiPrefsStore } from '../../frame/prefs';
import { MemoryStorage } from '../../frame/prefs/memoryStorage';
import { PopupFrame } from './PopupFrame';
import { usePopupZoom } from './usePopupZoom';

let store: UiPrefsStore;
beforeEach(() => {
  store = createUiPrefsStore(new MemoryStorage());
});
afterEach(cleanup);

function ZoomedPopup({ onClose = () => {}, footer }: { onClose?: () => void; footer?: string }) {
  const { zoom, tools } = usePopupZoom(store);
  return (
    <PopupFrame title="HISTORY" onClose={onClose} tools={tools} zoom={zoom} footer={footer}>
      <p>body</p>
    </PopupFrame>
  );
}

describe('PopupFrame', () => {
  it('closes on a press on the backdrop only, never on one begun in the card', () => {
    const onClose = vi.fn();
    const { container } = render(<PopupFrame title="T" onClose={onClose}>body</PopupFrame>);
    fireEvent.mouseDown(screen.getByText('T'));
    fireEvent.mouseDown(screen.getByText('body'));
    fireEvent.mouseDown(container.querySelector('.qvn-popup-card')!);
    // Pressed in the card, released over the backdrop: a click lands on the backdrop.
    fireEvent.click(container.querySelector('.qvn-popup-backdrop')!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(container.querySelector('.qvn-popup-backdrop')!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByText('✕'));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('takes width × zoom, rounded, capped by the window; the title line stays at zoom 1', () => {
    const { container } = render(
      <PopupFrame title="T" onClose={() => {}} width={333} zoom={1.5} footer="F">
        body
      </PopupFrame>,
    );
    const card = container.querySelector<HTMLElement>('.qvn-popup-card')!;
    expect(card.style.width).toBe('500px');
    expect(card.style.maxWidth).toBe('94vw');
    expect(card.style.maxHeight).toBe('min(80vh, calc(92vh - var(--qvn-message-room, 0px)))');
    expect(container.querySelector<HTMLElement>('.qvn-popup-body')!.style.zoom).toBe('1.5');
    expect(container.querySelector<HTMLElement>('.qvn-popup-footer')!.style.zoom).toBe('1.5');
    expect(screen.getByText('T').parentElement!.style.zoom).toBe('');
  });

  it('has width 600 and no footer bar by default', () => {
    const { container } = render(<PopupFrame title="T" onClose={() => {}}>body</PopupFrame>);
    expect(container.querySelector<HTMLElement>('.qvn-popup-card')!.style.width).toBe('600px');
    expect(container.querySelector('.qvn-popup-footer')).toBeNull();
  });
});

describe('usePopupZoom', () => {
  it('steps the shared zoom within its bounds and shows its percentage', () => {
    render(<ZoomedPopup />);
    expect(screen.getByText('100%')).toBeTruthy();
    fireEvent.click(screen.getByText('A+'));
    expect(screen.getByText('110%')).toBeTruthy();
    fireEvent.click(screen.getByText('110%'));
    expect(store.getState().popupZoom).toBe(1);
    act(() => store.getState().setPopupZoom(2.5));
    fireEvent.click(screen.getByText('A+'));
    expect(store.getState().popupZoom).toBe(2.5);
    act(() => store.getState().setPopupZoom(0.5));
    fireEvent.click(screen.getByText('A−'));
    expect(store.getState().popupZoom).toBe(0.5);
    expect(screen.getByText('50%')).toBeTruthy();
  });

  it('asks for a 1500 px card at zoom 2.5, held to the window', () => {
    store.getState().setPopupZoom(2.5);
    const { container } = render(<ZoomedPopup />);
    expect(container.querySelector<HTMLElement>('.qvn-popup-card')!.style.width).toBe('1500px');
  });

  it('marks the popup open while shown, paired with one close, also for two popups', () => {
    const a = render(<ZoomedPopup />);
    const b = render(<ZoomedPopup />);
    expect(store.getState().popupOpen).toBe(true);
    a.unmount();
    expect(store.getState().popupOpen).toBe(true);
    b.unmount();
    expect(store.getState()).toMatchObject({ popupOpen: false, popupCount: 0 });
  });

  it('sends the zoom shortcuts to the popup while it is open, to the table after', () => {
    const view = render(<ZoomedPopup />);
    act(() => store.getState().zoomActive(1));
    expect(store.getState().popupZoom).toBe(1.1);
    expect(store.getState().tableZoom).toBe(1);
    view.unmount();
    store.getState().zoomActive(1);
    expect(store.getState().tableZoom).toBe(1.1);
  });
});
