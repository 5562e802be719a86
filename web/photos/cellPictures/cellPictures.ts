// The page's small pictures of photos in table cells: one per photo and cell
// size, made on demand by a few workers for the cells that are drawn, held in
// memory only (as small PNG byte objects) and dropped, oldest first, once
// more than a bound of them are no longer shown. A cell that is drawn again
// finds its picture at once. Where no picture can be made the cell shows the
// photo itself, as without them. Pictures of cells about to be drawn (the
// first rows of a list not shown yet) may be made ahead, after every picture
// that a drawn cell waits for.
import type { CellBox } from './coverSize';
import type { MakeReply, MakeRequest, SourceBytes } from './making';

export interface MakerLike {
  onmessage: ((e: MessageEvent<MakeReply>) => void) | null;
  onerror: ((e: ErrorEvent) => void) | null;
  postMessage(message: MakeRequest, transfer?: Transferable[]): void;
  terminate(): void;
}

type State = 'waiting' | 'making' | 'ready' | 'whole';

interface Entry {
  id: number;
  state: State;
  url: string | null;
  /** The picture is the box's size with its corners clear. */
  rounded: boolean;
  size: number;
  users: number;
  listeners: Set<() => void>;
  home: Map<string, Entry>;
  key: string;
  /** Held only until the entry is sent. */
  source: SourceBytes | null;
  /** The cells drawn in one go that first wanted it; -1 while only made ahead. */
  batch: number;
  mime: string;
  box: CellBox;
}

interface Slot {
  maker: MakerLike | null;
  busy: Entry | null;
  /** Ends an idle maker: a worker's heap keeps what it decoded until it collects, a stopped one gives it all back. */
  idleTimer: ReturnType<typeof setTimeout> | null;
}

export interface CellPicturesOptions {
  start: () => MakerLike | null;
  makers?: number;
  /** Bytes of pictures no cell shows that are kept for cells drawn again. */
  keepBytes?: number;
  objectUrl?: (b: Blob) => string;
  revoke?: (url: string) => void;
  /** How long a maker with nothing to make is kept before it is stopped. */
  idleMs?: number;
}

const boxKey = (box: CellBox) => `${box.w}x${box.h}${box.r ? ` r${box.r}` : ''}`;

export class CellPictures {
  private readonly bySource = new WeakMap<object, Map<string, Entry>>();
  private readonly byId = new Map<number, Entry>();
  /**
   * Waiting entries, in the order wanted. Those of the newest cells drawn are
   * made first, as a scroll is heading to them; among cells drawn in one go
   * the first drawn first, as rows are drawn from the view outwards.
   */
  private readonly queue: Entry[] = [];
  /** Entries made ahead of their cells, in the order asked, once nothing is wanted. */
  private readonly ahead: Entry[] = [];
  /** Photos once asked for ahead: asked again (after an edit, say), they are not made again once dropped. */
  private readonly askedAhead = new WeakSet<object>();
  private batch = 0;
  private batchOpen = false;
  /** Ready entries that no cell shows, oldest first. */
  private readonly idle = new Set<Entry>();
  private idleBytes = 0;
  private readonly slots: Slot[];
  private nextId = 1;
  private readonly keepBytes: number;
  private readonly objectUrl: (b: Blob) => string;
  private readonly revoke: (url: string) => void;
  private readonly start: () => MakerLike | null;
  private readonly idleMs: number;

  constructor(o: CellPicturesOptions) {
    this.start = o.start;
    this.idleMs = o.idleMs ?? 3000;
    this.slots = Array.from({ length: Math.max(1, o.makers ?? 2) }, () => ({ maker: null, busy: null, idleTimer: null }));
    this.keepBytes = o.keepBytes ?? 24 * 1024 * 1024;
    this.objectUrl = o.objectUrl ?? ((b) => URL.createObjectURL(b));
    this.revoke = o.revoke ?? ((u) => URL.revokeObjectURL(u));
  }

  /** The picture's address when made, null when the cell shows the photo itself, undefined while it is not known yet. */
  peek(source: SourceBytes, box: CellBox): string | null | undefined {
    const e = this.bySource.get(source)?.get(boxKey(box));
    if (!e) return undefined;
    if (e.state === 'ready') return e.url;
    return e.state === 'whole' ? null : undefined;
  }

  /** Whether the picture made is the box's size with its rounded corners clear, so that its cell need not clip it. */
  rounded(source: SourceBytes, box: CellBox): boolean {
    const e = this.bySource.get(source)?.get(boxKey(box));
    return !!e && e.state === 'ready' && e.rounded;
  }

  /** Asks for the picture for a drawn cell; `changed` is called once it is known. The answer releases it. */
  want(source: SourceBytes, mime: string, box: CellBox, changed: () => void): () => void {
    let home = this.bySource.get(source);
    if (!home) this.bySource.set(source, (home = new Map()));
    const key = boxKey(box);
    let e = home.get(key);
    const batch = this.currentBatch();
    if (!e) {
      e = this.entry(home, key, source, mime, box, batch);
      this.queue.push(e);
    } else if (e.state === 'waiting' && e.batch !== batch) {
      // Wanted again, or first by a cell: with the newest.
      const made = e.batch < 0 ? this.ahead : this.queue;
      made.splice(made.indexOf(e), 1);
      e.batch = batch;
      this.queue.push(e);
    }
    const entry = e;
    if (this.idle.delete(entry)) this.idleBytes -= entry.size;
    entry.users++;
    entry.listeners.add(changed);
    this.pump();
    let released = false;
    return () => {
      if (released) return;
      released = true;
      entry.listeners.delete(changed);
      if (--entry.users > 0) return;
      if (entry.state === 'waiting') {
        // No cell shows it any more: never made.
        this.queue.splice(this.queue.indexOf(entry), 1);
        entry.home.delete(entry.key);
      } else if (entry.state === 'ready') {
        this.idle.add(entry);
        this.idleBytes += entry.size;
        this.trim();
      }
    };
  }

