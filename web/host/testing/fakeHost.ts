// An in-memory stand-in for the shell behind `window.__QVN__`, for Vitest.
// It speaks the same commands, argument records and answers as the shell,
// applies the same file-access and link rules for the windows `main` and
// `print` (simplified: folder prefixes instead of full glob patterns) and
// rejects with the same texts where they are fixed.
//
//   const host = installFakeHost({ startupFile: '/home/u/Documents/a.tessary' });
//   host.files.set('/home/u/Documents/a.tessary', bytes);
//   await fileRead('/home/u/Documents/a.tessary');
//   host.drop(['/mnt/usb/b.tessary']);      // admitted, then `file_drag` is emitted
//   host.requestClose();                    // `close_requested` when listened to
import { crc32 as zlibCrc32 } from 'node:zlib';
import { concatBytes } from '../../../tools/bytes';
import { setHostBridge, type HostBridge, type HostEventRecord } from '../bridge';
import type { FolderKind } from '../paths';
import type { MonitorInfo, PhysicalPosition, PhysicalSize } from '../windows';
import { forbiddenText, TRAVERSAL_TEXT, hasParentStep, ruleAdmits, linkAdmitted, type FakeFolders, type ScopeRule } from './fakeScopes';

export { TRAVERSAL_TEXT, forbiddenText, type FakeFolders } from './fakeScopes';

export const DEFAULT_FOLDERS: FakeFolders = {
  home: '/home/u',
  temporary: '/tmp',
  desktop: '/home/u/Desktop',
  documents: '/home/u/Documents',
  downloads: '/home/u/Downloads',
  appData: '/home/u/.local/share/com.drobnic.quorvane.desktop',
};

export interface FakeWindow {
  label: string;
  title: string;
  url: string;
  innerSize: PhysicalSize;
  outerSize: PhysicalSize;
  outerPosition: PhysicalPosition;
  minimized: boolean;
  maximized: boolean;
}

export interface FakeHostOptions {
  folders?: Partial<FakeFolders>;
  startupFile?: string | null;
  monitors?: MonitorInfo[];
  primaryMonitor?: number | null;
}

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
  label: string;
  body?: Uint8Array;
}

interface Listener {
  id: number;
  event: string;
  label: string;
  handler: (record: HostEventRecord) => void;
}

const HOST_LABELS = new Set(['main', 'print']);
const NOT_FOUND = (cmd: string) => `Command ${cmd} not found`;
const REFUSED = (cmd: string) => `command ${cmd} not allowed`;
const argError = (cmd: string, key: string) => `invalid args \`${key}\` for command \`${cmd}\``;

const DEFAULT_MONITOR: MonitorInfo = {
  name: 'fake-1',
  scaleFactor: 1,
  position: { x: 0, y: 0 },
  size: { width: 1920, height: 1080 },
  workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1050 } },
};

function parentOf(p: string): string {
  const i = Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\'));
  return i <= 0 ? '/' : p.slice(0, i);
}

function bytesOf(body: unknown): Uint8Array | null {
  if (body instanceof ArrayBuffer) return new Uint8Array(body.slice(0));
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength).slice();
  // Runs of bytes, as the command script takes them: one body, the runs one after another.
  if (Array.isArray(body)) {
    const runs = body.map(bytesOf);
    if (runs.some((r) => r === null)) return null;
    const out = new Uint8Array(runs.reduce((n, r) => n + r!.length, 0));
    let at = 0;
    for (const r of runs) {
      out.set(r!, at);
      at += r!.length;
    }
    return out;
  }
  return null;
}

