// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../document';
import { revisionStamp, renderSheetHtml } from './renderSheet';
import { sheetPageScript } from './sheetStyles';

const jpeg = (data: string) => ({ base64: data, mime: 'image/jpeg', ext: 'jpg' });
const stroke = { v: 1 as const, strokes: [{ c: '#FFD34D', w: 0.004, pts: [0.1, 0.1, 0.5, 0.5] }] };
const slots = <T,>(byIndex: Record<number, T>) => [0, 1, 2, 3, 4, 5].map((i) => byIndex[i] ?? null);

function show(extra: Record<string, unknown> = {}): ShowPackage {
  return normalizePackage({
    meta: { showId: 's', revision: 3, revisionAt: '2026-03-05T10:00:00', locked: true, modified: '2026-03-05T10:00:00' },
    show: { title: 'Hamlet', light_designer: 'Ann Lee', director: 'Bo' },
    fixtures: [
      { id: 'f1', channel: '7', dmx: '1.5', type: 'Profile', brand: 'ETC', model: 'S4', variant: '26°', gel: 'L201+X99', gobo: '71005', position: 'FOH 1', locationPlaceName: 'Bridge', purpose: 'Key', focus: 'DSC' },
      { id: 'f2', channel: '1234', dmx: '', type: 'Wash' },
      { id: 'f3', channel: '', type: 'Spot' },
      { id: 'f4', channel: '7', type: 'Twin' },
    ],
    presets: [{ id: 'p1', number: '5', name: 'Warm', description: 'amber' }],
    cues: [
      { id: 'c1', number: 'Q 12', time: '3/5', action: 'Go cue 4 / plain | Go cue 5' },
      { id: 'c2', number: 'Q', time: '' },
    ],
    groups: [{ id: 'g1', number: '1', name: 'Front', description: '7-1234-? front wash', members: ['f1', 'f2', 'f3', 'f4'] }],
    ...extra,
  } as never);
}

function render(pkg: ShowPackage, options: Record<string, unknown> = {}): Document {
  const html = renderSheetHtml({ ...pkg, groups: pkg.groups ?? [], options: options as never });
  return new DOMParser().parseFromString(html, 'text/html');
}

const texts = (doc: Document, selector: string) => Array.from(doc.querySelectorAll(selector)).map((e) => e.textContent);

