import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { firstFramePlugin } from './tools/firstFrame/plugin.mjs';
import { execSync } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// Build facts shown by the page (BUILD_COMMIT, BUILD_TIME); without git the commit reads "unknown".
// The commit is the checkout's this file lives in, wherever the build is started from.
export function gitCommit(folder = dirname(fileURLToPath(import.meta.url))): string {
  try {
    const out = execSync('git rev-parse --short=7 HEAD', { cwd: folder, stdio: ['ignore', 'pipe', 'ignore'] });
    return out.toString().trim() || 'unknown';
  } catch {
    return 'unknown';
  }
}

export const buildDefines = {
  __QVN_BUILD_COMMIT__: JSON.stringify(gitCommit()),
  __QVN_BUILD_TIME__: JSON.stringify(new Date().toISOString().slice(0, 16).replace('T', ' ')),
};

// The page is served from the shell's compiled-in asset table, so every
// address must be relative and every file carries an 8-character content tag.
export default defineConfig({
  root: 'web',
  base: './',
  publicDir: false,
  plugins: [react(), firstFramePlugin({ root: resolve(dirname(fileURLToPath(import.meta.url)), 'web'), define: buildDefines })],
  define: buildDefines,
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsInlineLimit: 4096,
    // The page names the entry's own imports (the shared runtime chunk), so they are fetched
    // with the entry instead of after it is parsed; lazily loaded chunks keep loading as before.
    modulePreload: { polyfill: false, resolveDependencies: (_file, deps, { hostType }) => (hostType === 'html' ? deps : []) },
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  worker: {
    format: 'es',
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
      },
    },
  },
});