export class FakeHost {
  readonly folders: FakeFolders;
  files = new Map<string, Uint8Array>();
  /** Each file's version, new at every putFile, write, copy and rename onto it: the stamp of a stretch. */
  private versions = new Map<string, number>();
  private lastVersion = 0;
  /** Each file's last change of status alone (a chmod, an extended attribute), when it came after its version. */
  private statusVersions = new Map<string, number>();
  private touch(path: string): void {
    this.versions.set(path, ++this.lastVersion);
    this.statusVersions.delete(path);
  }
  /** Changes the file's status alone, as a chmod or a sync tool's extended attribute does: only its change stamp moves. */
  touchStatus(path: string): void {
    this.statusVersions.set(path, ++this.lastVersion);
  }
  dirs = new Set<string>();
  /** Every file_write answered, in order: its path, `at`, how many bytes it wrote and whether more followed. */
  writes: { path: string; at: number | null; bytes: number; more: boolean }[] = [];
  /** Files and folders picked in a dialog or dropped in this run. */
  allowedFiles = new Set<string>();
  allowedFolders: { path: string; recursive: boolean }[] = [];
  windows = new Map<string, FakeWindow>();
  monitors: MonitorInfo[];
  primaryMonitor: number | null;
  startupFile: string | null;
  /** Settings files by name, each a key space. */
  settings = new Map<string, Map<string, unknown>>();
  /** Settings files that the next open finds damaged, sets aside (as `keptAs`) and opens empty. */
  damagedSettings = new Map<string, { keptAs: string; reason: string }>();
  /** Answers of the next open and save dialogs (a path, or null for cancel). */
  openDialogAnswers: (string | null)[] = [];
  saveDialogAnswers: (string | null)[] = [];
  openedLinks: string[] = [];
  printed: { label: string; widthMm: number; heightMm: number; marginMm: number }[] = [];
  /** Each print_part answer the page gave, in order. */
  partsAsked: { label: string; part: number; keep: number; done: boolean }[] = [];
  /** The picture bytes on the system clipboard, or null. */
  clipboardPicture: Uint8Array | null = null;
  /** The rectangles view_picture was asked for; each answer is opaque white of that size, or this refusal. */
  viewPictures: { x: number; y: number; width: number; height: number }[] = [];
  viewPictureRefusal: string | null = null;
  calls: FakeCall[] = [];
  private handles: string[] = [];
  private listeners = new Map<number, Listener>();
  private nextListener = 1;
  private failures: { cmd: string; message: string; times: number; match?: (args: Record<string, unknown>) => boolean }[] = [];
  private gates = new Map<string, Promise<void>>();

  constructor(options: FakeHostOptions = {}) {
    this.folders = { ...DEFAULT_FOLDERS, ...options.folders };
    this.startupFile = options.startupFile ?? null;
    this.monitors = options.monitors ?? [DEFAULT_MONITOR];
    this.primaryMonitor = options.primaryMonitor === undefined ? 0 : options.primaryMonitor;
    for (const f of Object.values(this.folders)) if (f && f !== this.folders.appData) this.addDirWithParents(f);
    this.addDirWithParents(parentOf(this.folders.appData));
    this.addWindow('main');
  }

  /** A bridge as the page in window `label` sees it. */
  bridge(label = 'main'): HostBridge {
    return Object.freeze({
      os: 'linux',
      label,
      invoke: (cmd: string, args: Record<string, unknown> = {}) => this.invoke(label, cmd, args),
      invokeBinary: (cmd: string, args: Record<string, unknown> = {}, body?: unknown) =>
        this.invokeBinary(label, cmd, args, body),
      listen: (event: string, handler: (record: HostEventRecord) => void) => this.listen(label, event, handler),
      unlisten: (event: string, id: number) => this.unlisten(label, event, id),
    }) as HostBridge;
  }

  addWindow(label: string, init: Partial<FakeWindow> = {}): FakeWindow {
    const w: FakeWindow = {
      label,
      title: 'QUORVANE',
      url: 'index.html',
      innerSize: { width: 1280, height: 800 },
      outerSize: { width: 1280, height: 837 },
      outerPosition: { x: 100, y: 50 },
      minimized: false,
      maximized: false,
      ...init,
    };
    this.windows.set(label, w);
    return w;
  }

  addDirWithParents(path: string): void {
    for (let p = path; p && !this.dirs.has(p); p = parentOf(p)) {
      this.dirs.add(p);
      if (p === '/') break;
    }
  }

  /** Puts a file (and its folders) in place, bypassing every rule. */
  putFile(path: string, content: string | Uint8Array): void {
    this.addDirWithParents(parentOf(path));
    this.files.set(path, typeof content === 'string' ? new TextEncoder().encode(content) : content.slice());
    this.touch(path);
  }

  text(path: string): string | undefined {
    const b = this.files.get(path);
    return b && new TextDecoder().decode(b);
  }

