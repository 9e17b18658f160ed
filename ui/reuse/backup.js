// The backup and restore block: "ब्याकअप" saves every key of local storage
// into one file, "रिस्टोर" reads such a file, shows what it holds and asks
// whether to replace everything or only add what is missing. The state
// before a restore is kept under one key so that the restore can be undone;
// when pages have saved since, the undo names what it would discard and asks.
//
//   mountBackup(container, { programVersion, storage, onStorageChanged, reviewIn })   all optional
//
// reviewIn is where the restore question is drawn (the body; a modal dialog
// that holds the block, since nothing outside it can be clicked).
//
// onStorageChanged() runs after a restore or an undo has rewritten storage,
// so that the page can show what is now stored in any form it has open.
//
// The drafting pages' saved cases in the browser's database go into the same
// file. A restore, replacing or adding, never overwrites or removes a case:
// cases from the file are merged in (a case changed on both computers is kept
// twice), and an undo leaves the cases it added.
//
// The file format, checks, summary and plans are /lib/records/backup.js; this file
// only reads and writes storage and draws the block.
import {
  UNDO_KEY, afterPlan, casesFromKeys, backupFileName, backupText, changedSinceRestore, createdText, keyLabels, makeBackup,
  parseBackup, restorePlan, summarizeBackup, undoCopy,
} from '../lib/records/backup.js';
import { toNepali } from '../lib/core/nepali.js';
import { mergeCases } from '../lib/records/case-store.js';
import { newCaseId, openCaseDb } from './case-db.js';
import { downloadText } from './download.js';
import { defaultStorage, readAllStoredText } from './storage.js';

// Filled in by the site build; named in every backup file.
const PROGRAM_VERSION = '@@ZELVOR_PROGRAM_VERSION@@';

const TEXT = Object.freeze({
  heading: 'डाटा ब्याकअप',
  hint: 'कार्यालयको विवरण, टिप्पणीहरू, सूची र सम्पादकका प्रति सबै एउटै फाइलमा।',
  backup: 'ब्याकअप',
  restore: 'रिस्टोर',
  undo: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्',
  saved: (name, count, cases) => `${toNepali(count)} वटा मान${cases ? ` र ${toNepali(cases)} वटा सुरक्षित विवरण` : ''}`
    + ` ${name} फाइलमा सुरक्षित गरियो (डाउनलोड फोल्डर)।`,
  casesUnreadable: 'सुरक्षित विवरणहरू पढ्न सकिएन, त्यसैले ब्याकअप बनाइएन। पाना फेरि खोलेर प्रयास गर्नुहोस्।',
  casesUnwritable: 'सुरक्षित विवरणहरू थप्न सकिएन (ठाउँ पुगेन वा भण्डार बन्द भयो), त्यसैले रिस्टोर गरिएन। केही पनि परिवर्तन गरिएको छैन।',
  cases: (added, both, skipped) => ` सुरक्षित विवरण: ${toNepali(added)} वटा थपियो`
    + `${both ? `, ${toNepali(both)} वटा दुवै कम्प्युटरमा बदलिएकाले दुवै प्रति राखियो` : ''}`
    + `${skipped ? `, ${toNepali(skipped)} वटा पहिले नै भएकाले छोडियो` : ''}।`,
  nothing: 'सुरक्षित गर्नुपर्ने कुनै डाटा छैन।',
  readFailed: 'फाइल पढ्न सकिएन। केही पनि परिवर्तन गरिएको छैन।',
  question: 'यो ब्याकअपमा के छ:',
  from: (created, program, total) => `बनाइएको: ${created}${program ? ` (Zelvor ${program})` : ''}`
    + `, जम्मा ${toNepali(total)} वटा मान`,
  replace: 'सबै बदल्नुहोस्',
  merge: 'नभएका मात्र थप्नुहोस्',
  cancel: 'रद्द गर्नुहोस्',
  cancelled: 'रिस्टोर रद्द गरियो। केही पनि परिवर्तन गरिएको छैन।',
  noRoom: 'अहिलेको डाटा जोगाएर राख्ने ठाउँ पुगेन, त्यसैले रिस्टोर गरिएन। केही पनि परिवर्तन गरिएको छैन।',
  writeFailed: 'रिस्टोर पूरा गर्न सकिएन (ठाउँ पुगेन); अघिकै डाटा फर्काइयो।',
  restored: (written, removed, kept) => `रिस्टोर भयो: ${toNepali(written)} वटा मान लेखियो`
    + `${removed ? `, ${toNepali(removed)} वटा हटाइयो` : ''}${kept ? `, ${toNepali(kept)} वटा पहिलेकै राखियो` : ''}।`
    + ' नमिलेमा "अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्" थिच्नुहोस्।',
  undone: 'अघिल्लो रिस्टोर पूर्ववत् गरियो: डाटा रिस्टोर अघिकै अवस्थामा फर्कियो।',
  undoLoses: 'रिस्टोरपछि यी ठाउँमा सुरक्षित गरिएका परिवर्तनहरू पनि हट्नेछन्:',
  undoLosesAll: 'रिस्टोरपछि सुरक्षित गरिएका सबै परिवर्तनहरू पनि हट्नेछन्।',
  undoQuestion: 'यी परिवर्तनहरू हटाएर डाटा रिस्टोर अघिकै अवस्थामा फर्काउने हो?',
  undoConfirm: 'हटाएर पूर्ववत् गर्नुहोस्',
  undoCancelled: 'पूर्ववत् गर्ने काम रद्द गरियो। केही पनि परिवर्तन गरिएको छैन।',
  undoMissing: 'पूर्ववत् गर्ने प्रति भेटिएन। केही पनि परिवर्तन गरिएको छैन।',
  groups: {
    pages: 'टिप्पणी / पानाहरू',
    settings: 'सेटिङ',
    choices: 'छानिएका विकल्पहरू',
    working: 'सम्पादकका काम गरिरहेका प्रति',
    lists: 'सूचीहरू',
    histories: 'इतिहास',
    corrupt: 'छुट्याएर राखिएका (बिग्रिएका) मान',
    other: 'अन्य',
  },
  caseCount: (n) => `${toNepali(n)} वटा केस`,
  items: (n) => `${toNepali(n)} वटा`,
});

