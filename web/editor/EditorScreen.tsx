// The main window's content while a show is open: five tabs framed by the bars,
// one entity table per list, and every dialog of the open document.
import { useShallow } from 'zustand/react/shallow';
import { useCallback, useEffect, useMemo, useState } from 'react';
import {
  GroupFixturesContext,
  GroupHitDialog,
  HistoryDialog,
  LayerHostContext,
  makeListShadowsAhead,
  OpenFixtureContext,
  WhoIsEditingDialog,
  type EditorChrome,
} from '../grid';
import { emptyCueRow, emptyFixtureRow, emptyPresetRow, newGroupRow, type Favorites, type Fixture, type Group, type GroupHitAnswer, type ShowPackage } from '../document';
import { failureText } from '../frame/files/documentTexts';
import { confirmDiscard, newDocument, openDocumentViaDialog, saveDocument } from '../frame/files/documentCommands';
import { useTheme } from '../frame/prefs/theme';
import { currentIdentity, loadIdentity, saveIdentity, type Identity } from '../frame/settings/identity';
import { documentStore, type PackageEdit } from '../frame/store/documentStore';
import { MESSAGE_ROOM, styleTokens as t } from '../styles/tokens';
import { cueColumns, cueDuplicateRule, cueTiles } from './columns/cueColumns';
import { applyImportEdit, keepMineFixture, removalOf, removeFixtures, needsGroupAnswer, setList, setRowPhotos, updateFavoritesEdit, type PendingRemoval } from './edits';
import { EntityTable, makeFirstPhotoCellsAhead, makeFirstTilesAhead, type RevealRequest } from './EntityTable';
import { fixtureColumns, fixtureDuplicateRule, fixtureTiles } from './columns/fixtureColumns';
import { LockedShowDialog } from './LockedShowDialog';
import { groupColumns, groupDuplicateRule, groupTiles, presetColumns, presetDuplicateRule, presetTiles } from './columns/presetGroupColumns';
import { ShowTab } from './showTab';
import { AHEAD_TAB, TabAheadBox, useTabAhead } from './tabAhead';
import { FeedbackDialog, HelpDialog } from '../start';
import { ExportDialog, exportSheetHtml, printPackage, type ExportAim } from '../print';
import { ConsoleImportDialog } from '../import';
import {
  endReview,
  MergeSectionChooser,
  openReviewSection,
  reviewPairs,
  reviewPropsFor,
  reviewStore,
  startConsoleReview,
  startDocumentMerge,
  writeEdit,
} from './review';
import {
  cueSearchFields,
  cueSortFields,
  editorTabCount,
  editorTabs,
  fixtureSearchFields,
  fixtureSortFields,
  groupSearchFields,
  groupSortFields,
  listOf,
  presetSearchFields,
  presetSortFields,
  type EditorTab,
  type ListTab,
} from './tabs/tabs';

const update = (edit: PackageEdit) => documentStore.getState().updatePackage(edit);
const latestPackage = () => documentStore.getState().pkg;

export function chromeSignature(identity: Identity): string {
  const user = typeof identity.user === 'string' ? identity.user.trim() : '';
  return identity.recordName && user !== '' ? user : identity.device;
}

async function goHome(): Promise<void> {
  if (await confirmDiscard()) documentStore.getState().closeDocument();
}

function reportFailure(e: unknown): void {
  documentStore.getState().setError(failureText(e));
}

const groupPrune = { col: 'members', drop: (g: Group) => !Array.isArray(g?.members) || g.members.length === 0 };
const commitList = (key: ListTab) => (rows: unknown[]) => update(setList(key, rows));
const readList = (key: ListTab) => () => listOf(latestPackage(), key) as unknown[];
const updateFavorites = (change: (f: Favorites) => Favorites) => update(updateFavoritesEdit(change));
const photosChange = (key: ListTab) => (index: number, row: unknown, change: { photos: unknown[]; photoMarks: unknown[] }) =>
  update(setRowPhotos(key, index, row, change));

