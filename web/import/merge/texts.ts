import { PIPE_JOINER } from '../../document';
import type { GroupBindReport } from './groupBinding';

export { PIPE_JOINER };

/** A " | " list as its trimmed, non-empty items. */
export function splitPipeList(text: string | null | undefined): string[] {
  if (text == null) return [];
  return String(text)
    .split(PIPE_JOINER)
    .map((s) => s.trim())
    .filter((s) => s !== '');
}

/** The items of both lists once, without regard to case, the first list's first and as written. */
export function unionPipeList(first: string | null | undefined, second: string | null | undefined): string {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const item of [...splitPipeList(first), ...splitPipeList(second)]) {
    const k = item.toUpperCase();
    if (seen.has(k)) continue;
    seen.add(k);
    out.push(item);
  }
  return out.join(PIPE_JOINER);
}

const text = (v: unknown) => (v == null ? '' : String(v));

/** The label of a repeated incoming row: channel @ address for a fixture, else the number. */
export function mergeRowLabel(row: Record<string, unknown>): string {
  if ('channel' in row) {
    const dmx = text(row.dmx);
    return dmx !== '' ? `${text(row.channel)} @ ${dmx}` : text(row.channel);
  }
  return text(row.number);
}

export function repeatedKeysText(stats: { twins?: string[] }): string {
  const twins = stats.twins ?? [];
  if (twins.length === 0) return '';
  const more = twins.length > 5 ? ', …' : '';
  return `${twins.length} repeat a number already in this file, both kept: ${twins.slice(0, 5).join(', ')}${more}`;
}

/** The sentence about rows of the show that a console file does not have; empty when there are none. */
export function notInFileText(stats: { notInFile?: string[] }): string {
  const rows = stats.notInFile ?? [];
  if (rows.length === 0) return '';
  return `${rows.length} in this show ${rows.length === 1 ? 'is' : 'are'} not in this file, kept: ${shortList(rows, NOT_IN_FILE_NAMED)}`;
}

/** How many of them the sentence names; the review lists every one. */
export const NOT_IN_FILE_NAMED = 12;

export function groupLabel(group: { number?: unknown; name?: unknown }): string {
  return [text(group.number), text(group.name).trim()].filter((s) => s !== '').join(' ');
}

export function shortList(items: readonly string[], limit = 6): string {
  if (items.length <= limit) return items.join(', ');
  return `${items.slice(0, limit).join(', ')} … +${items.length - limit} more`;
}

export interface SectionStats {
  added: number;
  updated: number;
  kept: number;
  total: number;
  twins?: string[];
  /** Labels of my rows that a console file does not have, present only when not empty. */
  notInFile?: string[];
}

export interface ImportSummary {
  fixtures?: SectionStats;
  presets?: SectionStats;
  cues?: SectionStats;
  groups?: SectionStats;
  groupBind?: GroupBindReport;
  groupsEmpty?: { number: string; name: string }[];
}

export function groupSummaryLines(summary: ImportSummary): string[] {
  if (!summary.groups && !summary.groupBind && !summary.groupsEmpty) return [];
  const lines: string[] = [];
  const added = summary.groups?.added ?? 0;
  const updated = summary.groups?.updated ?? 0;
  lines.push(`+${added} GROUPS${updated > 0 ? ` · ${updated} updated` : ''}`);
  const bind = summary.groupBind;
  if (bind && bind.skipped.length > 0) {
    lines.push(`Not created — none of their fixtures are in this show: ${shortList(bind.skipped.map(groupLabel))}`);
  }
  if (summary.groupsEmpty && summary.groupsEmpty.length > 0) {
    lines.push(`Empty on the console, skipped: ${shortList(summary.groupsEmpty.map(groupLabel))}`);
  }
  if (bind && bind.partial.length > 0) {
    const items = bind.partial.map((p) => `${groupLabel(p)} (missing ${shortList(p.missing, 4)})`);
    lines.push(`Partly matched: ${shortList(items, 4)}`);
  }
  if (bind && bind.byChannel > 0) {
    lines.push(
      `${bind.byChannel} fixture${bind.byChannel === 1 ? '' : 's'} matched by channel — re-import the patch to match by Fixture ID`,
    );
  }
  return lines;
}