const readAll = (storage) => readAllStoredText({ storage });

// Applies a plan; on the first refusal puts back `before` and rethrows.
function applyPlan(storage, plan, before) {
  try {
    for (const key of plan.remove) storage.removeItem(key);
    for (const [key, text] of Object.entries(plan.set)) storage.setItem(key, text);
  } catch (error) {
    const back = restorePlan(readAll(storage), before, 'replace');
    for (const key of back.remove) storage.removeItem(key);
    for (const [key, text] of Object.entries(back.set)) storage.setItem(key, text);
    throw error;
  }
}

function element(tag, { className, text, attrs = {} } = {}) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  return node;
}

function button(text, action, className = 'zb-button') {
  const node = element('button', { className, text, attrs: { type: 'button', 'data-action': action } });
  return node;
}

function ensureStylesheet() {
  if (document.querySelector('link[data-backup-style]')) return;
  const link = element('link', { attrs: { rel: 'stylesheet', href: '/reuse/backup.css', 'data-backup-style': '' } });
  document.head.append(link);
}

// One line per item of a summary group.
function summaryList(summary) {
  const list = element('dl', { className: 'zb-summary' });
  for (const [group, label] of Object.entries(TEXT.groups)) {
    const items = summary[group];
    if (!items.length) continue;
    list.append(element('dt', { text: label }));
    for (const item of items) {
      let detail = '';
      if (group === 'pages') detail = ` — ${TEXT.caseCount(item.cases)}`;
      else if (item.count !== undefined && item.count !== null) detail = ` — ${TEXT.items(item.count)}`;
      list.append(element('dd', { text: `${item.label ?? item.key}${detail}`, attrs: { 'data-key': item.key } }));
    }
  }
  return list;
}

// The database's cases; none where there is no database (some private
// windows), a failure for anything else.
async function storedCases(openDb, { asText = false } = {}) {
  let db;
  try {
    db = await openDb();
  } catch (error) {
    if (error?.kind === 'unavailable') return { db: null, cases: [] };
    throw error;
  }
  return { db, cases: await (asText ? db.allCaseTexts() : db.allCases()) };
}

