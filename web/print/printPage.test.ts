// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetHostBridge } from '../host';
import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { normalizePackage } from '../document';
import { adoptSheet, printPaperFromAddress, printSheetParam, runPrintWindow, sheetFitZoom, stripActiveMarkup, SYSTEM_PRINT_RULES } from './printPage';
import { renderSheetHtml } from './renderSheet';

const SHEET = '/tmp/show-print-1700000000000.html';
let host: FakeHost;
// Bytes made in this realm: under jsdom, TextEncoder answers in jsdom's own.
const bytes = (text: string) => Uint8Array.from(Buffer.from(text, 'utf8'));
const settle = async () => {
  for (let i = 0; i < 30; i++) await new Promise((r) => setTimeout(r, 0));
};
const printKey = () => Array.from(document.querySelectorAll('#qvn-print-bar button')).find((b) => b.textContent === 'PRINT') as HTMLButtonElement;

beforeEach(() => {
  host = installFakeHost({ label: 'print' });
  host.addWindow('print');
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.removeAttribute('lang');
  document.head.innerHTML = '<title>QUORVANE</title><script src="assets/index.js"></script>';
  document.body.innerHTML = '<div id="root"></div>';
});
afterEach(() => resetHostBridge());

describe('print page address', () => {
  it.each([
    ['?sheet=%2Ftmp%2Fa.html', '/tmp/a.html'],
    ['?sheet=', ''],
    ['?paper=A4', null],
    ['', null],
  ])('sheet of %s', (search, sheet) => {
    expect(printSheetParam(search)).toBe(sheet);
  });

  it.each([
    ['?sheet=x&paper=LETTER+%C2%B7+PORTRAIT&w=216&h=279&m=12', { widthMm: 216, heightMm: 279, marginMm: 12, label: 'LETTER · PORTRAIT' }],
    ['?w=297.5&h=210&m=10', { widthMm: 297.5, heightMm: 210, marginMm: 10, label: 'A4 · LANDSCAPE' }],
    ['?w=-3&h=x&m=&paper=', { widthMm: 297, heightMm: 210, marginMm: 12, label: 'A4 · LANDSCAPE' }],
    ['', { widthMm: 297, heightMm: 210, marginMm: 12, label: 'A4 · LANDSCAPE' }],
  ])('paper of %s', (search, paper) => {
    expect(printPaperFromAddress(search)).toEqual(paper);
  });
});

describe('the sheet on screen', () => {
  const a4 = (widthMm: number) => ({ widthMm, heightMm: 210, marginMm: 12, label: 'A4 · LANDSCAPE' });
  it.each([
    // A4 landscape (1123 px and its two 14 px sides) in the 980 px print window.
    [297, 980, 0.851],
    [297, 1300, 1],
    [210, 980, 1],
    [297, 0, 1],
  ])('a %s mm sheet in a %s px window is drawn at %s', (mm, width, zoom) => {
    expect(sheetFitZoom(a4(mm), width)).toBe(zoom);
  });
});

