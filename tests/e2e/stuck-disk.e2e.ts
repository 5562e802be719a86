// A disk that stops answering (a dead network share, a USB stick that hangs)
// under a file command, on the real program: the window keeps answering
// while the command waits in the kernel, and closing the window ends the
// program cleanly, the command still stuck. The disk is an exFAT image
// mounted through FUSE whose driver is stopped (SIGSTOP): every call that
// reaches it waits in the kernel until the driver goes on.
//
// With QVN_BINARY pointing at a build with sanitizers (-DQVN_SANITIZE=
// address,undefined), the end is also checked to touch no freed memory: the
// sanitizers' reports go to files that must not exist. Leaks are not looked
// for here: the leak checker stops every thread at the end, and one waiting
// in the kernel on the stopped driver never stops, so the check would never
// end (shell/tests/stuck_task_test.cpp looks for leaks once the call returned).
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { removeFolders, running, startApp, until } from './harness';
import { userWithDocuments } from './shows';
import { mainWindow } from './xwindow';

/** The FUSE driver serving `dir`, by its command line. */
function driverOf(dir: string): number {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const args = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (args.some((a) => a.includes('mount.exfat-fuse')) && args.includes(dir)) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  throw new Error(`no FUSE driver serves ${dir}`);
}

const mountable = (() => {
  try {
    execFileSync('which', ['mkfs.exfat', 'mount.exfat-fuse'], { stdio: 'ignore' });
    return process.getuid?.() === 0;
  } catch {
    return false;
  }
})();

describe('a disk that stops answering', () => {
  it.skipIf(!mountable)('holds neither the window nor the end of the program', async () => {
    const folders = userWithDocuments();
    const stick = join(folders.documents, 'stick');
    mkdirSync(stick);
    const image = join(folders.home, 'stick.img');
    execFileSync('truncate', ['-s', '16M', image]);
    execFileSync('mkfs.exfat', [image], { stdio: 'ignore' });
    execFileSync('mount', ['-t', 'exfat-fuse', '-o', 'loop', image, stick]);
    const show = join(stick, 'Show.tessary');
    writeFileSync(show, 'a show on the stick');
    const reports = join(folders.home, 'sanitizer');
    let driver = 0;
    const app = await startApp({
      folders,
      windowManager: true,
      readySelector: '.qvn-start',
      env: { ASAN_OPTIONS: `log_path=${reports}:detect_leaks=0`, UBSAN_OPTIONS: `log_path=${reports}:print_stacktrace=1` },
    });
    try {
      const program = app.programPid();
      expect(program).not.toBeNull();
      driver = driverOf(stick);
      process.kill(driver, 'SIGSTOP');
      // Asked and never awaited: each waits in the kernel for the stopped driver.
      await app.run((path: string) => {
        const q = (window as unknown as { __QVN__: { invoke(c: string, a: unknown): Promise<unknown>; invokeBinary(c: string, a: unknown): Promise<unknown> } }).__QVN__;
        const w = window as unknown as { settled: string[] };
        w.settled = [];
        for (const [name, call] of [
          ['exists', () => q.invoke('plugin:fs|file_exists', { path })],
          ['read', () => q.invokeBinary('plugin:fs|file_read', { path })],
          ['folder', () => q.invoke('plugin:fs|dir_create', { path: `${path}.d`, recursive: true })],
        ] as const)
          void call().then(
            () => w.settled.push(name),
            () => w.settled.push(name),
          );
        return true;
      }, show);
      // The window still answers: the page runs a script and lays out, the commands still waiting.
      const answer = await app.run(() => ({
        settled: (window as unknown as { settled: string[] }).settled,
        start: document.querySelector('.qvn-start')?.getBoundingClientRect().width ?? 0,
      }));
      expect(answer.settled).toEqual([]);
      expect(answer.start).toBeGreaterThan(0);

      // Closed as a user closes it: the window manager's close, the page's close guard, the end.
      execFileSync('wmctrl', ['-i', '-c', await mainWindow(app)], { env: { ...process.env, DISPLAY: app.display } });
      await until(() => !running(program!), 'the program to end with its file commands stuck');
      const found = readdirSync(folders.home).filter((n) => n.startsWith('sanitizer'));
      const said = found.map((n) => readFileSync(join(folders.home, n), 'utf8')).join('\n');
      expect(said).toBe('');
      expect(app.output()).not.toMatch(/AddressSanitizer|LeakSanitizer|runtime error:/);
    } finally {
      if (driver) process.kill(driver, 'SIGCONT');
      await app.close();
      try {
        execFileSync('umount', [stick]);
      } catch {
        execFileSync('umount', ['-l', stick]);
      }
      removeFolders(folders);
    }
  });
});
