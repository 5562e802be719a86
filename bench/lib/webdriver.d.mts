import type { ChildProcess } from 'node:child_process';

export function sleep(ms: number): Promise<void>;
export function freePort(): Promise<number>;
export function startXvfb(): Promise<{ display: string; p: ChildProcess }>;
export function freshHome(prefix: string, display: string, extra?: string[]): { home: string; env: Record<string, string> };
export function wd(base: string, method: string, path: string, body?: unknown, timeoutMs?: number): Promise<any>;
export function startDriver(env: Record<string, string>): Promise<{ base: string; driver: ChildProcess }>;
export function sessionFor(binary: string): unknown;
export function programSession(base: string, binary: string, scriptTimeoutMs: number): Promise<string>;
export const FRAME_GAPS: string;
