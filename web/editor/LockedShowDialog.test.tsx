// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { PackageMeta } from '../document';
import { freshPage } from '../frame/testing/setup';
import { makeShow } from '../frame/testing/fixtures';
import { documentStore } from '../frame/store/documentStore';
import { LOCKED_WARNING, LockedShowDialog, releasedLine } from './LockedShowDialog';
import { setList } from './edits';

const meta = (m: Record<string, unknown>) => ({ revision: 3, revisionAt: '2025-03-05T10:00:00.000Z', modified: '2025-03-05T10:00:00.000Z', modifiedBy: { user: '', device: 'BOOTH' }, ...m }) as unknown as PackageMeta;

beforeEach(() => {
  freshPage();
});
afterEach(cleanup);

describe('locked show question', () => {
  it.each([
    [{}, 'Released as UPDATE 3 · 05.03.2025 · BOOTH'],
    [{ modifiedBy: { user: ' Ann ', device: 'BOOTH' } }, 'Released as UPDATE 3 · 05.03.2025 · Ann'],
    [{ modifiedBy: { user: '', device: '' } }, 'Released as UPDATE 3 · 05.03.2025'],
    [{ revisionAt: 'not a time' }, 'Released as UPDATE 3 · — · BOOTH'],
  ])('reads %j as %j', (m, line) => expect(releasedLine(meta(m))).toBe(line));

  it('warns only when the file was changed after its release', () => {
    render(<LockedShowDialog meta={meta({})} onAnswer={() => undefined} />);
    expect(screen.queryByText(LOCKED_WARNING)).toBeNull();
    cleanup();
    render(<LockedShowDialog meta={meta({ modified: '2025-03-06T10:00:00.000Z' })} onAnswer={() => undefined} />);
    expect(screen.getByText(LOCKED_WARNING)).toBeTruthy();
  });

  it.each([
    ['CANCEL', 'cancel'],
    ['SAVE AS COPY', 'copy'],
    ['UNLOCK AND EDIT', 'unlock'],
  ])('%s goes to the store as %s', (label, answer) => {
    const pkg = makeShow();
    documentStore.getState().setDocument({ ...pkg, meta: { ...pkg.meta, locked: true } }, '/home/u/a.tessary');
    documentStore.getState().updatePackage(setList('cues', []));
    render(<LockedShowDialog meta={documentStore.getState().pkg!.meta} />);
    const keys = screen.getAllByRole('button').map((b) => b.getAttribute('data-qvn-choice'));
    expect(keys).toEqual(['CANCEL', 'SAVE AS COPY', 'UNLOCK AND EDIT']);
    fireEvent.click(screen.getByText(label));
    const st = documentStore.getState();
    expect(st.pendingLockedEdit).toBeNull();
    expect(st.pkg!.cues.length).toBe(answer === 'cancel' ? 1 : 0);
    expect(st.pkg!.meta.locked).toBe(answer === 'cancel');
    expect(st.filePath).toBe(answer === 'copy' ? null : '/home/u/a.tessary');
  });
});
