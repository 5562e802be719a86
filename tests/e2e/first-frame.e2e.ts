// The start screen's first frame, drawn from the page's HTML before its
// scripts have loaded, against the screen the application root puts in its
// place: the same pixels, in both themes, with and without the reveal; and
// the screen answers its keys once it has taken over.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, startApp, type AppFolders, type RunningApp } from './harness';
import { clickOn } from './input';
import { differingPixels, windowPicture } from './xwindow';

const SCREEN = { width: 1280, height: 800 };

function start(folders: AppFolders): Promise<RunningApp> {
  return startApp({ folders, readySelector: '.qvn-start', screen: SCREEN });
}

function reducedMotion(folders: AppFolders): void {
  mkdirSync(join(folders.configHome, 'gtk-3.0'), { recursive: true });
  writeFileSync(join(folders.configHome, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
}

// Every animation held at its start: the reveal's first frame, whenever the picture is taken.
const holdAtStart = (app: RunningApp) =>
  app.run(() => {
    for (const a of document.getAnimations()) {
      a.pause();
      a.currentTime = 0;
    }
  });

function keep(name: string, png: Buffer): void {
  const dir = process.env.QVN_SCREENSHOT_DIR;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, `${name}.png`), png);
}

/**
 * The taken-over screen, then the page as served without its module script
 * written over it: only the boot runs, and the first frame stays up.
 */
async function bothFrames(app: RunningApp): Promise<{ takenOver: Buffer; first: Buffer }> {
  await holdAtStart(app);
  const takenOver = await windowPicture(app);
  await app.run(async () => {
    const served = await (await fetch('index.html')).text();
    const page = served.replace(/<script type="module"[^>]*><\/script>/, '');
    document.open();
    document.write(page);
    document.close();
  });
  await app.waitFor(() => document.readyState === 'complete' && document.documentElement.getAttribute('data-qvn-boot') !== 'waiting');
  expect(await app.run(() => document.querySelector('#root > [data-qvn-first-frame] .qvn-start') !== null)).toBe(true);
  expect(await app.run(() => document.querySelector('[data-qvn-root]'))).toBeNull();
  await holdAtStart(app);
  return { takenOver, first: await windowPicture(app) };
}

describe("the start screen's first frame", () => {
  for (const motion of ['reveal', 'reduced motion'] as const) {
    it(`looks as the screen that takes its place, in both themes (${motion})`, async () => {
      const folders = makeFolders();
      if (motion === 'reduced motion') reducedMotion(folders);
      const tag = motion === 'reveal' ? 'reveal' : 'still';
      let app = await start(folders);
      try {
        const dark = await bothFrames(app);
        keep(`first-frame-${tag}-dark`, dark.first);
        keep(`taken-over-${tag}-dark`, dark.takenOver);
        expect(differingPixels(dark.first, dark.takenOver, 8)).toBe(0);
        await app.close();

        // A user's choices from an earlier run: the light theme and a size of their own, set with the screen's keys.
        app = await start(folders);
        await clickOn(app, '.qvn-theme-key');
        await app.waitFor(() => document.documentElement.getAttribute('data-theme') === 'light' && localStorage.getItem('qvn-theme') === 'light');
        await clickOn(app, 'button[title="Larger"]');
        await app.waitFor(() => document.querySelector('.qvn-start-zoom')?.textContent === '121%');
        await app.close();

        app = await start(folders);
        expect(await app.run(() => document.querySelector('.qvn-theme-key')?.textContent)).toBe('☾');
        const light = await bothFrames(app);
        keep(`first-frame-${tag}-light`, light.first);
        keep(`taken-over-${tag}-light`, light.takenOver);
        expect(differingPixels(light.first, light.takenOver, 8)).toBe(0);
        // Not the same picture as the dark one: the comparison sees a theme.
        expect(differingPixels(light.first, dark.first, 8)).toBeGreaterThan(1000);
      } finally {
        await app.close();
        removeFolders(folders);
      }
    });
  }
});
