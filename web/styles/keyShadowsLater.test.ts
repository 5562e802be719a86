// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installKeyShadowsLater } from './keyShadowsLater';

const flushMutations = () => new Promise<void>((r) => setTimeout(r, 0));

function setUp() {
  let frame: (() => void) | null = null;
  const install = vi.fn();
  installKeyShadowsLater({ doc: document, install, afterFirstFrame: (run) => (frame = run) });
  return { install, firstFrame: () => frame?.() };
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('the keys’ shadow at start', () => {
  it('waits for the first frame while the page holds no key', async () => {
    const { install, firstFrame } = setUp();
    document.body.innerHTML = '<div class="qvn-start"><button class="qvn-press">OPEN</button></div>';
    await flushMutations();
    expect(install).not.toHaveBeenCalled();
    firstFrame();
    expect(install).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a key added', () => document.body.insertAdjacentHTML('beforeend', '<button class="qvn-key">RESTORE</button>')],
    ['an element made a key', () => document.querySelector('button')!.classList.add('qvn-key')],
  ])('draws at once for %s before the first frame, and only once', async (_name, change) => {
    document.body.innerHTML = '<button>OPEN</button>';
    const { install, firstFrame } = setUp();
    change();
    await flushMutations();
    expect(install).toHaveBeenCalledTimes(1);
    firstFrame();
    document.body.insertAdjacentHTML('beforeend', '<button class="qvn-key">DISCARD</button>');
    await flushMutations();
    expect(install).toHaveBeenCalledTimes(1);
  });

  it('draws at once when a key is there already', () => {
    document.body.innerHTML = '<button class="qvn-key">COPY THE DETAILS</button>';
    const { install } = setUp();
    expect(install).toHaveBeenCalledTimes(1);
  });
});