/** The lists whose first photo cells are made ahead, in this order. */
const AHEAD_LISTS: readonly ListTab[] = ['fixtures', 'cues', 'presets', 'groups'];
const LISTS_AHEAD = {
  fixtures: { layout: fixtureTiles, columns: fixtureColumns, accent: t.editTx },
  cues: { layout: cueTiles, columns: cueColumns, accent: t.cueTx },
  presets: { layout: presetTiles, columns: presetColumns, accent: t.presetTx },
  groups: { layout: groupTiles, columns: groupColumns, accent: t.groupTx },
};
/** The content box's margin, inside which every tab is drawn. */
const CONTENT_INSET = 12;
const REVIEW_ACCENTS = { fixtures: t.editTx, presets: t.presetTx, cues: t.cueTx, groups: t.groupTx };

const askKeepMine = {
  ...fixtureDuplicateRule,
  keepMine: (rows: unknown[], other: unknown, mine: unknown) => update(keepMineFixture(rows as Fixture[], other as Fixture, mine as Fixture)),
};

export function EditorScreen() {
  const pkg = documentStore((s) => s.pkg);
  const dirty = documentStore((s) => s.dirty);
  const savedAt = documentStore((s) => s.savedAt);
  const canUndo = documentStore((s) => s.undoStack.length > 0);
  const canRedo = documentStore((s) => s.redoStack.length > 0);
  const pendingLocked = documentStore((s) => s.pendingLockedEdit !== null);
  const { theme, toggleTheme } = useTheme();

  // FIXTURES is drawn ahead while SHOW INFO is shown, so that it opens at once.
  const { tab, showTab: setTab, ahead: fixturesAhead } = useTabAhead(pkg !== null);
  // The screen's box: the tables' pickers and questions are drawn in it, among its dialogs.
  const [layerHost, setLayerHost] = useState<HTMLDivElement | null>(null);
  const [reveal, setReveal] = useState<RevealRequest | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [exportAim, setExportAim] = useState<ExportAim | null>(null);
  const [historyOpen, setHistoryOpen] = useState(false);
  const [whoOpen, setWhoOpen] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const [identity, setIdentity] = useState<Identity>(() => currentIdentity());
  const [pendingRemoval, setPendingRemoval] = useState<PendingRemoval | null>(null);
  // What the screen draws of the review; its writes in flight are none of it.
  const review = reviewStore(useShallow(({ writing: _w, applying: _a, ...shown }) => shown));

  // Opening a section under review shows its tab.
  useEffect(() => {
    if (review.section) setTab(review.section);
  }, [review.opened]);

  useEffect(() => {
    let live = true;
    void loadIdentity().then((id) => live && setIdentity(id));
    return () => {
      live = false;
    };
  }, []);

  // Once the screen is painted, the first photo cells of the lists not shown are made
  // in the background: making them only as a tab opens kept its first photos
  // blank for most of a second. A photo is asked for once, so an edit costs nothing here.
  // So are the lists' own shadows, drawn once for the page, and their first tiles.
  useEffect(() => {
    if (!pkg) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let stopTiles = () => {};
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => {
        const lists = AHEAD_LISTS.filter((key) => key !== tab);
        for (const key of lists) makeFirstPhotoCellsAhead(listOf(pkg, key));
        makeListShadowsAhead();
        stopTiles = makeFirstTilesAhead(lists.map((key) => ({ ...LISTS_AHEAD[key], rows: listOf(pkg, key) })));
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
      stopTiles();
    };
  }, [pkg, tab]);

  // The bars draw again only when what they show changes: their keys' handlers are made once.
  const chromeKeys = useMemo(() => {
    const store = documentStore.getState();
    return {
      onTab: setTab,
      onNew: () => void newDocument(),
      onOpen: () => void openDocumentViaDialog(),
      onSave: () => void saveDocument(false),
      onSaveAs: () => void saveDocument(true),
      onImport: () => setImportOpen(true),
      onMerge: () => void startDocumentMerge(),
      onHtml: () => setExportAim('html'),
      onPrint: () => setExportAim('print'),
      onUndo: store.undo,
      onRedo: store.redo,
      onToggleTheme: toggleTheme,
      onHelp: () => setHelpOpen(true),
      onWho: () => setWhoOpen(true),
      onHistory: () => setHistoryOpen(true),
      onFeedback: () => setFeedbackOpen(true),
      onClose: () => void goHome(),
    };
  }, [toggleTheme]);
  const tabCounts = editorTabs.map((d) => editorTabCount(pkg, d.key));
  const tabCountsKey = tabCounts.join(' ');
  const tabs = useMemo(() => editorTabs.map((d, i) => ({ ...d, count: tabCounts[i] })), [tabCountsKey]);

  const chrome = useMemo<EditorChrome | null>(() => {
    if (!pkg) return null;
    return {
      ...chromeKeys,
      title: typeof pkg.show?.title === 'string' ? pkg.show.title : '',
      dirty,
      savedAt,
      meta: pkg.meta,
      tabs,
      tab,
      canUndo,
      canRedo,
      theme,
      signature: chromeSignature(identity),
    };
  }, [pkg, dirty, savedAt, canUndo, canRedo, tab, tabs, identity, theme, chromeKeys]);
  // The table drawn ahead draws its bars as they will be once its tab is shown.
  const aheadChrome = useMemo<EditorChrome | null>(() => chrome && { ...chrome, tab: AHEAD_TAB }, [chrome]);

  const revealFixture = useCallback((id: string) => {
    setReveal({ id, n: Date.now() });
    setTab('fixtures');
  }, []);

  const askFixtureRemoval = useCallback((indices: number[]) => {
    const current = latestPackage();
    if (!current) return;
    const removal = removalOf(current, indices);
    if (!removal) return;
    if (needsGroupAnswer(removal)) setPendingRemoval(removal);
    else update(removeFixtures(removal.rows, removal.ids, 'keep'));
  }, []);

  const fixtures = useMemo(() => listOf(pkg, 'fixtures'), [pkg]);
  const groupSearch = useMemo(() => groupSearchFields(fixtures), [fixtures]);
  const clearReveal = useCallback(() => setReveal(null), []);
  const groupsUnderReview = review.source !== null && review.section === 'groups';
  // A document merge's groups point to the incoming fixtures as well as to mine.
  const incomingFixtures = groupsUnderReview && !review.source?.console ? review.source?.incoming.fixtures : undefined;
  const groupFixtures = useMemo(() => (incomingFixtures ? [...incomingFixtures, ...fixtures] : fixtures), [incomingFixtures, fixtures]);

  if (!pkg || !chrome) return null;

  const shared = {
    chrome,
    favorites: pkg.favorites,
    updateFavorites,
  };

  let content;
  switch (tab) {
    case 'show':
      content = <ShowTab pkg={pkg} updatePackage={update} chrome={chrome} />;
      break;
    case 'presets':
      content = (
        <EntityTable
          key="presets"
          {...shared}
          rows={listOf(pkg, 'presets')}
          columns={presetColumns}
          layout={presetTiles}
          makeEmpty={emptyPresetRow}
          dup={presetDuplicateRule}
          accent={t.presetTx}
          entity="PRESET"
          sortFields={presetSortFields}
          searchFields={presetSearchFields}
          commit={commitList('presets')}
          merge={reviewPropsFor('presets', reviewPairs('presets'))}
          onPhotosChange={photosChange('presets')}
        />
      );
      break;
    case 'groups': {
      const groups = listOf(pkg, 'groups');
      content = (
        <GroupFixturesContext.Provider value={groupFixtures}>
          <OpenFixtureContext.Provider value={groupsUnderReview ? null : revealFixture}>
            <EntityTable
              key="groups"
              {...shared}
              rows={groups}
              columns={groupColumns}
              layout={groupTiles}
              makeEmpty={() => newGroupRow(listOf(latestPackage(), 'groups'))}
              dup={groupDuplicateRule}
              accent={t.groupTx}
              entity="GROUP"
              sortFields={groupSortFields}
              searchFields={groupSearch}
              commit={commitList('groups')}
              readRows={readList('groups')}
              addFocusCol="members"
              pruneAfterEdit={groupPrune}
              jumpHint
              merge={reviewPropsFor('groups', reviewPairs('groups'))}
              onPhotosChange={photosChange('groups')}
            />
          </OpenFixtureContext.Provider>
        </GroupFixturesContext.Provider>
      );
      break;
    }
    case 'cues':
      content = (
        <EntityTable
          key="cues"
          {...shared}
          rows={listOf(pkg, 'cues')}
          columns={cueColumns}
          layout={cueTiles}
          makeEmpty={emptyCueRow}
          dup={cueDuplicateRule}
          accent={t.cueTx}
          entity="CUE"
          sortFields={cueSortFields}
          searchFields={cueSearchFields}
          commit={commitList('cues')}
          merge={reviewPropsFor('cues', reviewPairs('cues'))}
          onPhotosChange={photosChange('cues')}
        />
      );
      break;
  }

  // FIXTURES, shown or drawn ahead: one place in the tree, so the table drawn ahead is the one then shown.
  const fixturesShown = tab === 'fixtures';
  const fixturesTable = (fixturesShown || fixturesAhead) && (
    <TabAheadBox shown={fixturesShown} inset={CONTENT_INSET}>
      <EntityTable
        key="fixtures"
        {...shared}
        chrome={fixturesShown ? chrome : aheadChrome!}
        ahead={!fixturesShown}
        rows={fixtures}
        columns={fixtureColumns}
        layout={fixtureTiles}
        makeEmpty={emptyFixtureRow}
        dup={askKeepMine}
        accent={t.editTx}
        entity="FIXTURE"
        sortFields={fixtureSortFields}
        searchFields={fixtureSearchFields}
        commit={commitList('fixtures')}
        removeRows={askFixtureRemoval}
        revealId={reveal}
        onRevealHandled={clearReveal}
        merge={reviewPropsFor('fixtures', reviewPairs('fixtures'))}
        onPhotosChange={photosChange('fixtures')}
      />
    </TabAheadBox>
  );

  const answerRemoval = (answer: GroupHitAnswer | null) => {
    const removal = pendingRemoval;
    setPendingRemoval(null);
    if (removal && answer) update(removeFixtures(removal.rows, removal.ids, answer));
  };

  return (
    <div ref={setLayerHost} className="qvn-editor" data-qvn-tab={tab} style={{ position: 'fixed', inset: 0, bottom: MESSAGE_ROOM, display: 'flex', flexDirection: 'column', background: t.bg0, color: t.tx }}>
      <LayerHostContext.Provider value={layerHost}>
        <div className="qvn-editor-content" style={{ position: 'relative', flex: 1, minHeight: 0, overflow: 'hidden', display: 'flex', flexDirection: 'column', padding: CONTENT_INSET }}>
          {content}
          {fixturesTable}
        </div>
        {importOpen && (
          <ConsoleImportDialog
            pkg={pkg}
            onApply={(result: ShowPackage) => writeEdit(applyImportEdit(result))}
            onReview={(source) => void startConsoleReview(source)}
            onClose={() => setImportOpen(false)}
          />
        )}
        {review.source && review.chooserOpen && (
          <MergeSectionChooser
            source={review.source}
            base={pkg}
            accents={REVIEW_ACCENTS}
            done={review.done}
            onPick={openReviewSection}
            onClose={endReview}
          />
        )}
        {exportAim && (
          <ExportDialog
            pkg={pkg}
            aim={exportAim}
            onIssue={() => documentStore.getState().setLocked(true)}
            onHtml={(options) => {
              const p = latestPackage();
              if (p) exportSheetHtml(p, options).catch(reportFailure);
            }}
            onPrint={(options) => {
              const p = latestPackage();
              if (p) printPackage(p, options).catch(reportFailure);
            }}
            onClose={() => setExportAim(null)}
          />
        )}
        {feedbackOpen && <FeedbackDialog onClose={() => setFeedbackOpen(false)} />}
        {helpOpen && <HelpDialog onClose={() => setHelpOpen(false)} />}
        {historyOpen && <HistoryDialog history={pkg.history} onClose={() => setHistoryOpen(false)} />}
        {whoOpen && (
          <WhoIsEditingDialog
            value={identity}
            onSave={(id: Identity) => void saveIdentity(id).then(setIdentity)}
            onClose={() => setWhoOpen(false)}
          />
        )}
        {pendingLocked && <LockedShowDialog meta={pkg.meta} />}
        {pendingRemoval && <GroupHitDialog hit={pendingRemoval.hit} count={pendingRemoval.rows.length} onAnswer={answerRemoval} />}
      </LayerHostContext.Provider>
    </div>
  );
}
