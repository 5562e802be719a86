import type { Plugin, Rollup } from 'vite';

export interface FirstFrameOptions {
  /** The page's folder (Vite's root). */
  root: string;
  /** The build's defines. */
  define: Record<string, string>;
}
export function replaceOnce(html: string, pattern: RegExp, replace: (match: string) => string, what: string): string;
export function composePage(html: string, parts: { markup: string; bootFile: string; preload: string[] }): string;
export function chunkWithImports(bundle: Rollup.OutputBundle, moduleId: string): string[];
export function buildBoot(opts: FirstFrameOptions, entry?: string): Promise<string>;
export function drawFirstFrame(opts: FirstFrameOptions): Promise<string>;
export function firstFramePlugin(opts: FirstFrameOptions): Plugin;
