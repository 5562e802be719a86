import { afterEach, describe, expect, it, vi } from 'vitest';
import { registerPhotoDropTarget, routeDroppedPhotos } from '../frame/files/photoDrop';
import { handleFileDrag } from './dropRouting';

let unregister: (() => void) | null = null;
afterEach(() => {
  unregister?.();
  unregister = null;
});

function drop(paths: string[]) {
  const h = { setDropActive: vi.fn(), routePhotos: routeDroppedPhotos, openDocument: vi.fn() };
  handleFileDrag({ type: 'drop', paths, position: { x: 0, y: 0 } }, h);
  return h;
}

describe('file drops', () => {
  it.each([
    ['a text file and a .quorvane file open the .quorvane file', ['/h/notes.txt', '/h/b.quorvane'], '/h/b.quorvane'],
    ['the first document in the order given', ['/h/a.TESSARY', '/h/b.pallomir'], '/h/a.TESSARY'],
    ['text files only do nothing', ['/h/a.txt', '/h/b.md'], null],
    ['a photo with no panel open is ignored, the document opens', ['/h/p.jpg', '/h/a.tessary'], '/h/a.tessary'],
  ])('%s', (_, paths, opened) => {
    const h = drop(paths);
    expect(h.setDropActive).toHaveBeenCalledWith(false);
    expect(h.openDocument.mock.calls).toEqual(opened ? [[opened]] : []);
  });

  it('with the frames panel open, a document and a photo send only the photo to the panel', () => {
    const panel = vi.fn();
    unregister = registerPhotoDropTarget(panel);
    const h = drop(['/h/a.tessary', '/h/p.HEIC', '/h/q.png']);
    expect(panel).toHaveBeenCalledWith(['/h/p.HEIC', '/h/q.png']);
    expect(h.openDocument).not.toHaveBeenCalled();
  });

  it('with the panel open, a drop without photos opens the document', () => {
    const panel = vi.fn();
    unregister = registerPhotoDropTarget(panel);
    const h = drop(['/h/a.tessary']);
    expect(panel).not.toHaveBeenCalled();
    expect(h.openDocument).toHaveBeenCalledWith('/h/a.tessary');
  });

  it('with the panel open, a drop of no photo and no document goes to the panel, which says why it takes nothing', () => {
    const panel = vi.fn();
    unregister = registerPhotoDropTarget(panel);
    const h = drop(['/h/still.gif', '/h/notes.txt']);
    expect(panel).toHaveBeenCalledWith(['/h/still.gif', '/h/notes.txt']);
    expect(h.openDocument).not.toHaveBeenCalled();
    panel.mockClear();
    drop(['/h/still.gif', '/h/a.tessary']);
    expect(panel).not.toHaveBeenCalled();
  });

  it('dragging over marks the drop zone until it leaves', () => {
    const h = { setDropActive: vi.fn(), routePhotos: () => false, openDocument: vi.fn() };
    handleFileDrag({ type: 'enter', paths: ['/h/a.tessary'], position: { x: 1, y: 1 } }, h);
    handleFileDrag({ type: 'over', position: { x: 2, y: 2 } }, h);
    handleFileDrag({ type: 'leave' }, h);
    expect(h.setDropActive.mock.calls).toEqual([[true], [true], [false]]);
    expect(h.openDocument).not.toHaveBeenCalled();
  });
});
