import { documentStore } from '../frame/store/documentStore';
import type { Notice } from '../frame/store/types';
import { PAGE_STOPPED_PARAM } from './pageAddress';

export { PAGE_STOPPED_PARAM };

export const PAGE_STOPPED_NOTICE: Notice = {
  title: 'The page stopped',
  text: 'The window’s page stopped (it ran out of memory or was ended) and was started again. Work since the last autosave is lost; restore the unsaved work from the start screen.',
};

/**
 * After a restart by the shell: the notice, and the parameter taken out of
 * the address so that a reload of its own does not say it again. True when
 * the page had stopped.
 */
export function noticePageStopped(loc: Location = window.location, history: History = window.history): boolean {
  const params = new URLSearchParams(loc.search);
  if (params.get(PAGE_STOPPED_PARAM) !== '1') return false;
  params.delete(PAGE_STOPPED_PARAM);
  const search = params.toString();
  history.replaceState(history.state, '', `${loc.pathname}${search ? `?${search}` : ''}${loc.hash}`);
  documentStore.getState().setNotice(PAGE_STOPPED_NOTICE);
  return true;
}
