// The shell's file-access and link rules, simplified to folder prefixes for
// the fake host: the same admissions for the same paths, without globs.

export const TRAVERSAL_TEXT = 'cannot traverse directory, rewrite the path without the use of `../`';
export const forbiddenText = (path: string) => `forbidden path: ${path}`;

/** The folders the fake host reports; a kind the system does not report is null. */
export interface FakeFolders {
  home: string;
  temporary: string;
  desktop: string | null;
  documents: string | null;
  downloads: string | null;
  appData: string;
}

export interface ScopeRule {
  folders: FakeFolders;
  allowedFiles: Set<string>;
  allowedFolders: { path: string; recursive: boolean }[];
}

const components = (p: string) => p.split(/[/\\]/);

export function hasParentStep(path: string): boolean {
  return components(path).includes('..');
}

// Separators alike, letters A to Z in either case; nothing else folded.
const fold = (s: string) => s.replace(/\\/g, '/').replace(/[A-Z]/g, (c) => c.toLowerCase());
const same = (a: string, b: string) => fold(a) === fold(b);
const below = (folder: string, p: string) => {
  const f = fold(folder).replace(/\/+$/, '');
  const q = fold(p);
  return q.length > f.length + 1 && q.startsWith(`${f}/`);
};
const directChild = (folder: string, p: string) => below(folder, p) && !fold(p).slice(fold(folder).length + 1).includes('/');
const baseName = (p: string) => components(p).pop() ?? '';

function userFolders(r: ScopeRule): string[] {
  const f = r.folders;
  return [f.home, f.temporary, f.desktop, f.documents, f.downloads].filter((x): x is string => !!x);
}

function runAllowed(r: ScopeRule, p: string): boolean {
  for (const a of r.allowedFiles) if (same(a, p)) return true;
  return r.allowedFolders.some((f) => same(f.path, p) || (f.recursive ? below(f.path, p) : directChild(f.path, p)));
}

/** Whether the shell admits `path` for the file command `cmd` (full name). */
export function ruleAdmits(r: ScopeRule, cmd: string, path: string): boolean {
  if (runAllowed(r, path)) return true;
  const inUser = userFolders(r).some((f) => below(f, path));
  const name = fold(baseName(path));
  const inData = directChild(r.folders.appData, path);
  const snapshot = inData && /^autosave(-[^/]*)?\.json$/.test(name);
  const tmpSnapshot = inData && /^autosave(-[^/]*)?\.json\.tmp-/.test(name);
  switch (cmd.slice(cmd.indexOf('|') + 1)) {
    case 'file_read':
      return inUser || snapshot;
    case 'file_copy':
      return inUser;
    case 'file_set_aside':
      return snapshot;
    case 'file_read_text':
      return snapshot;
    case 'file_write':
    case 'file_rename':
      return inUser || snapshot || tmpSnapshot;
    case 'file_exists':
      return inUser || snapshot || tmpSnapshot || same(r.folders.appData, path);
    case 'dir_create':
      return same(r.folders.appData, path);
    case 'file_remove':
      return (
        (inUser && baseName(path).includes('.tmp-')) ||
        snapshot ||
        tmpSnapshot ||
        (directChild(r.folders.temporary, path) && /-print-.*\.html$/.test(baseName(path)))
      );
    default:
      return false;
  }
}

/** The link rule: mail, telephone and web addresses, scheme exactly in lower case. */
export function linkAdmitted(url: string): boolean {
  return ['mailto:', 'tel:', 'http://', 'https://'].some((s) => url.startsWith(s));
}
