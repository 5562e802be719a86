// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { layOutNearGroups } from './nearGroups';
import { holdStill, letGo } from './printStill';

function sheet(groups: number[]): HTMLElement[] {
  document.head.innerHTML = '';
  document.body.innerHTML = `<section class="sheet">${groups.map((n) => `<div class="tiles">${'<div class="tile"></div>'.repeat(n)}</div>`).join('')}</section>`;
  return Array.from(document.querySelectorAll<HTMLElement>('.tiles'));
}

describe('the print window on screen', () => {
  it('lays out the groups near its view and keeps the height of one that leaves it', () => {
    const groups = sheet([64, 64, 3]);
    let seen: (group: Element, near: boolean) => void = () => undefined;
    const end = layOutNearGroups(document, (_all, s) => {
      seen = s;
      return () => undefined;
    });
    // Before any is laid out each holds a guess from its tiles.
    expect(groups.map((g) => g.style.getPropertyValue('--qvn-group-height'))).toEqual(['4928px', '4928px', '231px']);
    seen(groups[0], true);
    expect(groups.map((g) => g.hasAttribute('data-qvn-near'))).toEqual([true, false, false]);
    Object.defineProperty(groups[0], 'offsetHeight', { value: 4500, configurable: true });
    seen(groups[0], false);
    expect(groups[0].hasAttribute('data-qvn-near')).toBe(false);
    expect(groups[0].style.getPropertyValue('--qvn-group-height')).toBe('4500px');
    end();
    expect(document.head.querySelector('style')).toBeNull();
  });

  it('changes nothing while a part prints, and lays out those near the view after', () => {
    const groups = sheet([2, 2]);
    let seen: (group: Element, near: boolean) => void = () => undefined;
    layOutNearGroups(document, (_all, s) => {
      seen = s;
      return () => undefined;
    });
    seen(groups[0], true);
    // A part laid out the second group for its print.
    groups[1].setAttribute('data-qvn-near', '');
    holdStill(document);
    seen(groups[1], true);
    seen(groups[0], false);
    expect(groups.map((g) => g.hasAttribute('data-qvn-near'))).toEqual([true, true]);
    letGo(document);
    expect(groups.map((g) => g.hasAttribute('data-qvn-near'))).toEqual([false, true]);
  });
});
