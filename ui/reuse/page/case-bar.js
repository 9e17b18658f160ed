// The case bar of a drafting page, loaded once the page is ready (see
// cases.js): the case on screen saved as it is typed, the mark saying
// whether it is, and the list that finds and opens any other case.

import {
  CASE_TEXTS, autoTitle, caseTitle, casesKey, deleteQuestion, failureText, openKey, UNTITLED,
} from '../../lib/records/cases.js';
import { caseHead, findCases, listToMove, mergeCases } from '../../lib/records/case-store.js';
import { bsDateText } from '../../lib/core/bs-date.js';
import { newCaseId, openCaseDb } from '../case-db.js';
import { stopSaving } from './drafting.js';
import { sessionId, setSessionId } from './cases.js';
import { el } from '../dom.js';
import { readStoredText, removeStored, writeStored, writeStoredText } from '../storage.js';

// The list shows this many rows, the last saved first; typing narrows the
// rest. Drawing hundreds of rows, each with its buttons, took longer than a
// keystroke may.
const SHOWN = 30;

const sameRecord = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export function mountCases({ recordKey, mount, title, page, hooks, done }) {
  const marker = openKey(recordKey);
  let db = null;
  let dbFailure = null;
  let openId = null;
  let baseRev = 0;
  let caseName = '';
  let localOk = true;
  let state = 'saved';
  let running = null;
  let again = false;
  let started = false;
  // The name and record last known to be this case's in the database: a
  // save of the same again is no change (and no new rev for other tabs).
  let lastSaved = null;
  const savedForm = (entry) => JSON.stringify([entry.name, entry.record]);

  const titleParts = () => title({ state: page.state, inputs: page.inputs() }) ?? {};
  const liveTitle = () => autoTitle(titleParts());
  const shownTitle = () => caseName.trim() || liveTitle() || UNTITLED;

  // ---- on screen ------------------------------------------------------------

  const button = (text, onClick, props = {}) => {
    const b = el('button', { type: 'button', text, ...props });
    b.addEventListener('click', onClick);
    return b;
  };
  const nameBox = el('span', { className: 'case-name', id: 'case_name' });
  const mark = el('span', { className: 'case-mark', id: 'case_mark' });
  const notice = el('div', { className: 'case-notice no-print', id: 'case_notice' });
  notice.setAttribute('role', 'alert');
  notice.hidden = true;
  const notices = new Map();

  function tell(topic, text) {
    if (text) notices.set(topic, text);
    else notices.delete(topic);
    notice.replaceChildren(...[...notices.values()].map((line) => el('p', { text: line })));
    notice.hidden = notices.size === 0;
  }

  function showMark() {
    nameBox.textContent = shownTitle();
    mark.textContent = CASE_TEXTS[state];
    mark.dataset.state = state;
  }

  // ---- saving -----------------------------------------------------------------

  function syncMarker() {
    if (!openId) removeStored(marker);
    else if (readStoredText(marker) !== openId) writeStoredText(marker, openId);
  }

  function entryNow(id) {
    const parts = titleParts();
    return {
      id, page: recordKey, title: autoTitle(parts), name: caseName, date: typeof parts.date === 'string' ? parts.date : '',
      savedAt: Date.now(), local: localOk, record: page.record(),
    };
  }

  // One save of the case on screen; a case changed or deleted elsewhere since
  // this tab read it is not overwritten: this tab's copy becomes a case of
  // its own.
  async function saveOnce() {
    if (!db) throw dbFailure ?? new Error('no database');
    if (!openId && page.untouched) return;
    const id = openId ?? newCaseId();
    const entry = entryNow(id);
    if (openId && savedForm(entry) === lastSaved && entry.local) return;
    let result = await db.save(entry, { expectRev: openId ? baseRev : 0 });
    // Changed elsewhere to exactly this: nothing to keep twice.
    if (result.conflict && savedForm({ ...result.conflict, record: await db.record(id) }) === savedForm(entry)) {
      result = await db.save(entry, { expectRev: result.conflict.rev });
    }
    if (result.conflict !== undefined) {
      const gone = result.conflict === null;
      if (!gone) caseName = CASE_TEXTS.copyName(caseTitle({ name: caseName, title: liveTitle() }));
      const fork = newCaseId();
      result = await db.save({ ...entry, id: fork, name: caseName }, { expectRev: 0 });
      openId = fork;
      tell('conflict', gone ? CASE_TEXTS.goneElsewhere : CASE_TEXTS.conflict(caseName));
    } else {
      openId = id;
    }
    baseRev = result.rev;
    lastSaved = savedForm({ name: caseName, record: entry.record });
    remember({ ...entry, id: openId, name: caseName, rev: result.rev });
    setSessionId(recordKey, openId);
    if (localOk) syncMarker();
  }

  // Saves run one at a time; changes made during one are saved by the next.
  function save() {
    if (running) {
      again = true;
      return running;
    }
    state = 'saving';
    showMark();
    running = (async () => {
      let ok = true;
      do {
        again = false;
        try {
          await saveOnce();
          tell('failed', null);
        } catch (error) {
          ok = false;
          tell('failed', failureText(error?.kind));
          console.warn(`${page.name}: the case could not be saved:`, error);
        }
      } while (again);
      state = ok ? 'saved' : 'notSaved';
      showMark();
      running = null;
      return ok;
    })();
    return running;
  }

  // The case on screen, every change of it, in the database.
  async function saveNow() {
    page.flush();
    if (running) await running;
    return save();
  }

  hooks.onSaved((ok) => {
    localOk = ok;
    tell('local', ok ? null : CASE_TEXTS.localFull);
    // Until the start has found which case this is, it decides what to save.
    if (!started) return;
    if (ok) syncMarker();
    if (db) save();
    else if (dbFailure) {
      state = ok ? 'saved' : 'notSaved';
      showMark();
    }
  });

  // ---- switching ----------------------------------------------------------

  // Puts `next` ({ id, record } or null for a new case) on screen once the
  // case on screen is saved and the next one stored under the record key.
  async function switchTo(next) {
    if (!(await saveNow())) {
      window.alert(`${CASE_TEXTS.saveFailed}\n${notices.get('failed') ?? ''}`);
      return;
    }
    const before = readStoredText(marker);
    if (next === null) {
      removeStored(marker);
      removeStored(recordKey);
    } else if (!writeStoredText(marker, next.id) || !writeStored(recordKey, next.record)) {
      if (before === null) removeStored(marker);
      else writeStoredText(marker, before);
      window.alert(CASE_TEXTS.openFailed);
      return;
    }
    stopSaving(recordKey);
    setSessionId(recordKey, next?.id ?? '');
    window.location.reload();
  }

  async function open(id) {
    if (id === openId) return;
    try {
      const record = await db.record(id);
      if (record) await switchTo({ id, record });
    } catch (error) {
      window.alert(failureText(error?.kind));
    }
  }

  async function duplicate(head) {
    try {
      if (!(await saveNow())) throw new Error('not saved');
      const record = head.id === openId ? page.record() : await db.record(head.id);
      const id = newCaseId();
      await db.save({ ...head, id, name: CASE_TEXTS.copyName(caseTitle(head)), savedAt: Date.now(), local: true, record }, { expectRev: 0 });
      await switchTo({ id, record });
    } catch (error) {
      window.alert(failureText(error?.kind));
    }
  }

  async function rename(head) {
    const name = window.prompt(CASE_TEXTS.renamePrompt, caseTitle(head));
    if (name === null) return;
    try {
      if (head.id === openId) {
        caseName = name.trim();
        await saveNow();
      } else {
        const record = await db.record(head.id);
        const result = await db.save({ ...head, name: name.trim(), record }, { expectRev: head.rev });
        if (result.conflict !== undefined) window.alert(CASE_TEXTS.saveFailed);
      }
    } catch (error) {
      window.alert(failureText(error?.kind));
    }
    await draw();
  }

  async function remove(head, shown) {
    if (!window.confirm(deleteQuestion(shown))) return;
    try {
      if (head.id === openId) {
        await db.remove(head.id);
        openId = null;
        stopSaving(recordKey);
        removeStored(marker);
        removeStored(recordKey);
        setSessionId(recordKey, '');
        window.location.reload();
        return;
      }
      await db.remove(head.id);
    } catch (error) {
      window.alert(failureText(error?.kind));
    }
    await draw();
  }

  // ---- the list ------------------------------------------------------------

  const dialog = el('dialog', { className: 'case-dialog no-print', id: 'case_dialog' });
  const search = el('input', { type: 'search', id: 'case_search', className: 'case-search', placeholder: CASE_TEXTS.search });
  search.setAttribute('aria-label', CASE_TEXTS.search);
  const listBox = el('ul', { className: 'case-list', id: 'case_list' });
  // The page's heads, read once the page is ready and again whenever the
  // list opens: the list shows what was read before at once (thousands of
  // heads take a while to read) and redraws when the fresh ones are in.
  let heads = [];
  let headsRead = false;

  function remember(entry) {
    if (!headsRead) return;
    const head = caseHead(entry);
    heads = [head, ...heads.filter((h) => h.id !== head.id)];
  }

  function row(head) {
    const isCurrent = head.id === openId;
    const shown = isCurrent ? shownTitle() : caseTitle(head);
    const item = el('li', { className: 'case-row', tabIndex: 0 }, [
      el('span', { className: 'case-title', text: shown }),
      el('span', { className: 'case-when', text: bsDateText(head.savedAt) }),
    ]);
    item.dataset.case = head.id;
    if (isCurrent) item.append(el('span', { className: 'case-current', text: CASE_TEXTS.current }));
    item.append(
      button(CASE_TEXTS.open, () => open(head.id), { disabled: isCurrent, className: 'case-open' }),
      button(CASE_TEXTS.duplicate, () => duplicate(head), { className: 'case-duplicate' }),
      button(CASE_TEXTS.rename, () => rename(head), { className: 'case-rename' }),
      button(CASE_TEXTS.remove, () => remove(head, shown), { className: 'case-delete' }),
    );
    return item;
  }

  function showFound() {
    const found = findCases(heads, search.value);
    const rows = found.slice(0, SHOWN).map(row);
    if (!heads.length) rows.push(el('li', { className: 'case-none', text: CASE_TEXTS.none }));
    else if (!found.length) rows.push(el('li', { className: 'case-none', text: CASE_TEXTS.noMatch }));
    else if (found.length > SHOWN) rows.push(el('li', { className: 'case-more', text: CASE_TEXTS.more(found.length - SHOWN) }));
    listBox.replaceChildren(...rows);
    listBox.dataset.shown = String(Math.min(found.length, SHOWN));
  }

  async function draw() {
    try {
      heads = db ? await db.heads(recordKey) : [];
      headsRead = Boolean(db);
    } catch (error) {
      heads = [];
      tell('failed', failureText(error?.kind));
    }
    showFound();
  }

  search.addEventListener('input', showFound);
  search.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const first = listBox.querySelector('.case-row');
    if (first) open(first.dataset.case);
  });
  listBox.addEventListener('click', (event) => {
    const item = event.target.closest('.case-row');
    if (item && !event.target.closest('button')) open(item.dataset.case);
  });
  listBox.addEventListener('keydown', (event) => {
    const item = event.target.closest?.('.case-row');
    if (event.key === 'Enter' && item && event.target === item) open(item.dataset.case);
  });

  const close = button(CASE_TEXTS.close, () => dialog.close(), { className: 'case-close' });
  dialog.append(el('h3', { text: CASE_TEXTS.heading }), search, listBox, close);

  // Backup from the drafting page itself, not only the hub and the portal.
  const backupDialog = el('dialog', { className: 'case-dialog no-print', id: 'case_backup' });
  const backupBox = el('div');
  backupDialog.append(backupBox, button(CASE_TEXTS.close, () => backupDialog.close(), { className: 'case-close' }));
  let backupMounted = false;
  let shown = null;
  async function showBackup() {
    await saveNow();
    shown = readStoredText(recordKey);
    if (!backupMounted) {
      backupMounted = true;
      const { mountBackup } = await import('../backup.js');
      mountBackup(backupBox, {
        reviewIn: backupDialog,
        // A restore that put another case under the record key: the page
        // starts again from it, as the case its mark names.
        onStorageChanged: () => {
          if (readStoredText(recordKey) === shown) return;
          stopSaving(recordKey);
          try {
            globalThis.sessionStorage?.removeItem(sessionKey(recordKey));
          } catch {
            // the mark under the record key decides then
          }
          window.location.reload();
        },
      });
    }
    backupDialog.showModal();
  }

  document.body.append(dialog, backupDialog);
  const bar = el('div', { className: 'case-bar no-print' }, [
    nameBox, mark,
    button(CASE_TEXTS.newCase, () => switchTo(null), { id: 'case_new' }),
    button(CASE_TEXTS.list, async () => {
      search.value = '';
      delete listBox.dataset.fresh;
      dialog.showModal();
      search.focus();
      if (headsRead) showFound();
      await saveNow();
      await draw();
      // The list as the database has it now (tests wait for this).
      listBox.dataset.fresh = 'true';
    }, { id: 'case_list_open' }),
    button(CASE_TEXTS.backup, showBackup, { id: 'case_backup_open' }),
  ]);
  const place = document.querySelector(mount);
  if (place) place.after(bar, notice);
  else document.body.prepend(bar, notice);
  hooks.afterDraw(() => { nameBox.textContent = shownTitle(); });
  showMark();

  // ---- start ----------------------------------------------------------------

  // The old list under `<recordKey>.cases` into the database, whole; a list
  // that cannot be moved stays where it is and the page says so.
  async function moveOldList() {
    const key = casesKey(recordKey);
    const stored = readStoredText(key);
    if (stored === null) return;
    let value = null;
    try {
      value = JSON.parse(stored);
    } catch {
      // cannot be moved: said below
    }
    const moved = listToMove(value, recordKey);
    if (!moved.ok) {
      tell('move', CASE_TEXTS.moveFailed);
      console.warn(`${page.name}: "${key}" is not a list of cases; it stays as it is`);
      return;
    }
    try {
      const here = [];
      for (const entry of moved.cases) {
        const head = await db.head(entry.id);
        if (head) here.push({ ...head, record: await db.record(entry.id) });
      }
      const { add } = mergeCases(here, moved.cases, { newId: newCaseId });
      await db.putAll(add);
    } catch (error) {
      tell('move', CASE_TEXTS.moveFailed);
      console.warn(`${page.name}: "${key}" could not be moved:`, error);
      return;
    }
    if (moved.current && readStoredText(marker) === null) writeStoredText(marker, moved.current);
    removeStored(key);
  }

  async function start() {
    try {
      db = await openCaseDb();
    } catch (error) {
      dbFailure = error;
      state = 'notSaved';
      started = true;
      tell('failed', failureText(error?.kind));
      console.warn(`${page.name}: saved cases are not available:`, error);
      return;
    }
    await moveOldList();
    const mine = sessionId(recordKey);
    const owner = readStoredText(marker);
    openId = mine === null ? owner : mine || null;
    const head = openId ? await db.head(openId).catch(() => null) : null;
    if (openId && !head) openId = null;
    if (head) {
      baseRev = head.rev;
      caseName = head.name ?? '';
      // The record key holds another tab's case, or a copy older than the
      // database's (storage was full): the database's is this case.
      const record = await db.record(openId);
      if (record) lastSaved = savedForm({ name: caseName, record });
      if ((owner !== openId || head.local === false) && record && !sameRecord(record, page.record())) page.load(record);
    }
    setSessionId(recordKey, openId ?? '');
    started = true;
    if (localOk) syncMarker();
    if (!page.untouched) await save();
    showMark();
    // Read now, while the clerk reads the page, for the list to open at once.
    db.heads(recordKey).then((read) => {
      if (headsRead) return;
      heads = read;
      headsRead = true;
    }, () => {});
  }

  start().catch((error) => console.warn(`${page.name}: saved cases:`, error)).finally(done);
}
