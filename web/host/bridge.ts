// The one place where page code meets `window.__QVN__`. Every wrapper goes
// through `hostBridge()`, so tests can put a fake host in its place.

/** What the shell delivers to a listener: the event's name, its listener id and its payload. */
export interface HostEventRecord<P = unknown> {
  event: string;
  id: number;
  payload: P;
}

/** The object the shell injects into its own pages as `window.__QVN__`. */
export interface HostBridge {
  readonly os: string;
  readonly label: string;
  /** JSON call; rejects with the error text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Raw-bytes call: the body goes out as is, the answer comes back as an ArrayBuffer. */
  invokeBinary(cmd: string, args?: Record<string, unknown>, body?: BodyInit | null): Promise<ArrayBuffer>;
  /** Registers a host-event handler; resolves with the listener id. */
  listen(event: string, handler: (record: HostEventRecord) => void): Promise<number>;
  unlisten(event: string, eventId: number): Promise<unknown>;
  /** The CRC-32 of each 4 KiB block of a buffer a raw-bytes answer carried, where the shell gave them. */
  blockCrcs?(buffer: ArrayBuffer): ArrayBuffer | undefined;
}

/** The failure text of every wrapper outside the shell. */
export const NO_HOST_TEXT = 'host services are not available';

let injected: HostBridge | null | undefined;

/** Puts a bridge in place of `window.__QVN__` (tests); `null` simulates a page outside the shell. */
export function setHostBridge(bridge: HostBridge | null): void {
  injected = bridge;
}

/** Goes back to the bridge that the shell injected. */
export function resetHostBridge(): void {
  injected = undefined;
}

/** The bridge in use, or null outside the shell. */
export function hostBridge(): HostBridge | null {
  if (injected !== undefined) return injected;
  const g = globalThis as { __QVN__?: HostBridge };
  return g.__QVN__ ?? null;
}

/** Whether the page runs inside the native shell (its bridge is present). */
export function isInsideShell(): boolean {
  return hostBridge() !== null;
}

/** The label of the page's own window ("main", "print", …), or null outside the shell. */
export function currentWindowLabel(): string | null {
  const b = hostBridge();
  return b && typeof b.label === 'string' ? b.label : null;
}

/**
 * The text of a host failure. The bridge rejects with the text itself; a
 * failure of the transport (a thrown Error) is reduced to its message so
 * that callers always receive one text.
 */
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message || String(failure);
  if (failure && typeof failure === 'object' && typeof (failure as { message?: unknown }).message === 'string') {
    return (failure as { message: string }).message;
  }
  return String(failure);
}

function requireBridge(): HostBridge {
  const b = hostBridge();
  if (!b) throw NO_HOST_TEXT;
  return b;
}

/** A JSON call whose rejection is always one text. */
export async function call<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await requireBridge().invoke(cmd, args)) as T;
  } catch (e) {
    throw errorText(e);
  }
}

/** A raw-bytes call whose rejection is always one text. */
export async function callBinary(
  cmd: string,
  args: Record<string, unknown> = {},
  body?: ArrayBuffer | ArrayBufferView | readonly ArrayBufferView[] | null,
): Promise<ArrayBuffer> {
  let answer: unknown;
  try {
    answer = await requireBridge().invokeBinary(cmd, args, (body ?? null) as BodyInit | null);
  } catch (e) {
    throw errorText(e);
  }
  if (answer instanceof ArrayBuffer) return answer;
  if (ArrayBuffer.isView(answer)) {
    const v = answer as ArrayBufferView;
    if (v.byteOffset === 0 && v.byteLength === v.buffer.byteLength && v.buffer instanceof ArrayBuffer) return v.buffer;
    return new Uint8Array(v.buffer, v.byteOffset, v.byteLength).slice().buffer;
  }
  throw `unexpected answer of ${cmd}: not bytes`;
}
