// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { ChoiceDialog } from './ChoiceDialog';

afterEach(() => {
  cleanup();
});

describe('ChoiceDialog', () => {
  it('shows no content area without content, keys in order, hints only where given', () => {
    const picked: string[] = [];
    const { container } = render(
      <ChoiceDialog
        head="QUESTION"
        choices={[
          { label: 'A', onPick: () => picked.push('a') },
          { label: 'B', hint: 'second', tone: 'accent', onPick: () => picked.push('b') },
        ]}
      />,
    );
    expect(container.querySelector('.qvn-choice-content')).toBeNull();
    const keys = [...container.querySelectorAll('button')];
    expect(keys.map((k) => k.querySelector('.qvn-choice-label')!.textContent)).toEqual(['A', 'B']);
    expect(keys[0].querySelector('.qvn-choice-hint')).toBeNull();
    expect(keys[1].querySelector('.qvn-choice-hint')!.textContent).toBe('second');
    expect(keys.every((k) => k.classList.contains('qvn-key'))).toBe(true);
    fireEvent.click(keys[1]);
    expect(picked).toEqual(['b']);
  });

  it('ignores Escape, Enter and clicks on the backdrop', () => {
    const onPick = vi.fn();
    const { container } = render(<ChoiceDialog head="Q" choices={[{ label: 'OK', onPick }]} />);
    const backdrop = container.querySelector('.qvn-choice-backdrop')!;
    fireEvent.click(backdrop);
    fireEvent.keyDown(backdrop, { key: 'Escape' });
    fireEvent.keyDown(backdrop, { key: 'Enter' });
    expect(onPick).not.toHaveBeenCalled();
    expect(container.querySelector('.qvn-choice-backdrop')).not.toBeNull();
  });

  it('takes the keyboard from a field behind it, on its card rather than a key', () => {
    const field = document.createElement('input');
    document.body.appendChild(field);
    field.focus();
    try {
      const { container } = render(<ChoiceDialog head="Q" choices={[{ label: 'OK', onPick: () => undefined }]} />);
      expect(document.activeElement).toBe(container.querySelector('.qvn-choice-card'));
    } finally {
      field.remove();
    }
  });
});
