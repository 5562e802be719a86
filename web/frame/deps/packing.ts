// The packing worker client the document files use: the page's one client,
// or one that tests give a worker of their own.
import { packingWorkerClient, type PackingWorkerClient } from '../../package';

export { DAMAGED_PREFIX, spanSourceOf, type ArchivePiece, type MissingPhoto, type PhotoBytes } from '../../package';
// How the package layer names a record in its messages ("fixture 5 (channel 12)").
export { recordLabel } from '../../package/labels';

let current: PackingWorkerClient | null = null;

export function framePacking(): PackingWorkerClient {
  return current ?? packingWorkerClient();
}

export function setFramePacking(client: PackingWorkerClient | null): void {
  current = client;
}
