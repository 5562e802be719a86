// The question asked when an edit reaches a released (locked) show.
import { hasUnreleasedChanges, type PackageMeta } from '../document';
import { ChoiceDialog, type DialogChoice } from '../grid';
import { documentStore } from '../frame/store/documentStore';
import type { LockedEditChoice } from '../frame/store/types';
import { metaTextStyle, styleTokens as t } from '../styles/tokens';
import { formatDate, revisionLabel } from '../grid';

export const LOCKED_NOTE =
  'A released revision is what other people already have. Choose what to do with your edit — it is kept and will be applied right away.';
export const LOCKED_WARNING = 'This file already has changes made after the release.';

/** "Released as UPDATE n · dd.mm.yyyy", and " · author" when there is one. */
export function releasedLine(meta: PackageMeta): string {
  const by = meta?.modifiedBy as { user?: unknown; device?: unknown } | undefined;
  const user = typeof by?.user === 'string' ? by.user : '';
  const device = typeof by?.device === 'string' ? by.device : '';
  const author = (user !== '' ? user : device).trim();
  const revision = typeof meta?.revision === 'number' ? meta.revision : 0;
  return `Released as ${revisionLabel(revision)} · ${formatDate(meta?.revisionAt)}${author !== '' ? ` · ${author}` : ''}`;
}

export function lockedWarningShown(meta: PackageMeta): boolean {
  return hasUnreleasedChanges(meta);
}

export function LockedShowDialog({ meta, onAnswer = (a) => documentStore.getState().resolveLockedEdit(a) }: { meta: PackageMeta; onAnswer?: (answer: LockedEditChoice) => void }) {
  const choices: DialogChoice[] = [
    { label: 'CANCEL', hint: 'drop the edit', tone: 'cancel', onPick: () => onAnswer('cancel') },
    { label: 'SAVE AS COPY', hint: 'keep the release, edit a new draft', onPick: () => onAnswer('copy') },
    { label: 'UNLOCK AND EDIT', hint: 'back to draft, apply the edit', tone: 'accent', onPick: () => onAnswer('unlock') },
  ];
  return (
    <ChoiceDialog head="THIS SHOW IS LOCKED" choices={choices}>
      <div className="qvn-locked-line" style={{ color: t.tx, fontSize: 14 }}>
        {releasedLine(meta)}
      </div>
      <div style={{ ...metaTextStyle, marginTop: 8 }}>{LOCKED_NOTE}</div>
      {lockedWarningShown(meta) && (
        <div className="qvn-locked-warning" style={{ marginTop: 8, color: t.warnTx, fontSize: 13 }}>
          {LOCKED_WARNING}
        </div>
      )}
    </ChoiceDialog>
  );
}
