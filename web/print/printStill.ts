// While the web view lays a part of the sheet out for paper and draws its
// pages, nothing of the page that is laid out may change: a change is then
// laid out again without the pages' breaks, and the pages drawn after it
// come out wrong. What the print window does of itself meanwhile (photos and
// tiles shown near the view, the fit to the window) waits until the part is
// printed.
interface Hold {
  waiting: (() => void)[];
}

const held = new WeakMap<Document, Hold>();
const watchers = new WeakMap<Document, { before: () => void; after: () => void }[]>();

/** `before` runs as a hold starts (before it holds), `after` as it ends (after what waited). */
export function onHold(doc: Document, before: () => void, after: () => void): () => void {
  const list = watchers.get(doc) ?? [];
  const w = { before, after };
  list.push(w);
  watchers.set(doc, list);
  return () => {
    const at = list.indexOf(w);
    if (at >= 0) list.splice(at, 1);
  };
}

export function holdStill(doc: Document): void {
  if (held.has(doc)) return;
  for (const w of watchers.get(doc) ?? []) w.before();
  held.set(doc, { waiting: [] });
}

/** Ends the hold, and does what waited for it in order. */
export function letGo(doc: Document): void {
  const hold = held.get(doc);
  if (!hold) return;
  held.delete(doc);
  hold.waiting.forEach((f) => f());
  for (const w of watchers.get(doc) ?? []) w.after();
}

/** Runs `change` now, or once the hold on `doc` ends. */
export function whenStill(doc: Document, change: () => void): void {
  const hold = held.get(doc);
  if (hold) hold.waiting.push(change);
  else change();
}
