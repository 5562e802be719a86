import { describe, expect, it } from 'vitest';
import { escapeHtml, focusFontForText, fontForText, formatDmxBadge, photoDataUrl, wordMarkWidth } from './sheetText';

describe('sheet text pieces', () => {
  it('escapes the five markup characters, ampersand first', () => {
    expect(escapeHtml(`<a href="x" title='y'>&amp;</a>`)).toBe('&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;');
    expect(escapeHtml(undefined)).toBe('');
    expect(escapeHtml(null)).toBe('');
    expect(escapeHtml(12)).toBe('12');
  });

  it.each([
    [{ base64: 'QUJD', mime: 'image/png', ext: 'jpg' }, 'data:image/png;base64,QUJD'],
    [{ base64: 'QU\nJD"><x', mime: ' IMAGE/JPG ', ext: '' }, 'data:image/jpeg;base64,QUJDx'],
    [{ base64: 'QUJD', mime: 'image/gif', ext: ' WEBP' }, 'data:image/webp;base64,QUJD'],
    [{ base64: 'QUJD', mime: 'text/html', ext: 'png' }, 'data:image/png;base64,QUJD'],
    [{ base64: 'QUJD', mime: '', ext: 'svg' }, 'data:image/jpeg;base64,QUJD'],
    [{ mime: 'image/png', ext: 'png' }, 'data:image/png;base64,'],
  ])('photo address of %j', (photo, url) => {
    expect(photoDataUrl(photo as never)).toBe(url);
  });

  it('a Cyrillic letter anywhere switches the whole value to the Cyrillic stack', () => {
    expect(fontForText('Гамлет', 'var(--nar)')).toBe('var(--cyr),var(--val-ff),sans-serif');
    expect(fontForText('Hamlet Ж', 'var(--nar)')).toBe('var(--cyr),var(--val-ff),sans-serif');
    expect(fontForText('Hamlet', 'var(--title-ff),sans-serif')).toBe('var(--title-ff),sans-serif');
    expect(focusFontForText('свет')).toBe('var(--cyrw),var(--val-ff),sans-serif');
    expect(focusFontForText('light')).toBe('var(--val-ff),sans-serif');
  });

  it.each([
    ['1.5', 'U01.A005'],
    ['1/5', 'U01.A005'],
    ['12.300', 'U12.A300'],
    ['3', 'U03.A···'],
    ['2.1234', 'U02.A123'],
    ['', ''],
  ])('DMX badge of %j is %j', (dmx, badge) => {
    expect(formatDmxBadge(dmx)).toBe(badge);
  });

  it('the word mark is as wide as its widest line plus 2.2; unknown words count 3.8 a letter', () => {
    expect(wordMarkWidth('WWWWWWWW')).toBeCloseTo(8 * 3.8 + 2.2);
    expect(wordMarkWidth()).toBeGreaterThan(wordMarkWidth('A') - 1e-9);
  });
});
