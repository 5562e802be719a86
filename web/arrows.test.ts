// The page's imports run one way: the root above the screens, the screens
// above the shared UI, that above the frame, the frame above the model and
// the host. This reads every import under web/ and fails on one that runs
// against that direction, on React or zustand in the model or the host, on
// a screen reaching past another screen's index.ts, and on folders that
// import each other in a loop.
import { describe, expect, it } from 'vitest';
import fs from 'node:fs';
import path from 'node:path';
import ts from 'typescript';

const WEB = path.resolve(__dirname);

type Layer = 'root' | 'screen' | 'ui' | 'frame' | 'model' | 'host';

/** Folders under web/ by layer; a file belongs to the longest folder that holds it. */
const FOLDERS: Record<Layer, string[]> = {
  root: ['index.tsx', 'boot.ts', 'app'],
  screen: ['editor', 'photos', 'pickers', 'print', 'import', 'start'],
  ui: ['grid'],
  frame: ['frame', 'styles'],
  // The console readers and the merge engine are plain functions over records, as the document model is.
  model: ['document', 'package', 'catalogues', 'import/readers', 'import/merge'],
  host: ['host'],
};

/** Higher imports lower. The model and the host each import only themselves. */
const RANK: Record<Layer, number> = { host: 0, model: 0, frame: 1, ui: 2, screen: 3, root: 4 };

const VIEW_LIBRARIES = new Set(['react', 'react-dom', 'zustand']);

/**
 * Imports that break a rule today, each `from -> to (rule)` as `arrowFaults` words it.
 * A move that mends one deletes its line; a line kept says why beside it.
 */
const KNOWN: string[] = [];

interface Place {
  layer: Layer;
  folder: string;
}

function placeOf(rel: string): Place | null {
  let best: Place | null = null;
  for (const [layer, folders] of Object.entries(FOLDERS) as [Layer, string[]][])
    for (const folder of folders)
      if ((rel === folder || rel.startsWith(folder + '/')) && (!best || folder.length > best.folder.length)) best = { layer, folder };
  return best;
}

/** Tests, their fixtures and the helpers only tests use: they may import across the house. */
export function isTestSupport(rel: string): boolean {
  return /\.test\.tsx?$/.test(rel) || /(^|\/)testing(\/|\.tsx?$)/.test(rel) || /Testing\.tsx?$/.test(rel) || /(^|\/)testChrome\.ts$/.test(rel) || /(^|\/)testingExports\.ts$/.test(rel);
}

const isFace = (rel: string) => /(^|\/)index\.tsx?$/.test(rel);

export type SourceFiles = Map<string, string>;

function readWeb(): SourceFiles {
  const files: SourceFiles = new Map();
  const walk = (dir: string) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (/\.tsx?$/.test(e.name)) files.set(path.relative(WEB, p).split(path.sep).join('/'), fs.readFileSync(p, 'utf8'));
    }
  };
  walk(WEB);
  return files;
}

function resolveImport(files: SourceFiles, from: string, spec: string): string | null {
  const base = path.posix.normalize(path.posix.join(path.posix.dirname(from), spec));
  for (const c of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]) if (files.has(c)) return c;
  return null;
}