  /** The next `times` calls of `cmd` (full name, or the part after "|") fail with `message`. */
  fail(cmd: string, message: string, times = Infinity, match?: (args: Record<string, unknown>) => boolean): void {
    this.failures.push({ cmd, message, times, match });
  }

  /** Holds every call of `cmd` until the returned function is called. */
  hold(cmd: string): () => void {
    let open!: () => void;
    this.gates.set(cmd, new Promise<void>((r) => (open = r)));
    return () => {
      this.gates.delete(cmd);
      open();
    };
  }

  allowFile(path: string): void {
    this.allowedFiles.add(path);
  }

  allowFolder(path: string, recursive: boolean): void {
    this.allowedFolders.push({ path, recursive });
  }

  listenerCount(event: string, label = 'main'): number {
    return [...this.listeners.values()].filter((l) => l.event === event && l.label === label).length;
  }

  /** Delivers a host event to the listeners of window `label`. */
  emit(event: string, payload: unknown, label = 'main'): number {
    let n = 0;
    for (const l of [...this.listeners.values()]) {
      if (l.event !== event || l.label !== label) continue;
      l.handler({ event, id: l.id, payload });
      n += 1;
    }
    return n;
  }

  /** The user drops paths on the window: they are admitted first, then `file_drag` "drop" is sent. */
  drop(paths: string[], position: PhysicalPosition = { x: 10, y: 10 }, label = 'main'): void {
    for (const p of paths) {
      if (this.dirs.has(p)) this.allowFolder(p, true);
      else this.allowFile(p);
    }
    this.emit('file_drag', { type: 'drop', paths, position }, label);
  }

  /** The user asks to close the window: reported while listened to, else it closes. True when it closed. */
  requestClose(label = 'main'): boolean {
    if (this.emit('close_requested', null, label) > 0) return false;
    this.windows.delete(label);
    return true;
  }

  private rule(): ScopeRule {
    return { folders: this.folders, allowedFiles: this.allowedFiles, allowedFolders: this.allowedFolders };
  }

  private checkPath(cmd: string, path: string): void {
    if (hasParentStep(path)) throw TRAVERSAL_TEXT;
    if (!ruleAdmits(this.rule(), cmd, path)) throw forbiddenText(path);
  }

  private async enter(label: string, cmd: string, args: Record<string, unknown>, body?: Uint8Array) {
    this.calls.push({ cmd, args, label, ...(body ? { body } : {}) });
    await Promise.resolve();
    const short = cmd.slice(cmd.indexOf('|') + 1);
    const gate = this.gates.get(cmd) ?? this.gates.get(short);
    if (gate) await gate;
    const f = this.failures.find((x) => (x.cmd === cmd || x.cmd === short) && x.times > 0 && (!x.match || x.match(args)));
    if (f) {
      f.times -= 1;
      throw f.message;
    }
    if (cmd.startsWith('plugin:') && !HOST_LABELS.has(label)) throw REFUSED(cmd);
  }

