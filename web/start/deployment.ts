// Deployment texts, set at build time through VITE_QVN_* variables; the
// defaults sit under the reserved ".example" domain so that a build that sets
// nothing never points at somebody else's address.
const env = import.meta.env as Record<string, string | undefined>;

function setting(name: string, fallback: string): string {
  const value = env[name];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : fallback;
}

export const FEEDBACK_ADDRESS = setting('VITE_QVN_FEEDBACK_ADDRESS', 'feedback@quorvane.example');
export const SITE_URL = setting('VITE_QVN_SITE_URL', 'https://quorvane.example/');
export const PRIVACY_URL = setting('VITE_QVN_PRIVACY_URL', 'https://quorvane.example/privacy');
export const PUBLISHER_NAME = setting('VITE_QVN_PUBLISHER', 'the Quorvane team');
export const RIGHTS_LINE = setting('VITE_QVN_RIGHTS', 'All rights reserved.');
