// The page build's last step for index.html: the start screen's first frame,
// drawn from the application root's own components at build time
// (web/app/firstFrameMarkup.tsx), goes into the page as a template;
// the boot script that shows it (web/boot.ts) is built on its own as a plain
// script, since a module runs only once the page is parsed, when a frame in
// the wrong theme could already have been painted; and the application's
// chunk, which the page's module loads once that frame is up, is fetched with
// the page.
import { createHash } from 'node:crypto';
import { resolve } from 'node:path';
import { build, runnerImport } from 'vite';

const BOOT_ENTRY = 'boot.ts';
const MARKUP_MODULE = 'app/firstFrameMarkup.tsx';
const APPLICATION_MODULE = '/web/app/pageStartup.tsx';
const TEMPLATE_ID = 'qvn-first-frame';
// The boot runs before anything else on the page: React or a store in it would undo the point of it.
const NOT_IN_BOOT = /node_modules\/(react|react-dom|scheduler|zustand)\//;

/** Replaces the one match of `pattern`; a page that does not hold it exactly once fails the build. */
export function replaceOnce(html, pattern, replace, what) {
  const all = html.match(new RegExp(pattern.source, 'g')) ?? [];
  if (all.length !== 1) throw new Error(`first frame: index.html holds ${all.length} ${what}, not one`);
  return html.replace(pattern, replace);
}

/** The page with the frame in its root element, the boot script after the stylesheet, and the chunks to fetch ahead. */
export function composePage(html, { markup, bootFile, preload }) {
  let page = replaceOnce(html, /<div id="root"><\/div>/, () => `<div id="root"><template id="${TEMPLATE_ID}">${markup}</template></div>`, 'empty root elements');
  // After the stylesheet: a plain script waits for the stylesheets before it, so the faces it loads are declared.
  page = replaceOnce(page, /<link rel="stylesheet"[^>]*>/, (link) => `${link}\n    <script src="./${bootFile}"></script>`, 'stylesheets');
  const links = preload.filter((file) => !page.includes(`"./${file}"`)).map((file) => `  <link rel="modulepreload" crossorigin href="./${file}">\n  `);
  return replaceOnce(page, /<\/head>/, (end) => `${links.join('')}${end}`, 'head ends');
}

/** The chunk of the module and every chunk it imports, imports first. */
export function chunkWithImports(bundle, moduleId) {
  const chunks = Object.values(bundle).filter((f) => f.type === 'chunk');
  const start = chunks.find((c) => c.facadeModuleId?.endsWith(moduleId));
  if (!start) throw new Error(`first frame: no chunk for ${moduleId}`);
  const seen = [];
  const visit = (c) => {
    if (seen.includes(c.fileName)) return;
    for (const name of c.imports) {
      const dep = chunks.find((x) => x.fileName === name);
      if (dep) visit(dep);
    }
    seen.push(c.fileName);
  };
  visit(start);
  return seen;
}

/** The boot script as one plain script; `entry` is the page's boot unless a test names another. */
export async function buildBoot({ root, define }, entry = resolve(root, BOOT_ENTRY)) {
  const out = await build({
    configFile: false,
    root,
    logLevel: 'warn',
    define,
    build: { write: false, minify: true, lib: { entry, formats: ['iife'], name: 'qvnBoot' } },
  });
  const chunk = (Array.isArray(out) ? out : [out]).flatMap((o) => o.output).find((f) => f.type === 'chunk');
  if (!chunk) throw new Error('first frame: the boot script was not built');
  const heavy = Object.keys(chunk.modules).filter((id) => NOT_IN_BOOT.test(id));
  if (heavy.length > 0) throw new Error(`first frame: the boot script pulls in ${heavy.join(', ')}`);
  return chunk.code;
}

/** The application root's first drawing, as markup. */
export async function drawFirstFrame({ root, define }) {
  const { module } = await runnerImport(resolve(root, MARKUP_MODULE), { configFile: false, root, logLevel: 'warn', define });
  return module.firstFrameMarkup();
}

/** `root`: the page's folder (Vite's root); `define`: the build's defines, so the frame shows the build facts the page shows. */
export function firstFramePlugin(opts) {
  return {
    name: 'qvn-first-frame',
    apply: 'build',
    enforce: 'post',
    async generateBundle(_output, bundle) {
      const page = bundle['index.html'];
      if (!page || page.type !== 'asset') return;
      const [boot, markup] = await Promise.all([buildBoot(opts), drawFirstFrame(opts)]);
      const bootFile = `assets/boot-${createHash('sha256').update(boot).digest('base64url').slice(0, 8)}.js`;
      this.emitFile({ type: 'asset', fileName: bootFile, source: boot });
      page.source = composePage(String(page.source), { markup, bootFile, preload: chunkWithImports(bundle, APPLICATION_MODULE) });
    },
  };
}