  private async invokeBinary(label: string, cmd: string, args: Record<string, unknown>, body: unknown): Promise<ArrayBuffer> {
    const bytes = body == null ? new Uint8Array(0) : bytesOf(body);
    if (!bytes) throw 'the body of a raw-bytes call must be an ArrayBuffer or a typed array';
    await this.enter(label, cmd, args, bytes);
    if (cmd === 'plugin:fs|file_read') {
      const path = str(cmd, args, 'path');
      this.checkPath(cmd, path);
      const b = this.files.get(path);
      if (!b) throw `No such file or directory: ${path}`;
      if (args.offset == null && args.length == null) return b.slice().buffer;
      // A stretch: the size, a stamp (the file's version here) and a change stamp (its version or status
      // change), 8 little-endian bytes each, then the bytes.
      const offset = Number(args.offset ?? 0);
      const out = new Uint8Array(24 + Math.max(0, Math.min(Number(args.length ?? Infinity), b.length - offset)));
      const head = new DataView(out.buffer);
      head.setUint32(0, b.length, true);
      head.setUint32(8, this.versions.get(path) ?? 0, true);
      head.setUint32(16, this.statusVersions.get(path) ?? this.versions.get(path) ?? 0, true);
      out.set(b.subarray(offset, offset + out.length - 24), 24);
      return out.buffer;
    }
    if (cmd === 'plugin:fs|file_write') {
      const path = str(cmd, args, 'path');
      this.checkPath(cmd, path);
      if (this.dirs.has(path)) throw `Is a directory: ${path}`;
      if (!this.dirs.has(parentOf(path))) throw `No such file or directory: ${path}`;
      const written = args.from === undefined ? bytes : this.assembled(cmd, path, args, bytes);
      if (args.at == null) {
        this.files.set(path, written);
      } else {
        // Going on with a file an earlier call began, from exactly its end.
        const before = this.files.get(path);
        if (!before) throw `cannot write ${path}: No such file or directory`;
        if (before.length !== args.at) throw `cannot write ${path}: the file is not ${String(args.at)} bytes long`;
        const out = new Uint8Array(before.length + written.length);
        out.set(before);
        out.set(written, before.length);
        this.files.set(path, out);
      }
      this.touch(path);
      this.writes.push({ path, at: typeof args.at === 'number' ? args.at : null, bytes: written.length, more: args.more === true });
      return new ArrayBuffer(0);
    }
    if (cmd === 'clipboard_image') return (this.clipboardPicture ?? new Uint8Array(0)).slice().buffer;
    if (cmd === 'view_picture') {
      this.viewPictures.push({ x: Number(args.x), y: Number(args.y), width: Number(args.width), height: Number(args.height) });
      if (this.viewPictureRefusal) throw this.viewPictureRefusal;
      const w = Math.round(Number(args.width));
      const h = Math.round(Number(args.height));
      const out = new Uint8Array(8 + w * h * 4);
      const head = new DataView(out.buffer);
      head.setUint32(0, w, true);
      head.setUint32(4, h, true);
      out.fill(255, 8);
      return out.buffer;
    }
    throw `${cmd} has no raw-bytes form`;
  }

  // file_write with `from` and `pieces`: the body's bytes between checked ranges of another file.
  private assembled(cmd: string, path: string, args: Record<string, unknown>, body: Uint8Array): Uint8Array {
    const from = str(cmd, args, 'from');
    const unreadable = (cause: unknown) => `cannot write ${path}: the bytes of ${from} cannot be copied: ${String(cause)}`;
    this.checkPath(cmd, from);
    const source = this.files.get(from);
    if (!source) throw unreadable(`cannot read ${from}: No such file or directory`);
    const pieces = args.pieces;
    if (!Array.isArray(pieces)) throw `invalid args \`pieces\` for command \`${cmd}\`: expected an array`;
    const parts: Uint8Array[] = [];
    let used = 0;
    for (const p of pieces as number[][]) {
      if (p.length === 1) {
        if (p[0] > body.length - used) throw `cannot write ${path}: the pieces ask for more bytes than were sent`;
        parts.push(body.subarray(used, (used += p[0])));
        continue;
      }
      const [at, length, crc] = p;
      const range = source.subarray(at, at + length);
      if (range.length !== length || zlibCrc32(range) !== crc) throw `cannot write ${path}: the bytes of ${from} are not the ones expected`;
      parts.push(range);
    }
    if (used !== body.length) throw `cannot write ${path}: the pieces leave bytes that were sent unused`;
    return concatBytes(...parts);
  }

