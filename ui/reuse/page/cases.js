// Saved cases on a drafting page: the case on screen is saved into the
// browser's database as it is typed (beside the page's record key, which
// holds it exactly as before), "नयाँ" starts another, and the list finds any
// case as the clerk types and opens it with a click or Enter.
//
// A case is known by its own id. Each tab keeps the id of the case it shows
// in its session storage, so two tabs of one page never write into each
// other's case: a save names the rev it started from, and a case changed
// meanwhile elsewhere is kept twice rather than overwritten. `<recordKey>.open`
// says which case the record under the record key belongs to, so the case
// is found again when the window is opened the next day.
//
// A case is switched (new, opened, duplicated, deleted) only once the case on
// screen is safely in the database and the next one is under the record key;
// a write that fails leaves the screen as it is and says so at once, with
// what to do, and the mark beside the case's title says whether it is saved.
//
//   savedCases({ title })   the add-on; title(doc) → { name, date }

import { openKey } from '../../lib/records/cases.js';
import { readStoredText, removeStored } from '../storage.js';

const sessionKey = (recordKey) => `zelvor.case:${recordKey}`;

export function sessionId(recordKey) {
  try {
    return globalThis.sessionStorage?.getItem(sessionKey(recordKey)) ?? null;
  } catch {
    return null;
  }
}

export function setSessionId(recordKey, id) {
  try {
    globalThis.sessionStorage?.setItem(sessionKey(recordKey), id ?? '');
  } catch {
    // without session storage the open-case mark still names the case
  }
}

// The add-on: the case bar after `mount`; title(doc) → { name, date } names
// a case and dates it for the search. Reset starts a new case and leaves the
// saved one in the list.
export const savedCases = ({ title = () => ({}), mount = '.panel-head' } = {}) => (hooks) => {
  const { page } = hooks;
  let done;
  hooks.wait(new Promise((resolve) => { done = resolve; }));
  // A tab that started a new case finds under the record key only another
  // tab's case (safe in the database, on screen there): it starts blank.
  hooks.onLoad((stored) => (sessionId(page.recordKey) === '' && readStoredText(openKey(page.recordKey)) !== null ? null : stored));
  hooks.beforeReset(() => {
    removeStored(openKey(page.recordKey));
    setSessionId(page.recordKey, '');
  });
  // The bar and the database code behind it (five modules, 35 KB)
  // are not needed to draw the page: asked for once it is ready, they stay
  // out of its first load.
  hooks.onReady(() => import('./case-bar.js')
    .then(({ mountCases }) => mountCases({ recordKey: page.recordKey, mount, title, page, hooks, done }))
    .catch((error) => {
      console.warn(`${page.name}: saved cases:`, error);
      done();
    }));
};