  /**
   * Has the picture made once nothing drawn waits, for a cell that may soon
   * be drawn; kept as a picture no cell shows. A photo asked for once is not
   * asked for again.
   */
  makeAhead(source: SourceBytes, mime: string, box: CellBox): void {
    if (this.askedAhead.has(source)) return;
    this.askedAhead.add(source);
    let home = this.bySource.get(source);
    if (!home) this.bySource.set(source, (home = new Map()));
    const key = boxKey(box);
    if (home.has(key)) return;
    this.ahead.push(this.entry(home, key, source, mime, box, -1));
    this.pump();
  }

  private entry(home: Map<string, Entry>, key: string, source: SourceBytes, mime: string, box: CellBox, batch: number): Entry {
    const e: Entry = { id: this.nextId++, state: 'waiting', url: null, rounded: false, size: 0, users: 0, listeners: new Set(), home, key, source, mime, box, batch };
    home.set(key, e);
    return e;
  }

  /** The cells drawn in one go want their pictures within one task: a batch ends with it. */
  private currentBatch(): number {
    if (!this.batchOpen) {
      this.batchOpen = true;
      this.batch++;
      queueMicrotask(() => {
        this.batchOpen = false;
      });
    }
    return this.batch;
  }

  /** The first wanted of the newest batch, else the first asked for ahead. */
  private takeNext(): Entry | undefined {
    const q = this.queue;
    if (q.length === 0) return this.ahead.shift();
    let k = q.length - 1;
    while (k > 0 && q[k - 1].batch === q[q.length - 1].batch) k--;
    return q.splice(k, 1)[0];
  }

  private trim(): void {
    for (const e of this.idle) {
      if (this.idleBytes <= this.keepBytes) break;
      this.idle.delete(e);
      this.idleBytes -= e.size;
      e.home.delete(e.key);
      if (e.url) this.revoke(e.url);
    }
  }

  private pump(): void {
    for (const slot of this.slots) {
      if (slot.busy) continue;
      if (this.queue.length === 0 && this.ahead.length === 0) {
        this.stopWhenIdle(slot);
        continue;
      }
      if (slot.idleTimer !== null) {
        clearTimeout(slot.idleTimer);
        slot.idleTimer = null;
      }
      const maker = slot.maker ?? (slot.maker = this.startMaker(slot));
      const e = this.takeNext()!;
      if (!maker) {
        this.settle(e, 'whole', null, 0);
        continue;
      }
      this.send(slot, maker, e);
    }
  }

  private stopWhenIdle(slot: Slot): void {
    if (!slot.maker || slot.idleTimer !== null) return;
    slot.idleTimer = setTimeout(() => {
      slot.idleTimer = null;
      if (slot.busy || !slot.maker) return;
      slot.maker.terminate();
      slot.maker = null;
    }, this.idleMs);
  }

  private send(slot: Slot, maker: MakerLike, e: Entry): void {
    const source = e.source!;
    e.source = null;
    e.state = 'making';
    slot.busy = e;
    this.byId.set(e.id, e);
    // A photo read from a file is a view of the file's buffer: only its own range goes, moved.
    const bytes = source instanceof Uint8Array ? source.slice() : source;
    const message: MakeRequest = { id: e.id, bytes, mime: e.mime, box: e.box };
    try {
      maker.postMessage(message, bytes instanceof Uint8Array ? [bytes.buffer as ArrayBuffer] : []);
    } catch {
      slot.busy = null;
      this.byId.delete(e.id);
      this.settle(e, 'whole', null, 0);
    }
  }

  private startMaker(slot: Slot): MakerLike | null {
    const maker = this.start();
    if (!maker) return null;
    maker.onmessage = (ev) => {
      const reply = ev.data;
      const e = this.byId.get(reply.id);
      if (slot.busy === e) slot.busy = null;
      if (e) {
        this.byId.delete(reply.id);
        if ('picture' in reply) {
          e.rounded = !!reply.rounded;
          this.settle(e, 'ready', this.objectUrl(reply.picture), reply.picture.size);
        } else this.settle(e, 'whole', null, 0);
      }
      this.pump();
    };
    // A maker that dies shows its photo whole; the next picture starts another.
    maker.onerror = () => {
      if (slot.maker !== maker) return;
      slot.maker = null;
      maker.terminate();
      const e = slot.busy;
      slot.busy = null;
      if (e) {
        this.byId.delete(e.id);
        this.settle(e, 'whole', null, 0);
      }
      this.pump();
    };
    return maker;
  }

  private settle(e: Entry, state: 'ready' | 'whole', url: string | null, size: number): void {
    e.state = state;
    e.url = url;
    e.size = size;
    e.source = null;
    if (e.users === 0) {
      if (state === 'ready') {
        this.idle.add(e);
        this.idleBytes += size;
        this.trim();
      } else e.home.delete(e.key);
    }
    for (const f of [...e.listeners]) f();
  }
}

function startMaker(): MakerLike | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./makingWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

let shared: CellPictures | null = null;

/** The page's one set of cell pictures. */
export function cellPictures(): CellPictures {
  shared ??= new CellPictures({ start: startMaker });
  return shared;
}