  private async invoke(label: string, cmd: string, args: Record<string, unknown>): Promise<unknown> {
    await this.enter(label, cmd, args);
    const w = () => {
      const l = str(cmd, args, 'label');
      const win = this.windows.get(l);
      if (!win) throw `window not found: ${l}`;
      return win;
    };
    switch (cmd) {
      case 'plugin:fs|file_read':
      case 'plugin:fs|file_write':
        throw `${cmd} travels as raw bytes only`;
      case 'plugin:fs|file_read_text': {
        const path = str(cmd, args, 'path');
        this.checkPath(cmd, path);
        const b = this.files.get(path);
        if (!b) throw `No such file or directory: ${path}`;
        try {
          return new TextDecoder('utf-8', { fatal: true }).decode(b);
        } catch {
          throw `cannot read ${path} as text: it is not valid UTF-8`;
        }
      }
      case 'plugin:fs|file_exists': {
        const path = str(cmd, args, 'path');
        this.checkPath(cmd, path);
        return this.files.has(path) || this.dirs.has(path);
      }
      case 'plugin:fs|dir_create': {
        const path = str(cmd, args, 'path');
        const recursive = args.recursive === true;
        this.checkPath(cmd, path);
        if (this.files.has(path)) throw `File exists: ${path}`;
        if (!recursive && !this.dirs.has(parentOf(path))) throw `No such file or directory: ${path}`;
        this.addDirWithParents(path);
        return null;
      }
      case 'plugin:fs|file_copy':
      case 'plugin:fs|file_rename': {
        const from = str(cmd, args, 'from');
        const to = str(cmd, args, 'to');
        this.checkPath(cmd, from);
        this.checkPath(cmd, to);
        const b = this.files.get(from);
        if (!b) throw `No such file or directory: ${from}`;
        if (!this.dirs.has(parentOf(to))) throw `No such file or directory: ${to}`;
        if (cmd.endsWith('file_rename')) this.files.delete(from);
        // A copy asked for as a link shares the bytes, as another name of the same file would.
        this.files.set(to, cmd.endsWith('file_copy') && args.link !== true ? b.slice() : b);
        this.touch(to);
        return null;
      }
      case 'plugin:fs|file_set_aside': {
        const path = str(cmd, args, 'path');
        this.checkPath(cmd, path);
        const b = this.files.get(path);
        if (!b) throw `cannot set aside ${path}: No such file or directory`;
        let to = `${path}.damaged-${Date.now()}`;
        for (let n = 1; this.files.has(to); n++) to = `${path}.damaged-${Date.now()}-${n}`;
        this.files.delete(path);
        this.files.set(to, b);
        this.touch(to);
        return to;
      }
      case 'plugin:fs|file_remove': {
        const path = str(cmd, args, 'path');
        this.checkPath(cmd, path);
        if (!this.files.delete(path)) throw `No such file or directory: ${path}`;
        return null;
      }
      case 'plugin:dialog|dialog_open_file': {
        const answer = this.openDialogAnswers.shift() ?? null;
        if (answer !== null) this.allowFile(answer);
        return answer;
      }
      case 'plugin:dialog|dialog_save_file': {
        const answer = this.saveDialogAnswers.shift() ?? null;
        if (answer !== null) this.allowFile(answer);
        return answer;
      }
      case 'plugin:store|settings_open': {
        const name = str(cmd, args, 'name');
        const aside = this.damagedSettings.get(name);
        this.damagedSettings.delete(name);
        // A damaged file is kept under another name and the key space starts empty.
        if (aside || !this.settings.has(name)) this.settings.set(name, new Map());
        this.handles.push(name);
        return aside ? { handle: this.handles.length, setAside: aside.keptAs, reason: aside.reason } : this.handles.length;
      }
      case 'plugin:store|settings_get': {
        const space = this.space(cmd, args);
        const key = str(cmd, args, 'key');
        return space.has(key) ? { value: structuredClone(space.get(key)) } : {};
      }
      case 'plugin:store|settings_set': {
        const space = this.space(cmd, args);
        const key = str(cmd, args, 'key');
        if (!('value' in args)) throw argError(cmd, 'value');
        space.set(key, structuredClone(args.value));
        return null;
      }
      case 'plugin:path|folder_path': {
        const kind = str(cmd, args, 'kind') as FolderKind;
        if (!(kind in this.folders)) throw `unknown folder kind: ${kind}`;
        const path = this.folders[kind];
        if (!path) throw `the system reports no ${kind} folder`;
        return path;
      }
      case 'plugin:path|path_join': {
        const folder = str(cmd, args, 'folder');
        const name = str(cmd, args, 'name');
        if (!folder) return name;
        return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
      }
      case 'plugin:opener|link_open': {
        const url = str(cmd, args, 'url');
        const program = typeof args.program === 'string' ? args.program : null;
        if (!linkAdmitted(url) || program) {
          throw `Not allowed to open url ${url}${program ? ` with ${program}` : ''}`;
        }
        this.openedLinks.push(url);
        return null;
      }
      case 'plugin:window|window_set_title':
        w().title = str(cmd, args, 'title');
        return null;
      case 'plugin:window|window_destroy':
        this.windows.delete(w().label);
        return null;
      case 'plugin:window|window_list':
        return [...this.windows.keys()];
      case 'plugin:window|monitor_list':
        return structuredClone(this.monitors);
      case 'plugin:window|monitor_primary':
        return this.primaryMonitor === null ? null : structuredClone(this.monitors[this.primaryMonitor] ?? null);
      case 'plugin:window|window_set_size': {
        const win = w();
        win.innerSize = { width: num(cmd, args, 'width'), height: num(cmd, args, 'height') };
        win.outerSize = { width: win.innerSize.width, height: win.innerSize.height + 37 };
        return null;
      }
      case 'plugin:window|window_set_position': {
        const win = w();
        win.outerPosition = { x: num(cmd, args, 'x'), y: num(cmd, args, 'y') };
        return null;
      }
      case 'plugin:window|window_maximize':
        w().maximized = true;
        return null;
      case 'plugin:window|window_is_minimized':
        return w().minimized;
      case 'plugin:window|window_is_maximized':
        return w().maximized;
      case 'plugin:window|window_outer_position':
        return { ...w().outerPosition };
      case 'plugin:window|window_outer_size':
        return { ...w().outerSize };
      case 'plugin:window|window_inner_size':
        return { ...w().innerSize };
      case 'plugin:webview|webview_window_open': {
        const l = str(cmd, args, 'label');
        if (this.windows.has(l)) throw `a window labelled ${l} already exists`;
        const width = num(cmd, args, 'width');
        const height = num(cmd, args, 'height');
        this.addWindow(l, {
          title: str(cmd, args, 'title'),
          url: str(cmd, args, 'url'),
          innerSize: { width, height },
          outerSize: { width, height: height + 37 },
        });
        return null;
      }
      case 'get_startup_file':
        return this.startupFile;
      case 'bookmark_create':
        str(cmd, args, 'path');
        return null;
      case 'bookmark_open':
        str(cmd, args, 'bookmark');
        throw 'закладки нужны только на macOS';
      case 'print_sheet': {
        const l = str(cmd, args, 'label');
        const [widthMm, heightMm, marginMm] = ['widthMm', 'heightMm', 'marginMm'].map((k) => num(cmd, args, k));
        if (!this.windows.has(l)) throw `окно «${l}» не найдено`;
        this.printed.push({ label: l, widthMm, heightMm, marginMm });
        return null;
      }
      case 'print_part': {
        const l = str(cmd, args, 'label');
        const [part, keep] = ['part', 'keep'].map((k) => num(cmd, args, k));
        if (!this.windows.has(l)) throw `окно «${l}» не найдено`;
        this.partsAsked.push({ label: l, part, keep, done: args.done === true });
        return null;
      }
      default:
        throw NOT_FOUND(cmd);
    }
  }