/** Every rule an import breaks, one line each; and the loops between folders. */
export function arrowFaults(files: SourceFiles): string[] {
  const faults: string[] = [];
  const edges = new Map<string, Set<string>>();
  for (const [from, text] of files) {
    if (isTestSupport(from)) continue;
    const src = placeOf(from);
    if (!src) {
      faults.push(`${from} (in no layer)`);
      continue;
    }
    for (const { fileName: spec } of ts.preProcessFile(text, true, true).importedFiles) {
      if (!spec.startsWith('.')) {
        const pkg = spec.split('/')[0];
        if (VIEW_LIBRARIES.has(pkg) && (src.layer === 'model' || src.layer === 'host')) faults.push(`${from} -> ${spec} (${pkg} in the ${src.layer})`);
        continue;
      }
      const to = resolveImport(files, from, spec);
      if (!to) continue; // styles, data and other files that are no modules
      if (isTestSupport(to)) {
        faults.push(`${from} -> ${to} (a test helper)`);
        continue;
      }
      const dst = placeOf(to);
      if (!dst) continue;
      if (!edges.has(from)) edges.set(from, new Set());
      edges.get(from)!.add(to);
      if (src.folder === dst.folder) continue;
      if ((src.layer === 'model' || src.layer === 'host') && dst.layer !== src.layer) faults.push(`${from} -> ${to} (${src.layer} imports ${dst.layer})`);
      else if (RANK[dst.layer] > RANK[src.layer]) faults.push(`${from} -> ${to} (${src.layer} imports ${dst.layer})`);
      else if (src.layer === 'screen' && dst.layer === 'screen' && to !== `${dst.folder}/index.ts`) faults.push(`${from} -> ${to} (past ${dst.folder}/index.ts)`);
    }
  }
  return [...new Set(faults), ...folderLoops(edges)];
}

/** Folders whose files import each other's, round a loop; an index.ts only hands its folder's names on, so it is looked through. */
function folderLoops(edges: Map<string, Set<string>>): string[] {
  const through = (file: string, seen: Set<string>): string[] => {
    if (!isFace(file)) return [file];
    if (seen.has(file)) return [];
    seen.add(file);
    return [...(edges.get(file) ?? [])].flatMap((t) => through(t, seen));
  };
  const dirs = new Map<string, Set<string>>();
  for (const [from, tos] of edges) {
    if (isFace(from)) continue;
    const fd = path.posix.dirname(from);
    for (const t0 of tos)
      for (const t of through(t0, new Set())) {
        const td = path.posix.dirname(t);
        if (td === fd) continue;
        if (!dirs.has(fd)) dirs.set(fd, new Set());
        dirs.get(fd)!.add(td);
      }
  }
  // Tarjan's strongly connected components over the folders.
  let next = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const loops: string[] = [];
  const visit = (v: string) => {
    index.set(v, next);
    low.set(v, next++);
    stack.push(v);
    onStack.add(v);
    for (const w of dirs.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v)!, index.get(w)!));
    }
    if (low.get(v) === index.get(v)) {
      const loop: string[] = [];
      let w: string;
      do {
        w = stack.pop()!;
        onStack.delete(w);
        loop.push(w);
      } while (w !== v);
      if (loop.length > 1) loops.push(`loop: ${loop.sort().join(' <-> ')}`);
    }
  };
  for (const v of [...dirs.keys()].sort()) if (!index.has(v)) visit(v);
  return loops.sort();
}

describe('the page imports', () => {
  const faults = arrowFaults(readWeb());

  it('run one way, with no folder loops, but for the known exceptions', () => {
    expect(faults.filter((f) => !KNOWN.includes(f))).toEqual([]);
  });

  it('still break every known exception, so a mended one leaves the list', () => {
    expect(KNOWN.filter((k) => !faults.includes(k))).toEqual([]);
  });

  it('are caught against the direction, past a face, with a view library in the model, and round a loop', () => {
    const files: SourceFiles = new Map([
      ['document/a.ts', "import { x } from '../frame/store';\nimport { create } from 'zustand';"],
      ['frame/store/index.ts', "export * from './s';"],
      ['frame/store/s.ts', "import { f } from '../files/f';"],
      ['frame/files/f.ts', "import { s } from '../store';"],
      ['editor/e.tsx', "import { p } from '../print/inner';\nimport { q } from '../print';\nimport { g } from '../app/root';"],
      ['print/index.ts', "export { p } from './inner';"],
      ['print/inner.ts', ''],
      ['app/root.tsx', ''],
    ]);
    expect(arrowFaults(files)).toEqual([
      'document/a.ts -> frame/store/index.ts (model imports frame)',
      'document/a.ts -> zustand (zustand in the model)',
      'editor/e.tsx -> print/inner.ts (past print/index.ts)',
      'editor/e.tsx -> app/root.tsx (screen imports root)',
      'loop: frame/files <-> frame/store',
    ]);
  });
});
