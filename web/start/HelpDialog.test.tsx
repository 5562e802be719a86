// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { freshPage, settle } from '../frame/testing/setup';
import type { FakeHost } from '../host/testing/fakeHost';
import { helpTopics, howToRecipes, keyboardShortcuts } from './helpContent';
import { HelpDialog } from './HelpDialog';

let host: FakeHost;
beforeEach(() => {
  ({ host } = freshPage());
});
afterEach(cleanup);

const heading = () => screen.getByRole('dialog').querySelector('h2')!.textContent;

describe('help', () => {
  it.each([
    [undefined, 'WHAT THIS IS'],
    ['about', 'ABOUT'],
    ['keys', 'KEYBOARD'],
    ['nope', 'WHAT THIS IS'],
  ])('section %j opens %s', (section, title) => {
    render(<HelpDialog section={section} onClose={() => {}} />);
    expect(heading()).toBe(title);
    expect(screen.getByText(title, { selector: 'button' }).getAttribute('aria-current')).toBe('page');
  });

  it('has thirteen topics in order, eight shortcuts and 28 recipes in four areas', () => {
    expect(helpTopics.map((t) => t.id)).toEqual(['what', 'start', 'window', 'sections', 'edit', 'steps', 'photos', 'import', 'merge', 'export', 'safety', 'keys', 'about']);
    expect(keyboardShortcuts).toHaveLength(8);
    expect(keyboardShortcuts[5].keys).toBe('Cmd / Ctrl + + / −');
    expect(howToRecipes.map((a) => a.area)).toEqual(['FIXTURES', 'PRESETS AND CUES', 'EVERY LIST', 'THE SHOW']);
    expect(howToRecipes.flatMap((a) => a.items)).toHaveLength(28);
  });

  it('reopening starts at the caller’s topic, not the last one viewed', () => {
    const view = render(<HelpDialog onClose={() => {}} />);
    fireEvent.click(screen.getByText('MERGE ANOTHER FILE'));
    expect(heading()).toBe('MERGE ANOTHER FILE');
    view.unmount();
    render(<HelpDialog onClose={() => {}} />);
    expect(heading()).toBe('WHAT THIS IS');
  });

  it('describes this program: PRINT and Print to File, MERGE or REPLACE, GROUPS, a command the grammar shows green', () => {
    render(<HelpDialog section="export" onClose={() => {}} />);
    const page = () => screen.getByRole('dialog').querySelector('article')!.textContent!;
    expect(page()).toContain('PRINT');
    expect(page()).toContain('Print to File');
    expect(page()).not.toContain('EXPORT PDF');
    fireEvent.click(screen.getByText('IMPORT FROM A CONSOLE'));
    expect(page()).toMatch(/MERGE[\s\S]*REPLACE/);
    expect(page()).toMatch(/cues, presets and groups/);
    fireEvent.click(screen.getByText('FOUR SECTIONS'));
    expect(page()).toContain('GROUPS');
    fireEvent.click(screen.getByText('WHAT THIS IS'));
    expect(page()).not.toMatch(/mobile|phone/i);
  });

  it('a link opens through the host; a refused one changes nothing', async () => {
    render(<HelpDialog section="about" onClose={() => {}} />);
    const links = screen.getAllByRole('button').filter((b) => b.classList.contains('qvn-help-link'));
    expect(links).toHaveLength(3);
    expect(links[2].textContent).toMatch(/@/);
    fireEvent.click(links[0]);
    await settle();
    expect(host.calls.filter((c) => c.cmd === 'plugin:opener|link_open').map((c) => c.args.url)).toEqual([links[0].title]);
    host.fail('link_open', 'refused');
    fireEvent.click(links[2]);
    await settle();
    expect(links[2].title).toMatch(/^mailto:/);
    expect(heading()).toBe('ABOUT');
  });
});