  private space(cmd: string, args: Record<string, unknown>): Map<string, unknown> {
    const h = args.handle;
    if (typeof h !== 'number') throw argError(cmd, 'handle');
    const name = this.handles[h - 1];
    if (name === undefined) throw `no settings file is open with handle ${h}`;
    return this.settings.get(name)!;
  }

  private async listen(label: string, event: string, handler: (record: HostEventRecord) => void): Promise<number> {
    await this.enter(label, 'plugin:event|event_listen', { event });
    const id = this.nextListener++;
    this.listeners.set(id, { id, event, label, handler });
    return id;
  }

  private async unlisten(label: string, event: string, id: number): Promise<null> {
    await this.enter(label, 'plugin:event|event_unlisten', { event, eventId: id });
    this.listeners.delete(id);
    return null;
  }
}

function str(cmd: string, args: Record<string, unknown>, key: string): string {
  const v = args[key];
  if (typeof v !== 'string') throw argError(cmd, key);
  return v;
}

function num(cmd: string, args: Record<string, unknown>, key: string): number {
  const v = args[key];
  if (typeof v !== 'number' || !Number.isFinite(v)) throw argError(cmd, key);
  return v;
}

/** Makes a fake host and puts its `label` window's bridge in place of `window.__QVN__`. */
export function installFakeHost(options: FakeHostOptions & { label?: string } = {}): FakeHost {
  const host = new FakeHost(options);
  setHostBridge(host.bridge(options.label ?? 'main'));
  return host;
}
