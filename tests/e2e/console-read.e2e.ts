// Console exports read in the real program: the GTK open dialog answered with
// xdotool, the bytes through the real host, the XML through WebKit's own
// DOMParser; the page's import must equal the one the unit tests get from jsdom.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decodeExportBytes } from '../../web/import/consoleFile';
import { ConsoleReadError, parseConsoleExport } from '../../web/import/readers';
import { generateEosExport, levelsForMegabytes } from '../../web/import/readers/testingExports';
import { REPO_ROOT, startApp, until, type RunningApp } from './harness';
import { answerDialog } from './xwindow';

const FIXTURES = join(REPO_ROOT, 'web/import/readers/fixtures');

/** The console file road bundled for the page, exposed as window.__qvnConsole. */
async function consoleFileBundle(): Promise<string> {
  const out = await build({
    configFile: false,
    logLevel: 'warn',
    root: REPO_ROOT,
    build: {
      write: false,
      minify: false,
      lib: { entry: join(REPO_ROOT, 'web/import/consoleFile.ts'), formats: ['iife'], name: 'QvnConsoleFile', fileName: 'bundle' },
      rollupOptions: { treeshake: { moduleSideEffects: false } },
    },
  });
  const result = Array.isArray(out) ? out[0]! : out;
  if (!('output' in result)) throw new Error('no bundle');
  return result.output[0].code;
}

type Outcome = { ok: unknown } | { err: string };

/** What the unit tests' road gives for a file: the import as JSON, or the refusal as the page words it. */
async function expected(name: string): Promise<Outcome> {
  try {
    // A declared encoding no decoder knows is refused while decoding.
    const decoded = decodeExportBytes(new Uint8Array(readFileSync(join(FIXTURES, name))));
    const imp = await parseConsoleExport(decoded.text);
    return { ok: JSON.parse(JSON.stringify(decoded.undecodable ? { ...imp, undecodable: decoded.undecodable } : imp)) };
  } catch (e) {
    const c = e as ConsoleReadError;
    return { err: c.line === undefined ? `${name}: ${c.message}` : `${name}, line ${c.line}: ${c.message}` };
  }
}

