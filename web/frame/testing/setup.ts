import { setHostBridge, type HostBridge } from '../../host';
import { installFakeHost, type FakeHost, type FakeHostOptions } from '../../host/testing/fakeHost';
import { setFramePacking } from '../deps/packing';
import { startFramePage } from '../page/framePage';
import { SETTINGS_FILE } from '../settings/settingsFile';
import { documentStore } from '../store/documentStore';
import { unsavedPromptStore } from '../store/unsavedPromptStore';
import { PackingWorkerClient } from '../../package';
import { InProcessWorker } from './inProcessWorker';

export const HOME = '/home/u';
export const DOCUMENTS = '/home/u/Documents';
export const APP_DATA = '/home/u/.local/share/com.drobnic.quorvane.desktop';
export const SNAPSHOT = `${APP_DATA}/autosave.json`;

const initialDocumentState = documentStore.getState();

/** A fresh page: fake host and worker, empty stores, nothing remembered from earlier saves. */
export function freshPage(options: FakeHostOptions & { label?: string } = {}): { host: FakeHost; worker: InProcessWorker } {
  const host = installFakeHost(options);
  const worker = new InProcessWorker();
  setFramePacking(new PackingWorkerClient(() => worker));
  startFramePage();
  documentStore.setState(initialDocumentState, true);
  unsavedPromptStore.setState({ pending: null });
  return { host, worker };
}

/** The key space of "settings.json". */
export function settingsOf(host: FakeHost): Map<string, unknown> {
  let space = host.settings.get(SETTINGS_FILE);
  if (!space) {
    space = new Map();
    host.settings.set(SETTINGS_FILE, space);
  }
  return space;
}

/** Calls of one host command, by the part of its name after "|". */
export function callsOf(host: FakeHost, name: string) {
  return host.calls.filter((c) => c.cmd === name || c.cmd.endsWith(`|${name}`));
}

/** Answers the bookmark commands as a platform with bookmarks would. */
export function withBookmarks(
  host: FakeHost,
  answers: { create?: string | null; open?: (bookmark: string) => { path: string; bookmark: string | null } },
): void {
  const base = host.bridge();
  const bridge: HostBridge = {
    ...base,
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      if (cmd === 'bookmark_create' && answers.create !== undefined) return answers.create;
      if (cmd === 'bookmark_open' && answers.open) return answers.open(String(args.bookmark));
      return base.invoke(cmd, args);
    },
  } as HostBridge;
  setHostBridge(bridge);
}

/** Lets pending promise chains run. */
export async function settle(rounds = 50): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