describe('print page', () => {
  it('shows the sheet in place of the page with its bar, prints once and removes the file', async () => {
    host.putFile(SHEET, bytes('<!DOCTYPE html><html lang="en" data-theme="dark"><head><style>p{}</style></head><body><p class="sheet">Cue 1</p></body></html>'));
    await runPrintWindow(SHEET, document, '?w=297&h=210&m=12');
    await settle();
    expect(document.documentElement.getAttribute('lang')).toBe('en');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(document.querySelector('#root')).toBeNull();
    expect(document.head.querySelector('script')).toBeNull();
    expect(document.querySelector('.sheet')!.textContent).toBe('Cue 1');
    expect(document.title).toBe('PRINT');
    expect(document.querySelector('#qvn-print-hint')!.textContent).toBe(
      'PAPER: A4 · LANDSCAPENeed a file? In the dialog: macOS — PDF ▾ → Save as PDF; Windows — destination → Save as PDF; Linux — Print to File.',
    );
    expect(host.printed).toEqual([{ label: 'print', widthMm: 297, heightMm: 210, marginMm: 12 }]);
    expect(host.files.has(SHEET)).toBe(false);
    // The shell's page setup holds the margin on every side: printed, the sheet drops its side insets.
    const styles = Array.from(document.head.querySelectorAll('style')).map((e) => e.textContent);
    expect(styles[0]).toBe('p{}');
    expect(styles).toContain(SYSTEM_PRINT_RULES);
    expect(SYSTEM_PRINT_RULES).toMatch(/@media print\{\.sheet\{padding-left:0!important;padding-right:0!important\}\}/);
  });

  it('waits for a slow picture, then sends exactly one automatic request; PRINT adds one per press', async () => {
    host.putFile(SHEET, bytes('<html><body><img src="data:image/png;base64,AAAA"></body></html>'));
    const img = Object.getPrototypeOf(document.createElement('img'));
    const complete = Object.getOwnPropertyDescriptor(img, 'complete')!;
    Object.defineProperty(img, 'complete', { configurable: true, get: () => false });
    try {
      const done = runPrintWindow(SHEET, document, '');
      await settle();
      expect(host.printed).toHaveLength(0);
      printKey().click();
      await settle();
      expect(host.printed).toHaveLength(1);
      document.querySelector('img')!.dispatchEvent(new Event('error'));
      await done;
      await settle();
      expect(host.printed).toHaveLength(2);
      printKey().click();
      await settle();
      expect(host.printed).toHaveLength(3);
    } finally {
      Object.defineProperty(img, 'complete', complete);
    }
  });

  it.each([
    ['/home/u/Documents/Hamlet.tessary', false],
    ['/home/u/Documents/notes.html', false],
    ['/tmp/Hamlet-print-.html', false],
    ['/tmp/Hamlet-print-1700000000000.html.bak', false],
    ['/tmp/A-print-B-print-1700000000000.html', true],
  ])('a sheet at %s is shown; removed once read: %s', async (path, removed) => {
    host.putFile(path, bytes('<html><body><p class="sheet">x</p></body></html>'));
    host.allowFile(path);
    await runPrintWindow(path, document, '');
    await settle();
    expect(document.querySelector('.sheet')!.textContent).toBe('x');
    expect(host.files.has(path)).toBe(!removed);
  });

  it('an unreadable sheet leaves only the failure, and nothing is printed', async () => {
    await runPrintWindow('/tmp/missing.html', document, '');
    expect(document.body.textContent).toBe('Could not read the sheet: No such file or directory: /tmp/missing.html');
    expect(document.querySelector('#qvn-print-bar')).toBeNull();
    expect(host.printed).toEqual([]);
  });

  it('each refused request adds one box, and so does a print that fails after the hand-over', async () => {
    host.putFile(SHEET, bytes('<html><body>x</body></html>'));
    host.fail('print_sheet', 'печать отказала: нет принтера', 3);
    await runPrintWindow(SHEET, document, '');
    await settle();
    printKey().click();
    printKey().click();
    await settle();
    expect(Array.from(document.querySelectorAll('.qvn-print-refused')).map((b) => b.textContent)).toEqual([
      'System print refused: печать отказала: нет принтера',
      'System print refused: печать отказала: нет принтера',
      'System print refused: печать отказала: нет принтера',
    ]);
    expect(host.emit('print_failed', { message: 'Error printing to file' }, 'print')).toBe(1);
    expect(document.querySelectorAll('.qvn-print-refused')).toHaveLength(4);
    expect(document.querySelectorAll('.qvn-print-refused')[3].textContent).toBe('System print refused: Error printing to file');
  });
});

describe('taking the sheet in', () => {
  it('keeps only lang and data-theme, head styles, and inert body markup', () => {
    adoptSheet(
      document,
      `<html lang="ru" data-theme="light" onload="x()" style="display:none" class="c"><head><title>T</title><style>p{}</style>
       <script>window.__a=1</script><link rel="stylesheet" href="http://x/"><meta http-equiv="refresh" content="0;url=javascript:alert(1)"><base href="http://evil/"></head>
       <body onload="x()"><p onclick="x()" onmouseover="y()">text</p><script>window.__b=1</script>
       <iframe src="x"></iframe><object data="x"></object><embed src="x"><a href=" JAVA&#10;script:alert(1)">link</a><a href="#cover">ok</a>
       <svg><script>1</script><a xlink:href="javascript:1"><text>s</text></a><set attributeName="href" to="javascript:1"/></svg>
       <img src="data:image/png;base64,AA" onerror="x()"><form action="javascript:1"><button formaction="javascript:2">b</button></form></body></html>`,
    );
    const root = document.documentElement;
    expect(root.getAttribute('lang')).toBe('ru');
    expect(root.getAttribute('data-theme')).toBe('light');
    expect(root.hasAttribute('onload')).toBe(false);
    expect(root.hasAttribute('style')).toBe(false);
    expect(Array.from(document.head.children).map((e) => e.tagName)).toEqual(['STYLE', 'TITLE']);
    expect(document.title).toBe('T');
    expect(document.querySelectorAll('script,iframe,object,embed,link,meta,base')).toHaveLength(0);
    const all = Array.from(document.querySelectorAll('*'));
    expect(all.filter((e) => e.getAttributeNames().some((n) => n.toLowerCase().startsWith('on')))).toEqual([]);
    expect(all.filter((e) => Array.from(e.attributes).some((a) => /javascript:/i.test(a.value.replace(/\s/g, ''))))).toEqual([]);
    expect(document.querySelector('a[href="#cover"]')!.textContent).toBe('ok');
    expect(document.querySelector('p')!.textContent).toBe('text');
    expect(document.querySelector('img')!.getAttribute('src')).toBe('data:image/png;base64,AA');
  });
});

