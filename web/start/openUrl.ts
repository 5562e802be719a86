import { linkOpen } from '../host';

/**
 * Asks the system to open a web or mail address. Neither retries nor reports:
 * each caller decides what a refusal means.
 */
export function openUrl(url: string): Promise<void> {
  return linkOpen(url);
}
