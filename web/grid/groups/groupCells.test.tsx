// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import type { Fixture, Group } from '../../document';
import { GroupFixturesContext, OpenFixtureContext } from './contexts';
import { GroupCountCell, GroupDescriptionCell, GroupMembersCell, GroupMembersPreview, NO_MEMBERS_TEXT } from './GroupCells';

afterEach(cleanup);

const fx = (id: string, channel: string) => ({ id, channel }) as Fixture;
const group = (members: string[], description = ''): Group => ({ id: 'g', number: '1', name: 'Front', description, notes: '', members }) as Group;

function With({ fixtures, open = null, children }: { fixtures: Fixture[]; open?: ((id: string) => void) | null; children: ReactNode }) {
  return (
    <GroupFixturesContext.Provider value={fixtures}>
      <OpenFixtureContext.Provider value={open}>{children}</OpenFixtureContext.Provider>
    </GroupFixturesContext.Provider>
  );
}

describe('group cells', () => {
  it('chips read 7, 12.5 and 3 for 007, 12,5 and q 3, in member order', () => {
    const fixtures = [fx('a', '007'), fx('b', '12,5'), fx('c', 'q 3')];
    const { container } = render(
      <With fixtures={fixtures}>
        <GroupMembersCell group={group(['c', 'a', 'b'])} />
      </With>,
    );
    expect([...container.querySelectorAll('.qvn-member-chip')].map((c) => c.textContent)).toEqual(['3', '7', '12.5']);
  });

  it('members that point nowhere show the warning and count 0, the list is unchanged', () => {
    const g = group(['gone', 'also gone']);
    render(
      <With fixtures={[fx('a', '1')]}>
        <GroupMembersCell group={g} />
        <div>
          <GroupCountCell group={g} />
        </div>
      </With>,
    );
    expect(screen.getByText(NO_MEMBERS_TEXT)).toBeTruthy();
    expect(screen.getByText('0 fixtures')).toBeTruthy();
    expect(g.members).toEqual(['gone', 'also gone']);
  });

  it('counts 1 fixture and n fixtures', () => {
    render(
      <With fixtures={[fx('a', '1'), fx('b', '2')]}>
        <div>
          <GroupCountCell group={group(['a'])} />
        </div>
        <div>
          <GroupCountCell group={group(['a', 'b', 'x'])} />
        </div>
      </With>,
    );
    expect(screen.getByText('1 fixture')).toBeTruthy();
    expect(screen.getByText('2 fixtures')).toBeTruthy();
  });

  it.each([
    ['1+2+5 front wash', '1+2+5'],
    ['1-2-5', '1-2-5'],
    ['1+2+50 front', null],
    ['front 1+2+5', null],
  ])('description %j sets off %j', (description, prefix) => {
    const { container } = render(
      <With fixtures={[fx('a', '1'), fx('b', '2'), fx('c', '5')]}>
        <GroupDescriptionCell group={group(['a', 'b', 'c'], description)} />
      </With>,
    );
    expect(container.querySelector('.qvn-channel-prefix')?.textContent ?? null).toBe(prefix);
    expect(container.textContent).toBe(description);
  });

  it('a blank description shows the ghost word', () => {
    render(
      <With fixtures={[]}>
        <GroupDescriptionCell group={group([], '   ')} />
      </With>,
    );
    expect(screen.getByText('DESCRIPTION')).toBeTruthy();
  });

  it('the preview joins channels: two without a channel give ?+?, two on 5 give 5', () => {
    const { container } = render(
      <With fixtures={[fx('a', ''), fx('b', ''), fx('c', '5'), fx('d', '5')]}>
        <div data-testid="q">
          <GroupMembersPreview group={group(['a', 'b'])} />
        </div>
        <div data-testid="f">
          <GroupMembersPreview group={group(['c', 'd'])} />
        </div>
        <div data-testid="e">
          <GroupMembersPreview group={group([])} />
        </div>
      </With>,
    );
    expect(screen.getByTestId('q').textContent).toBe('?+?');
    expect(screen.getByTestId('f').textContent).toBe('5');
    expect(screen.getByTestId('e').textContent).toBe('—');
    expect(container).toBeTruthy();
  });

  it('Ctrl and Meta clicks on a chip open the fixture and stop there; plain clicks pass on', () => {
    const open = vi.fn();
    const cellClick = vi.fn();
    render(
      <With fixtures={[fx('a', '1')]} open={open}>
        <div onClick={cellClick}>
          <GroupMembersCell group={group(['a'])} />
        </div>
      </With>,
    );
    const chip = screen.getByText('1');
    expect(chip.getAttribute('title')).toMatch(/^Click — edit the group · (Cmd|Ctrl)\+click — open this fixture$/);
    fireEvent.click(chip, { ctrlKey: true });
    fireEvent.click(chip, { metaKey: true });
    expect(open.mock.calls).toEqual([['a'], ['a']]);
    expect(cellClick).not.toHaveBeenCalled();
    fireEvent.click(chip);
    expect(cellClick).toHaveBeenCalledOnce();
  });

  it('without an open action the chips have no tooltip and Ctrl+click passes on', () => {
    const cellClick = vi.fn();
    render(
      <With fixtures={[fx('a', '1')]}>
        <div onClick={cellClick}>
          <GroupMembersCell group={group(['a'])} />
        </div>
      </With>,
    );
    const chip = screen.getByText('1');
    expect(chip.getAttribute('title')).toBeNull();
    fireEvent.click(chip, { ctrlKey: true });
    expect(cellClick).toHaveBeenCalledOnce();
  });
});
