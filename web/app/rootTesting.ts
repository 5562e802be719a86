// Shared set-up of the root's view tests: a fresh page with a document on disk.
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { makeShow } from '../frame/testing/fixtures';
import { packageBytes } from '../frame/testing/inProcessWorker';
import { DOCUMENTS, freshPage } from '../frame/testing/setup';
import type { FakeHostOptions } from '../host/testing/fakeHost';

export const HAMLET = `${DOCUMENTS}/Hamlet.tessary`;

const initialPrefs = uiPrefsStore.getState();

// Under jsdom, structuredClone makes objects of another realm, whose
// ArrayBuffers the packing code (rightly) does not take for buffers. The
// messages between page and packing worker hold only records, lists, texts,
// numbers, buffers, byte views and blobs; this clones those in this realm.
function sameRealmClone<T>(value: T): T {
  const copy = (v: unknown): unknown => {
    if (v === null || typeof v !== 'object') return v;
    if (v instanceof Blob) return v;
    if (v instanceof ArrayBuffer || Object.prototype.toString.call(v) === '[object ArrayBuffer]') {
      const bytes = new Uint8Array(v as ArrayBuffer);
      return new Uint8Array(bytes).buffer;
    }
    if (ArrayBuffer.isView(v)) {
      const view = v as ArrayBufferView;
      return new Uint8Array(new Uint8Array(view.buffer, view.byteOffset, view.byteLength));
    }
    if (Array.isArray(v)) return v.map(copy);
    const out: Record<string, unknown> = {};
    for (const [k, inner] of Object.entries(v)) out[k] = copy(inner);
    return out;
  };
  return copy(value) as T;
}

export async function rootPage(options: FakeHostOptions & { label?: string } = {}) {
  globalThis.structuredClone = sameRealmClone as typeof structuredClone;
  const page = freshPage(options);
  page.host.files.set(HAMLET, await packageBytes(makeShow()));
  uiPrefsStore.setState(initialPrefs, true);
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  return page;
}

export const key = (k: string, init: KeyboardEventInit = {}) =>
  new KeyboardEvent('keydown', { key: k, ctrlKey: true, cancelable: true, bubbles: true, ...init });