describe('sheet document', () => {
  it('opens dark with its faces, stylesheet, theme button, cover, sections in order, viewer and script', () => {
    const doc = render(show());
    expect(doc.documentElement.getAttribute('lang')).toBe('en');
    expect(doc.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(doc.head.querySelectorAll('style')).toHaveLength(2);
    expect(doc.querySelector('title')).toBeNull();
    expect(doc.getElementById('themeBtn')!.textContent).toBe('Light');
    expect(Array.from(doc.querySelectorAll('section.sheet')).map((s) => s.id)).toEqual(['cover', 'cues', 'presets', 'groups', 'fixtures']);
    expect(doc.querySelector('#lb #lbw #lbimg')).not.toBeNull();
    expect(doc.querySelectorAll('script')).toHaveLength(1);
    expect(doc.querySelector('script')!.textContent).toBe(sheetPageScript);
    expect(texts(doc, '.navcard .n')).toEqual(['2', '1', '1', '4']);
  });

  it('an empty title prints UNTITLED and the footers begin with the next part', () => {
    const doc = render(show({ show: { title: '', light_designer: 'Ann' } }));
    expect(doc.querySelector('h1.af-title')!.textContent).toBe('UNTITLED');
    expect(doc.querySelector('#cover .fmeta')!.textContent).toBe('Lighting Designer — Ann  ·  Cover  ·  UPDATE 3 · 05.03.2026');
  });

  it.each([
    [undefined, ''],
    [{ revision: 0, locked: false, revisionAt: '2026-01-01T00:00:00Z' }, 'UPDATE 0 · DRAFT'],
    [{ revision: 4, locked: false, revisionAt: '2026-01-01T00:00:00Z' }, 'UPDATE 4 · DRAFT'],
    [{ revision: 3, locked: true, revisionAt: '2026-03-05T10:00:00' }, 'UPDATE 3 · 05.03.2026'],
    [{ revision: 3, locked: true, revisionAt: 'not a date' }, 'UPDATE 3'],
  ])('stamp of %j', (meta, stamp) => {
    expect(revisionStamp(meta as never)).toBe(stamp);
  });

  it('chosen empty sections print a dash; groups without groups print nothing', () => {
    const doc = render(show({ cues: [], groups: [] }));
    expect(doc.getElementById('groups')).toBeNull();
    expect(texts(doc, '.navcard .k')).toEqual(['Cues', 'Presets', 'Fixtures']);
    expect(doc.querySelector('#cues .doc-kind')!.textContent).toBe('CUES · 0');
    expect(texts(doc, '#cues > .sub')).toEqual(['—']);
    expect(doc.querySelector('#cues footer')).not.toBeNull();
  });

  it('leaves out sections not chosen, cover and its cards with them', () => {
    const doc = render(show(), { sections: { cues: false, presets: false, groups: false } });
    expect(Array.from(doc.querySelectorAll('section.sheet')).map((s) => s.id)).toEqual(['cover', 'fixtures']);
    expect(texts(doc, '.navcard .k')).toEqual(['Fixtures']);
  });

  it('cue numbers lose their Q; times and commands are kept apart', () => {
    const doc = render(show());
    expect(texts(doc, '#cues .c-ch .ch')).toEqual(['12', '—']);
    expect(texts(doc, '#cues .tval')).toEqual(['3/5', '—']);
    const action = doc.querySelector('#cues .c-type .nval')!;
    expect(texts(action as never, 'span.cmd')).toEqual(['Go cue 4', 'Go cue 5']);
    expect(texts(action as never, 'span.cmdsep')).toEqual([' / ', ' | ']);
    expect(action.textContent).toBe('Go cue 4 / plain | Go cue 5');
  });

  it('channels, DMX badges, type and location lines of fixtures', () => {
    const doc = render(show());
    expect(texts(doc, '#fixtures .c-ch .ch')).toEqual(['007', '1234', '—', '007']);
    // Four and five digits are set smaller, to fit the cell on one line.
    expect(Array.from(doc.querySelectorAll('#fixtures .c-ch .ch')).map((e) => e.className)).toEqual(['ch', 'ch ch4', 'ch', 'ch']);
    const arena = render(show({ fixtures: [{ id: 'f9', channel: '10100', type: 'Spot' }] }));
    expect(arena.querySelector('#fixtures .c-ch .ch')!.className).toBe('ch ch5');
    expect(texts(doc, '#fixtures .c-ch .addr')).toEqual(['U01.A005']);
    expect(texts(doc, '#fixtures .tile:first-of-type .c-type .nsub')).toEqual(['ETC S4 26°']);
    expect(texts(doc, '#fixtures .tile:first-of-type .c-loc > div')).toEqual(['FOH 1', 'Bridge']);
    expect(texts(doc, '#fixtures .tile:first-of-type .c-focus .fval')).toEqual(['Key — DSC']);
    expect(texts(doc, '#fixtures .tile:nth-of-type(2) .c-focus .nsub')).toEqual(['—']);
  });

  it('a catalogue gel, an unknown gel and a gobo each get a line', () => {
    const doc = render(show());
    const lines = Array.from(doc.querySelectorAll('#fixtures .tile:first-of-type .gline'));
    expect(lines.map((l) => l.querySelector('.gcode')!.textContent)).toEqual(['LEE L201', 'X99', '71005']);
    expect(lines[0].querySelector('.sw')!.getAttribute('style')).toBe('background:#C3E1FA');
    expect(lines[0].querySelector('.gname')!.textContent).toBe('Full C.T. Blue · Colour Correction / Technical');
    expect(lines[1].querySelector('.sw')!.getAttribute('style')).toBe('background:transparent;border-style:dashed');
    expect(lines[1].querySelector('.gname')).toBeNull();
    expect(lines[2].querySelector('.sw')!.className).toBe('sw swgobo');
    expect(lines[2].querySelector('.gname')!.textContent).toBe('Bark Breakup 1 · Steel');
    expect(texts(doc, '#fixtures .tile:nth-of-type(2) .c-gel .sub')).toEqual(['—']);
  });

  it('group chips once per channel and "?" per member without one; the description loses its channel prefix', () => {
    const doc = render(show());
    expect(texts(doc, '#groups .gchip')).toEqual(['7', '1234', '?']);
    expect(texts(doc, '#groups .c-type .nsub')).toEqual(['4 FIXTURES']);
    expect(texts(doc, '#groups .c-focus .fval')).toEqual(['front wash']);
    const bare = render(show({ groups: [{ id: 'g', number: '2', name: '', description: '7', members: ['f4'] }] }));
    expect(texts(bare, '#groups .c-focus .nsub')).toEqual(['—']);
    expect(texts(bare, '#groups .c-type .nsub')).toEqual(['1 FIXTURE']);
  });

  it('photos pack to the front of three cells; marks lie over them', () => {
    const pkg = show();
    pkg.presets = [{ ...pkg.presets[0], photos: slots({ 1: jpeg('QQ=='), 4: jpeg('Ug==') }), photoMarks: slots({ 1: stroke }) }];
    const doc = render(pkg);
    const cells = Array.from(doc.querySelectorAll('#presets .photos > div'));
    expect(cells.map((c) => c.className)).toEqual(['pcell', 'pcell empty', 'pcell empty']);
    expect(cells[0].querySelector('img')!.getAttribute('src')).toBe('data:image/jpeg;base64,QQ==');
    expect(cells[0].querySelector('svg.marks')).not.toBeNull();
    expect(doc.querySelectorAll('#fixtures .tile .photos')).toHaveLength(4);
  });

  it.each([
    ['cut to its cell, no marks: in the flow, with nothing to place', { left: 0, top: -0.02, width: 100, height: 100.03 }, false, 'pcell flat', null],
    ['cut to its cell, with marks: placed under them', { left: 0, top: 0, width: 100, height: 100 }, true, 'pcell', null],
    ['larger than its cell: placed and cut by it', { left: -12.5, top: 0, width: 125, height: 100 }, false, 'pcell', 'left:-12.5%;top:0%;width:125%;height:100%'],
  ])('a photo held apart from the print sheet, %s', (_, box, marked, cls, style) => {
    const photo = jpeg('QQ==');
    const pkg = show();
    pkg.presets = [{ ...pkg.presets[0], photos: slots({ 0: photo }), photoMarks: marked ? slots({ 0: stroke }) : slots({}) }];
    const html = renderSheetHtml({ ...pkg, groups: pkg.groups ?? [], placeholders: new Map([[photo, { index: 4, src: 'data:image/bmp;base64,Qk0=', box }]]) });
    const cell = new DOMParser().parseFromString(html, 'text/html').querySelector('#presets .photos > div')!;
    expect(cell.className).toBe(cls);
    const img = cell.querySelector('img')!;
    expect([img.getAttribute('data-qvn-photo'), img.getAttribute('src'), img.getAttribute('style')]).toEqual(['4', 'data:image/bmp;base64,Qk0=', style]);
  });

  it('photos off: no strip, no poster, only the viewer image', () => {
    const pkg = show();
    pkg.show = { ...pkg.show, photos: slots({ 0: jpeg('QQ==') }) };
    expect(render(pkg).querySelectorAll('img.af-poster')).toHaveLength(1);
    const doc = render(pkg, { photos: false });
    expect(doc.querySelectorAll('.photos')).toHaveLength(0);
    expect(Array.from(doc.querySelectorAll('img')).map((i) => i.id)).toEqual(['lbimg']);
  });

  it('credits in order and facts joined', () => {
    const doc = render(show({ show: { title: 'T', director: 'D', stage_manager: 'S', operator: ' ', stage: 'Main', premiere_date: '1 May', setup_time: '4h' } }));
    expect(texts(doc, '.credit .role')).toEqual(['DIRECTOR', 'STAGE MANAGER']);
    expect(doc.querySelector('.af-foot')!.textContent).toBe('Main   ·   PREMIERE 1 May   ·   SETUP 4h');
  });

  it('a Cyrillic title takes the Cyrillic stack, a Latin one keeps its role', () => {
    expect(render(show({ show: { title: 'Гамлет' } })).querySelector('h1.af-title')!.getAttribute('style')).toBe('font-family:var(--cyr),var(--val-ff),sans-serif');
    expect(render(show()).querySelector('h1.af-title')!.getAttribute('style')).toBe('font-family:var(--title-ff),sans-serif');
  });
});

describe('hostile text', () => {
  const HOSTILE = `</style><script>window.__pwned=1</script>"><img src=x onerror="window.__pwned=2">' & <b>`;
  const every = (o: Record<string, unknown>) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, typeof v === 'string' ? HOSTILE : v]));

  it('shows every field literally and adds no element or handler', () => {
    const base = show();
    const infoFields = ['title', 'theater', 'director', 'scenographer', 'light_designer', 'operator', 'head_of_electrics', 'stage_manager', 'stage', 'premiere_date', 'duration', 'setup_time', 'notes'];
    const photo = { base64: `"><script>x</script>`, mime: `"><b>`, ext: 'jpg' };
    const pkg: ShowPackage = {
      ...base,
      meta: { ...base.meta, locked: false },
      show: { ...base.show, ...Object.fromEntries(infoFields.map((f) => [f, HOSTILE])), photos: slots({ 0: photo }) },
      fixtures: base.fixtures.map((f) => ({ ...every(f as never), id: f.id, photos: slots({ 0: photo }), photoMarks: f.photoMarks }) as never),
      presets: base.presets.map((p) => ({ ...every(p as never), id: p.id, photos: p.photos, photoMarks: p.photoMarks }) as never),
      cues: base.cues.map((c) => ({ ...every(c as never), id: c.id, photos: c.photos, photoMarks: c.photoMarks }) as never),
      groups: base.groups!.map((g) => ({ ...every(g as never), id: g.id, members: g.members, photos: g.photos, photoMarks: g.photoMarks }) as never),
    };
    const doc = render(pkg);
    expect(doc.querySelectorAll('script')).toHaveLength(1);
    expect(doc.querySelectorAll('b')).toHaveLength(0);
    expect(doc.head.querySelectorAll('style')).toHaveLength(2);
    for (const img of Array.from(doc.querySelectorAll('img'))) {
      expect(img.getAttributeNames().sort()).toEqual(img.id === 'lbimg' ? ['alt', 'id', 'src'] : ['alt', 'class', 'onclick', 'src'].filter((n) => n !== 'class' || img.hasAttribute('class')));
      expect(img.getAttribute('onclick') ?? 'lbOpen(this)').toBe('lbOpen(this)');
      expect(img.getAttribute('src')).toMatch(/^(data:image\/jpeg;base64,[A-Za-z0-9+/=]*)?$/);
    }
    expect(doc.querySelector('h1.af-title')!.textContent).toBe(HOSTILE);
    expect(texts(doc, '.credit .name').every((t) => t === HOSTILE)).toBe(true);
    expect(doc.querySelector('.cover-notes')!.textContent).toBe(HOSTILE);
    expect(doc.querySelector('#cues .tval')!.textContent).toBe(HOSTILE);
    expect(doc.querySelector('#fixtures .c-type .nval')!.textContent).toBe(HOSTILE);
    expect(doc.querySelector('#fixtures .c-loc .nsub')!.textContent).toBe(HOSTILE);
    expect(doc.querySelector('#fixtures .c-gel .gcode')!.textContent).toBe(HOSTILE.split('+')[0].trim());
    expect(doc.querySelector('#presets .c-ch .ch')!.textContent).toBe(HOSTILE);
    expect(doc.querySelector('#cover .fmeta')!.textContent!.startsWith(HOSTILE)).toBe(true);
    const withHandlers = Array.from(doc.querySelectorAll('*')).filter((e) => e.getAttributeNames().some((n) => n.startsWith('on')));
    expect(new Set(withHandlers.map((e) => e.id || e.tagName))).toEqual(new Set(['themeBtn', 'lb', 'IMG']));
  });
});