export function mountBackup(container, {
  programVersion = PROGRAM_VERSION, storage = defaultStorage(), onStorageChanged = () => {}, openDb = openCaseDb,
  reviewIn = document.body,
} = {}) {
  ensureStylesheet();
  const block = element('section', { className: 'zb', attrs: { 'aria-label': TEXT.heading } });
  const heading = element('p', { className: 'zb-heading', text: TEXT.heading });
  const hint = element('p', { className: 'zb-hint', text: TEXT.hint });
  const actions = element('div', { className: 'zb-actions' });
  const backupButton = button(TEXT.backup, 'backup');
  const restoreButton = button(TEXT.restore, 'restore');
  const undoButton = button(TEXT.undo, 'undo', 'zb-button zb-undo');
  const fileInput = element('input', { attrs: { type: 'file', accept: '.json,application/json', hidden: '' } });
  const message = element('p', { className: 'zb-message', attrs: { role: 'status', 'aria-live': 'polite' } });
  actions.append(backupButton, restoreButton, undoButton);
  block.append(heading, hint, actions, fileInput, message);

  const review = element('div', { className: 'zb-review', attrs: { role: 'dialog', 'aria-modal': 'true', hidden: '' } });
  const reviewPanel = element('div', { className: 'zb-review-panel' });
  review.append(reviewPanel);
  container.append(block);
  // On the body, so that no transformed side bar holds the question inside it.
  reviewIn.append(review);

  let pending = null;

  function say(text, kind = 'info') {
    message.textContent = text;
    if (text) message.dataset.kind = kind;
    else delete message.dataset.kind;
  }

  function refreshUndo() {
    undoButton.hidden = !storage || storage.getItem(UNDO_KEY) === null;
  }

  function closeReview() {
    review.hidden = true;
    reviewPanel.replaceChildren();
    pending = null;
  }

  function storageChanged() {
    try {
      onStorageChanged();
    } catch (error) {
      console.warn('backup: the page could not show the restored values:', error);
    }
  }

  function showReview(backup) {
    pending = backup;
    const summary = summarizeBackup(backup.keys, backup.cases);
    const choices = element('div', { className: 'zb-actions' });
    choices.append(button(TEXT.replace, 'replace'), button(TEXT.merge, 'merge'),
      button(TEXT.cancel, 'cancel', 'zb-button zb-cancel'));
    reviewPanel.replaceChildren(
      element('p', { className: 'zb-heading', text: TEXT.question }),
      element('p', { className: 'zb-hint', text: TEXT.from(createdText(backup.created), backup.program, summary.total) }),
      summaryList(summary),
      choices,
    );
    review.hidden = false;
    choices.querySelector('button').focus();
  }

  async function takeBackup() {
    if (!storage) return say(TEXT.nothing);
    let cases;
    try {
      ({ cases } = await storedCases(openDb, { asText: true }));
    } catch (error) {
      console.warn('backup: the saved cases could not be read:', error);
      return say(TEXT.casesUnreadable, 'error');
    }
    const backup = makeBackup(readAll(storage), { programVersion, cases });
    if (!backup.count && !backup.caseCount) return say(TEXT.nothing);
    const name = backupFileName(new Date());
    downloadText(name, 'application/json', backupText(backup));
    return say(TEXT.saved(name, backup.count, backup.caseCount), 'done');
  }

  async function readFile(file) {
    let text;
    try {
      text = await file.text();
    } catch {
      return say(TEXT.readFailed, 'error');
    }
    const parsed = parseBackup(text);
    if (!parsed.ok) return say(parsed.message, 'error');
    return showReview(parsed.backup);
  }

  // The file's cases first: when they cannot be stored nothing is changed.
  async function mergeIntoDatabase(incoming) {
    if (!incoming.length) return { add: [], both: [], skipped: [] };
    const { db, cases } = await storedCases(openDb);
    if (!db) throw new Error('no database for the saved cases');
    const merged = mergeCases(cases, incoming, { newId: newCaseId });
    await db.putAll(merged.add);
    return merged;
  }

  async function restore(mode) {
    const backup = pending;
    closeReview();
    const { keys, cases: fromLists } = casesFromKeys(backup.keys);
    let merged;
    try {
      merged = await mergeIntoDatabase([...backup.cases, ...fromLists]);
    } catch (error) {
      console.warn('backup: the saved cases could not be restored:', error);
      return say(TEXT.casesUnwritable, 'error');
    }
    const caseText = backup.cases.length + fromLists.length
      ? TEXT.cases(merged.add.length - merged.both.length, merged.both.length, merged.skipped.length) : '';
    const before = readAll(storage);
    const earlierUndo = storage.getItem(UNDO_KEY);
    const plan = restorePlan(before, keys, mode);
    try {
      storage.setItem(UNDO_KEY, backupText(undoCopy(before, afterPlan(before, plan), { programVersion })));
    } catch {
      return say(TEXT.noRoom + caseText, 'error');
    }
    try {
      applyPlan(storage, plan, before);
    } catch {
      // Storage is as before, so the earlier undo copy still applies.
      if (earlierUndo === null) storage.removeItem(UNDO_KEY);
      else storage.setItem(UNDO_KEY, earlierUndo);
      refreshUndo();
      return say(TEXT.writeFailed + caseText, 'error');
    }
    refreshUndo();
    storageChanged();
    return say(TEXT.restored(Object.keys(plan.set).length, plan.remove.length, plan.kept.length) + caseText, 'done');
  }

  function readUndoCopy() {
    const parsed = parseBackup(storage.getItem(UNDO_KEY) ?? '');
    if (!parsed.ok) {
      refreshUndo();
      say(TEXT.undoMissing, 'error');
      return null;
    }
    return parsed.backup;
  }

  function applyUndo() {
    const copy = readUndoCopy();
    if (!copy) return undefined;
    const now = readAll(storage);
    try {
      applyPlan(storage, restorePlan(now, copy.keys, 'replace'), now);
    } catch {
      return say(TEXT.writeFailed, 'error');
    }
    storage.removeItem(UNDO_KEY);
    refreshUndo();
    storageChanged();
    return say(TEXT.undone, 'done');
  }

  // Undo puts back the state before the restore; what pages saved since
  // would go with it, so then it names those and asks first.
  function undo() {
    const copy = readUndoCopy();
    if (!copy) return undefined;
    const changed = changedSinceRestore(copy, readAll(storage));
    if (changed !== null && !changed.length) return applyUndo();
    const choices = element('div', { className: 'zb-actions' });
    choices.append(button(TEXT.undoConfirm, 'undo-confirm'), button(TEXT.cancel, 'undo-cancel', 'zb-button zb-cancel'));
    const lost = element('ul', { className: 'zb-summary' });
    for (const label of keyLabels(changed ?? [])) lost.append(element('li', { text: label }));
    reviewPanel.replaceChildren(
      element('p', { className: 'zb-heading', text: changed === null ? TEXT.undoLosesAll : TEXT.undoLoses }),
      ...(changed === null ? [] : [lost]),
      element('p', { className: 'zb-hint', text: TEXT.undoQuestion }),
      choices,
    );
    review.hidden = false;
    choices.querySelector('[data-action="undo-cancel"]').focus();
    return undefined;
  }

  backupButton.addEventListener('click', takeBackup);
  restoreButton.addEventListener('click', () => {
    say('');
    fileInput.value = '';
    fileInput.click();
  });
  fileInput.addEventListener('change', () => {
    const [file] = fileInput.files;
    if (file) readFile(file);
  });
  undoButton.addEventListener('click', undo);
  reviewPanel.addEventListener('click', (event) => {
    const action = event.target.closest('button')?.dataset.action;
    if (action === 'replace' || action === 'merge') restore(action);
    else if (action === 'undo-confirm') {
      closeReview();
      applyUndo();
    } else if (action === 'cancel' || action === 'undo-cancel') {
      closeReview();
      say(action === 'cancel' ? TEXT.cancelled : TEXT.undoCancelled);
    }
  });
  review.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    const undoing = Boolean(reviewPanel.querySelector('[data-action="undo-cancel"]'));
    closeReview();
    say(undoing ? TEXT.undoCancelled : TEXT.cancelled);
  });
  if (!storage) {
    for (const node of [backupButton, restoreButton]) node.disabled = true;
  }
  refreshUndo();
  block.dataset.ready = 'true';
  return block;
}
