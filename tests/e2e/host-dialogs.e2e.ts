// The native dialogs from the running program, answered with xdotool as a
// user would: a file picked outside the user folders becomes readable, a
// saved path writable; alert and confirm become message boxes.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type PageWindow, type RunningApp } from './harness';
import { answerDialog } from './xwindow';

describe('native dialogs', () => {
  let app: RunningApp;
  let outside: string;
  beforeAll(async () => {
    outside = mkdtempSync('/tmp/qvn-dialog-');
    app = await startApp({ windowManager: true });
  });
  afterAll(async () => {
    await app?.close();
    if (outside) rmSync(outside, { recursive: true, force: true });
  });

  const xdo = (...args: string[]) =>
    execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();

  /** Waits for the dialog window with this title, focuses it and types the keys. */
  const answer = (title: string, ...steps: string[][]) => answerDialog(app, title, ...steps);

  /** Starts a dialog command in the page without waiting; the answer lands in window.__answer. */
  function ask(cmd: string, args: Record<string, unknown>) {
    return app.run(
      (cmd: string, args: Record<string, unknown>) => {
        const w = window as unknown as PageWindow & { __answer: unknown };
        w.__answer = undefined;
        w.__QVN__.invoke(cmd, args).then(
          (v) => (w.__answer = { ok: v }),
          (e) => (w.__answer = { err: String(e) }),
        );
      },
      cmd,
      args,
    );
  }
  const answered = () => app.waitFor(() => (window as unknown as { __answer: unknown }).__answer);

  it('admits the file picked in the open dialog, and only that one', async () => {
    const picked = join(outside, 'console [export].csv');
    writeFileSync(picked, 'Channel,Address\n');
    writeFileSync(join(outside, 'other.csv'), 'x');
    const before = await app.run(
      (p: string) => (window as unknown as PageWindow).__QVN__.invokeBinary('plugin:fs|file_read', { path: p }).then(() => 'read', (e) => String(e)),
      picked,
    );
    expect(before).toBe(`forbidden path: ${picked}`);
    await ask('plugin:dialog|dialog_open_file', {
      multiple: false,
      title: 'PICK E2E',
      filters: [{ name: 'Console exports', extensions: ['csv', 'xml'] }],
    });
    await answer('PICK E2E', ['key', 'ctrl+l'], ['type', '--delay', '20', picked], ['key', 'Return']);
    expect(await answered()).toEqual({ ok: picked });
    const after = await app.run(async (dir: string, p: string) => {
      const q = (window as unknown as PageWindow).__QVN__;
      const text = new TextDecoder().decode(await q.invokeBinary('plugin:fs|file_read', { path: p }));
      const other = await q.invokeBinary('plugin:fs|file_read', { path: `${dir}/other.csv` }).then(() => 'read', (e) => String(e));
      return { text, other };
    }, outside, picked);
    expect(after).toEqual({ text: 'Channel,Address\n', other: `forbidden path: ${outside}/other.csv` });
  });

  it('answers null when the user cancels', async () => {
    await ask('plugin:dialog|dialog_open_file', { multiple: false, title: 'CANCEL E2E', filters: [] });
    await answer('CANCEL E2E', ['key', 'Escape']);
    expect(await answered()).toEqual({ ok: null });
  });

  it('admits the path chosen in the save dialog, which need not exist yet', async () => {
    const target = join(outside, 'sheet.html');
    await ask('plugin:dialog|dialog_save_file', {
      title: 'SAVE E2E',
      defaultPath: target,
      filters: [{ name: 'HTML sheet', extensions: ['html'] }],
    });
    await answer('SAVE E2E', ['key', 'Return']);
    expect(await answered()).toEqual({ ok: target });
    await app.run(
      (p: string) => (window as unknown as PageWindow).__QVN__.invokeBinary('plugin:fs|file_write', { path: p }, new TextEncoder().encode('<html></html>')),
      target,
    );
    expect(readFileSync(target, 'utf8')).toBe('<html></html>');
  });

  it('turns alert into a message box that does not wait, and confirm into a promise of the answer', async () => {
    const r = await app.run(() => {
      const w = window as unknown as { __confirmed: unknown; __alertGave: unknown; __isPromise: boolean };
      w.__alertGave = window.alert('Saved.');
      const c = window.confirm('Discard the changes?') as unknown as Promise<boolean>;
      w.__isPromise = c instanceof Promise;
      c.then((v) => (w.__confirmed = v));
      return { alert: w.__alertGave === undefined, promise: w.__isPromise };
    });
    expect(r).toEqual({ alert: true, promise: true });
    // Two boxes are up (the question last); OK on the question, then on the notice.
    const boxes = xdo('search', '--sync', '--onlyvisible', '--name', '^QUORVANE$').split('\n');
    expect(boxes.length).toBeGreaterThanOrEqual(2);
    xdo('key', 'Return');
    expect(await app.waitFor(() => (window as unknown as { __confirmed: unknown }).__confirmed === true)).toBe(true);
    xdo('key', 'Return');
  });
});