describe('nothing of a planted sheet moves the print window', () => {
  const bodyOf = (html: string) => {
    adoptSheet(document, `<html><body>${html}</body></html>`);
    return document.body.innerHTML;
  };

  it.each([
    // A form and every control: a click submits to the page's own address, the whole application.
    ['<form><button>PRINT NOW</button><p>inside</p></form><p>after</p>', '<p>after</p>'],
    ['<button form="f" formaction="index.html?" formtarget="_top">b</button>', ''],
    ['<input type="image" src="data:image/png;base64,AA"><input type="submit"><select><option>a</option></select><textarea>t</textarea>', ''],
    ['<isindex action="index.html"><keygen><output>o</output><datalist><option>x</option></datalist>', ''],
    // Refreshes, new base addresses, other documents.
    ['<meta http-equiv="refresh" content="0;url=index.html?"><base href="qvn://app/"><link rel="prefetch" href="index.html">', ''],
    ['<iframe srcdoc="<a href=x>x</a>"></iframe><frame src="x"><object data="index.html"></object><embed src="index.html"><portal src="index.html"></portal>', ''],
    ['<template><form></form></template><noscript><meta http-equiv="refresh" content="0"></noscript>', ''],
    // Links: a jump within the sheet stays, every other address goes, and so do targets, pings and downloads.
    ['<a href="index.html?" target="_blank" ping="x" download="y">app</a>', '<a>app</a>'],
    ['<a href="#cover" target="_self">cover</a>', '<a href="#cover">cover</a>'],
    ['<a href="  qvn://app/index.html?sheet=%2Fhome%2Fu%2Fshow.tessary">x</a>', '<a>x</a>'],
    ['<a href="vbscript:msgbox(1)">v</a>', '<a>v</a>'],
    ['<map name="m"><area href="index.html" shape="rect" coords="0,0,9,9"></map>', '<map name="m"><area shape="rect" coords="0,0,9,9"></map>'],
    ['<math href="index.html"><mi>x</mi></math>', '<math><mi>x</mi></math>'],
    ['<div data-x="1" style="color:red">kept</div>', '<div data-x="1" style="color:red">kept</div>'],
  ])('%s', (html, kept) => {
    expect(bodyOf(html)).toBe(kept);
  });

  // Browsers read a scheme across white space and control characters, in any case.
  it.each([
    ['JaVaScRiPt:x', false],
    [' java\tscr\u0000ipt\u009f:x', false],
    ['v b s c r i p t : x', false],
    ['url(java\nscript:1)', false],
    ['javascript', true],
    ['java-script:1', true],
    ['scriptjava:1', true],
    ['data:image/jpeg;base64,' + 'QUJD'.repeat(30000), true],
  ])('a value of %j is kept: %s', (value, kept) => {
    const el = document.createElement('div');
    el.setAttribute('data-x', value);
    stripActiveMarkup(el);
    expect(el.getAttribute('data-x')).toBe(kept ? value : null);
  });

  it('two attributes of one name made through the DOM are each judged: the active one goes, the other stays', () => {
    const el = document.createElement('div');
    el.setAttributeNS('urn:a', 'p:data-x', 'plain');
    el.setAttributeNS('urn:b', 'p:data-x', 'javascript:alert(1)');
    stripActiveMarkup(el);
    expect(Array.from(el.attributes).map((a) => a.value)).toEqual(['plain']);
  });

  it('SVG links lose their addresses and animations that would give them one', () => {
    const body = bodyOf(
      '<svg><a href="index.html"><text>a</text></a><a xlink:href="index.html"><text>b</text></a>' +
        '<a><animate attributeName="href" values="index.html"/><set attributeName="href" to="index.html"/><animateMotion/><text>c</text></a>' +
        '<use href="#mark"/></svg>',
    );
    expect(body).toBe('<svg><a><text>a</text></a><a><text>b</text></a><a><text>c</text></a><use href="#mark"></use></svg>');
  });

  it('a sheet the program builds keeps all it shows: only its script and its inert theme button go', () => {
    const pkg = normalizePackage({
      show: { title: 'Hamlet', photos: [{ base64: 'QQ==', mime: 'image/jpeg', ext: 'jpg' }, null, null, null, null, null] },
      fixtures: [{ id: 'f1', channel: '7', dmx: '1.5', type: 'Profile', gel: 'L201', gobo: '71005' }],
      presets: [{ id: 'p1', number: '5', name: 'Warm' }],
      cues: [{ id: 'c1', number: 'Q 12', time: '3/5', action: 'Go' }],
      groups: [{ id: 'g1', number: '1', name: 'Front', members: ['f1'] }],
    } as never);
    const html = renderSheetHtml({ ...pkg, groups: pkg.groups ?? [], options: {} as never });
    const parsed = new DOMParser().parseFromString(html, 'text/html');
    adoptSheet(document, html);
    // Every element and attribute but those that can act, as the builder wrote them.
    const shape = (root: Element) =>
      Array.from(root.querySelectorAll('*'))
        .filter((e) => !['script', 'button'].includes(e.localName))
        .map((e) => `${e.localName}[${e.getAttributeNames().filter((n) => !n.startsWith('on')).sort().map((n) => `${n}=${e.getAttribute(n)}`).join(' ')}]`);
    expect(shape(document.body)).toEqual(shape(parsed.body));
    expect(parsed.body.querySelectorAll('a[href^="#"]').length).toBeGreaterThan(0);
    expect(Array.from(document.body.querySelectorAll('script, button'))).toEqual([]);
  });
});

