import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { buildDefines } from '../../vite.config';
import { buildBoot, chunkWithImports, composePage, drawFirstFrame } from './plugin.mjs';
import type { Rollup } from 'vite';

const WEB = join(__dirname, '..', '..', 'web');
const opts = { root: WEB, define: buildDefines };

// index.html as the page build hands it over.
const BUILT = `<!DOCTYPE html>
<html lang="ru">
  <head>
    <title>QUORVANE</title>
    <script type="module" crossorigin src="./assets/index-A.js"></script>
    <link rel="modulepreload" crossorigin href="./assets/runtime-R.js">
    <link rel="stylesheet" crossorigin href="./assets/index-C.css">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
`;

describe('the page with its first frame', () => {
  it('holds the frame as a template in the root element, the boot right after the stylesheet and the application chunks preloaded once', () => {
    const page = composePage(BUILT, { markup: '<div class="x">A</div>', bootFile: 'assets/boot-B.js', preload: ['assets/runtime-R.js', 'assets/app-P.js'] });
    expect(page).toContain('<div id="root"><template id="qvn-first-frame"><div class="x">A</div></template></div>');
    expect(page).toContain('<link rel="stylesheet" crossorigin href="./assets/index-C.css">\n    <script src="./assets/boot-B.js"></script>');
    expect(page.match(/runtime-R\.js/g)).toHaveLength(1);
    expect(page).toMatch(/<link rel="modulepreload" crossorigin href="\.\/assets\/app-P\.js">\s*<\/head>/);
  });

  it.each([
    ['no root element', BUILT.replace('<div id="root"></div>', '')],
    ['a root element with content', BUILT.replace('<div id="root"></div>', '<div id="root">x</div>')],
    ['two stylesheets', BUILT.replace('</head>', '<link rel="stylesheet" href="./b.css">\n</head>')],
  ])('fails the build on a page with %s', (_what, html) => {
    expect(() => composePage(html, { markup: 'm', bootFile: 'assets/boot-B.js', preload: [] })).toThrow(/first frame/);
  });

  it('preloads a chunk with the chunks it imports, imports first', () => {
    const chunk = (fileName: string, facadeModuleId: string | null, imports: string[]) => ({ type: 'chunk', fileName, facadeModuleId, imports }) as unknown as Rollup.OutputChunk;
    const bundle = {
      a: chunk('assets/index-A.js', '/r/web/index.tsx', ['assets/runtime-R.js']),
      b: chunk('assets/app-P.js', '/r/web/app/pageStartup.tsx', ['assets/runtime-R.js', 'assets/index-A.js']),
      c: chunk('assets/runtime-R.js', null, []),
    } as unknown as Rollup.OutputBundle;
    expect(chunkWithImports(bundle, '/web/app/pageStartup.tsx')).toEqual(['assets/runtime-R.js', 'assets/index-A.js', 'assets/app-P.js']);
    expect(() => chunkWithImports(bundle, '/web/missing.tsx')).toThrow(/no chunk/);
  });
});

describe('drawn when the page is built', () => {
  it('the frame is the start screen with its reveal, not yet the application root', async () => {
    const markup = await drawFirstFrame(opts);
    expect(markup).toMatch(/^<div class="qvn-app" data-qvn-first-frame=""/);
    expect(markup).not.toContain('data-qvn-root');
    expect(markup).toContain('class="qvn-start"');
    expect(markup).toContain('qvn-intro');
    expect(markup).toContain('data-qvn-measured="false"');
  }, 60000);

  it('the boot is one plain script without React or a store', async () => {
    const code = await buildBoot(opts);
    expect(code).toMatch(/^\(function\(\)\{/);
    expect(code).not.toMatch(/\bimport\b|\bexport\b/);
    expect(code).toContain('qvn-first-frame');
    await expect(buildBoot(opts, join(__dirname, 'fixtures', 'heavyBoot.ts'))).rejects.toThrow(/pulls in .*react/);
  }, 60000);
});
