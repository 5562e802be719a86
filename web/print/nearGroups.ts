// The print window on screen lays out only the groups of tiles near its
// view; a group far from it keeps its height and lays out none of its
// tiles. Laid out whole, a sheet of 10,000 fixtures held 700 MB of the web
// view's memory, and each part of a print laid it out again as it ended.
// The printer is shown every tile of its part (printParts.ts).
import { onHold } from './printStill';

/** The mark of a group laid out on screen. */
export const NEAR = 'data-qvn-near';

/** The height a far group keeps. */
export const GROUP_HEIGHT = '--qvn-group-height';

/** Far groups keep the height they had, and lay out nothing inside. */
export const NEAR_RULES = '@media screen{.tiles:not([data-qvn-near]){height:var(--qvn-group-height)}.tiles:not([data-qvn-near])>*{display:none}}';

/** A tile's height on screen before its group was laid out (a tile of one line, and its gap). */
const TILE_GUESS_PX = 77;

export type Observe = (groups: readonly Element[], seen: (group: Element, near: boolean) => void) => () => void;

function intersectionObserve(groups: readonly Element[], seen: (group: Element, near: boolean) => void): () => void {
  if (typeof IntersectionObserver === 'undefined') {
    groups.forEach((g) => seen(g, true));
    return () => undefined;
  }
  const o = new IntersectionObserver((entries) => entries.forEach((e) => seen(e.target, e.isIntersecting)), { rootMargin: '150% 0px' });
  groups.forEach((g) => o.observe(g));
  return () => o.disconnect();
}

const nearViews = new WeakMap<Document, ReadonlySet<Element>>();

/** The groups near the view of `doc`, as its observer last saw them; none where nothing watches them. */
export function groupsNearView(doc: Document): ReadonlySet<Element> | undefined {
  return nearViews.get(doc);
}

/**
 * Lays out on screen only the groups of `doc` near its view; returns the end
 * of it. A part of a print lays its own groups out on screen before it
 * prints (printParts.ts), whatever lies near the view: a tile laid out for
 * paper alone measured its text otherwise than one the screen had laid out,
 * and broke into other pages than the whole sheet laid out on screen did.
 * Once the part is printed the groups near the view are the ones laid out.
 */
export function layOutNearGroups(doc: Document, observe: Observe = intersectionObserve): () => void {
  const style = doc.createElement('style');
  style.textContent = NEAR_RULES;
  doc.head.appendChild(style);
  const groups = Array.from(doc.querySelectorAll('.tiles'));
  for (const g of groups) (g as HTMLElement).style.setProperty(GROUP_HEIGHT, `${g.children.length * TILE_GUESS_PX}px`);
  const near = new Set<Element>();
  nearViews.set(doc, near);
  const layOut = (group: Element, on: boolean) => {
    const el = group as HTMLElement;
    if (on) {
      el.setAttribute(NEAR, '');
      return;
    }
    // The height it was laid out with (the sheet's zoom left out), kept as it goes.
    if (el.hasAttribute(NEAR) && el.offsetHeight > 0) el.style.setProperty(GROUP_HEIGHT, `${el.offsetHeight}px`);
    el.removeAttribute(NEAR);
  };
  // While a part prints, only what is near is noted: the groups are laid out for it once it is printed.
  let printing = false;
  const stop = observe(groups, (group, isNear) => {
    if (isNear) near.add(group);
    else near.delete(group);
    if (!printing) layOut(group, isNear);
  });
  // After a part: every height read before any group changes, so that the page is laid out once, not once a group.
  const layOutNear = () => {
    const going = groups.filter((g) => !near.has(g) && g.hasAttribute(NEAR));
    const heights = going.map((g) => (g as HTMLElement).offsetHeight);
    going.forEach((g, i) => {
      if (heights[i] > 0) (g as HTMLElement).style.setProperty(GROUP_HEIGHT, `${heights[i]}px`);
      g.removeAttribute(NEAR);
    });
    near.forEach((g) => g.setAttribute(NEAR, ''));
  };
  const unwatch = onHold(
    doc,
    () => {
      printing = true;
    },
    () => {
      printing = false;
      layOutNear();
    },
  );
  return () => {
    stop();
    unwatch();
    style.remove();
    nearViews.delete(doc);
  };
}
