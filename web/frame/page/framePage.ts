// What the frame keeps for the life of one page: backups made, the snapshot
// this run owns, the recent paths seen, the settings handles, the identity,
// the photo drop target and the file lock. Each module keeps its own part as
// a slot of one page object; the root starts the page once, and each test
// starts a fresh one, so nothing carries over and no reset must be called in
// any order.

type Page = Map<object, unknown>;

let page: Page = new Map();

/** Starts a new page: every slot is made afresh on its next use. */
export function startFramePage(): void {
  page = new Map();
}

/** A part of the page's state, made by `make` the first time the page asks for it. */
export function pageSlot<T>(make: () => T): () => T {
  const slot = (): T => {
    if (!page.has(slot)) page.set(slot, make());
    return page.get(slot) as T;
  };
  return slot;
}