describe('console exports in the real program', () => {
  let app: RunningApp;
  let outside: string;
  beforeAll(async () => {
    // The unit tests' XML parser, for the expected imports (jsdom has no types of its own here).
    const jsdom = 'jsdom';
    const { JSDOM } = (await import(jsdom)) as { JSDOM: new (html: string) => { window: { DOMParser: unknown } } };
    (globalThis as { DOMParser?: unknown }).DOMParser = new JSDOM('').window.DOMParser;
    outside = mkdtempSync('/tmp/qvn-console-');
    const [bundle, started] = await Promise.all([consoleFileBundle(), startApp({ windowManager: true })]);
    app = started;
    await app.session.executeAsync(
      `const done = arguments[arguments.length - 1];\n${bundle}\nwindow.__qvnConsole = QvnConsoleFile; done(true);`,
    );
  });
  afterAll(async () => {
    await app?.close();
    if (outside) rmSync(outside, { recursive: true, force: true });
  });

  const xdo = (...args: string[]) =>
    execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();

  const answerOpenDialog = (...steps: string[][]) => answerDialog(app, 'Open File', ...steps);

  /** Starts the pick in the page without waiting; its answer lands in window.__picked. */
  const startPick = (kind: string) =>
    app.run((k: string) => {
      const w = window as unknown as { __picked: unknown; __qvnConsole: { pickConsoleExportFile(k: string): Promise<string | null> } };
      w.__picked = undefined;
      w.__qvnConsole.pickConsoleExportFile(k).then((p) => (w.__picked = { path: p }));
    }, kind);
  const picked = () => app.waitFor(() => (window as unknown as { __picked: unknown }).__picked);

  /** readConsoleExportFile in the page, phases awaited there, as JSON or the refusal's text. */
  const readInPage = (path: string) =>
    app.run(async (p: string) => {
      const c = (window as unknown as { __qvnConsole: { readConsoleExportFile(p: string, a?: unknown, b?: unknown): Promise<unknown> } }).__qvnConsole;
      const phases: string[] = [];
      try {
        const imp = await c.readConsoleExportFile(p, undefined, async (phase: string) => {
          phases.push(phase);
          await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        });
        return { ok: JSON.parse(JSON.stringify(imp)), phases };
      } catch (e) {
        return { err: String((e as Error).message), phases };
      }
    }, path);

  it('picks an Eos export in the GTK open dialog and reads it through the host', async () => {
    const file = join(outside, 'Hamlet export.csv');
    copyFileSync(join(FIXTURES, 'eos-show.csv'), file);
    await startPick('csv');
    await answerOpenDialog(['key', 'ctrl+l'], ['type', '--delay', '20', file], ['key', 'Return']);
    expect(await picked()).toEqual({ path: file });
    const got = await readInPage(file);
    expect(got.phases).toEqual(['read', 'parse']);
    expect({ ok: got.ok }).toEqual(await expected('eos-show.csv'));
    expect((got.ok as { found: string }).found).toBe(
      '5 fixtures · 3 cues · 2 presets · 2 groups · 2 without address · 2 cue lists — only “Hamlet” imported, left out: Hamlet (1)',
    );
  });

  it('a cancelled dialog gives null', async () => {
    await startPick('xml');
    await answerOpenDialog(['key', 'Escape']);
    expect(await picked()).toEqual({ path: null });
  });

  it('a file outside the user folders that was not picked is refused with the host text, naming it', async () => {
    const file = join(outside, 'unpicked.xml');
    copyFileSync(join(FIXTURES, 'ma2-patch.xml'), file);
    const got = await readInPage(file);
    expect('err' in got && got.err).toBe(`unpicked.xml: forbidden path: ${file}`);
  });

  const xmlFixtures = readdirSync(FIXTURES).filter((n) => n.endsWith('.xml'));
  const otherFixtures = ['eos-cr.csv', 'eos-utf16.csv', 'eos-utf16-nobom.csv', 'eos-cp1251.csv', 'eos-cut-quote.csv', 'eos-semicolon.csv', 'show.show.gz', 'usitt-eos.asc', 'usitt-other.asc'];

  it.each([...xmlFixtures, ...otherFixtures])('%s reads in WebKit as in the unit tests', async (name) => {
    const path = join(app.folders.home, name);
    copyFileSync(join(FIXTURES, name), path);
    const got = await readInPage(path);
    const want = await expected(name);
    if ('ok' in want) expect({ ok: 'ok' in got ? got.ok : got }).toEqual(want);
    else expect({ err: 'err' in got ? got.err : got }).toEqual(want);
  });

  it('a large export is read through the host stretch by stretch and gives the import of the unit tests', async () => {
    const text = generateEosExport({ channels: 3000, cues: 300, presets: 40, groups: 30, levels: levelsForMegabytes(9) });
    const path = join(app.folders.home, 'big export.csv');
    writeFileSync(path, text);
    const got = await readInPage(path);
    expect(got.phases).toEqual(['read', 'parse']);
    expect({ ok: 'ok' in got ? got.ok : got }).toEqual({ ok: JSON.parse(JSON.stringify(await parseConsoleExport(text))) });
  });

  it('a FIFO, a device-sized sparse file and a link out of the folders are refused at once, naming the file', async () => {
    const fifo = join(app.folders.home, 'pipe.csv');
    execFileSync('mkfifo', [fifo]);
    const bomb = join(app.folders.home, 'bomb.csv');
    execFileSync('truncate', ['-s', '3G', bomb]);
    const secret = join(outside, 'secret.csv');
    copyFileSync(join(FIXTURES, 'eos-show.csv'), secret);
    const link = join(app.folders.home, 'link.csv');
    symlinkSync(secret, link);
    const started = Date.now();
    expect((await readInPage(fifo)).err).toBe(`pipe.csv: cannot read ${fifo}: not a regular file`);
    expect((await readInPage(bomb)).err).toBe('bomb.csv: The file is too large to read here.');
    expect((await readInPage(link)).err).toBe(`link.csv: forbidden path: ${link}`);
    expect(Date.now() - started).toBeLessThan(20_000);
  });

  it('a file that grows while it is read is refused, not read from two versions', async () => {
    const path = join(app.folders.home, 'growing.csv');
    writeFileSync(path, generateEosExport({ channels: 100, cues: 10, presets: 5, groups: 2, levels: levelsForMegabytes(40) }));
    const size = statSync(path).size;
    // A writer still appending rows, as a copy in progress does.
    const writer = spawn('sh', ['-c', 'while :; do printf "1,1,2,1,1,50\\r\\n" >> "$0"; sleep 0.01; done', path], { stdio: 'ignore' });
    try {
      await until(() => statSync(path).size > size, 'the writer to append');
      const got = await readInPage(path);
      // Refused by the page (the stretches' stamps differ) or by the host (a stretch changed as it was read).
      expect('err' in got && got.err).toMatch(
        /^growing\.csv: (The file changed while it was read\. |cannot read .*: the file changed while it was read$)/,
      );
    } finally {
      writer.kill('SIGKILL');
    }
  });
});
