// The backup file of everything the pages keep in local storage, and the
// plans that restore it. A backup holds each key's stored text exactly (not
// parsed), so a restore gives back the same bytes, including values kept
// aside under ".corrupt" and records no page can read any more.
//
// File (JSON): { format, version, created, program, count, keys: { key: text },
// caseCount, cases: [case] }. `count` and `caseCount` say how many keys and
// saved cases (from the browser's database, ./case-store.js) it holds, so
// that a file cut short in a way that still parses is not taken for a smaller
// backup. Version 1 files have no cases and still restore.

import { toNepali } from '../core/nepali.js';
import { isCase, listToMove } from './case-store.js';

export const BACKUP_FORMAT = 'zelvor-backup';
export const BACKUP_VERSION = 2;
// Where the state before the last restore is kept, so that one restore can be
// undone. It is never part of a backup and never touched by a restore plan.
export const UNDO_KEY = 'zelvor_restore_undo';

export const MESSAGES = Object.freeze({
  damaged: 'यो फाइल पूरा छैन वा बिग्रिएको छ, त्यसैले रिस्टोर गर्न सकिँदैन। केही पनि परिवर्तन गरिएको छैन।',
  notBackup: 'यो फाइल Zelvor को ब्याकअप फाइल होइन। केही पनि परिवर्तन गरिएको छैन।',
  newer: (version) => `यो ब्याकअप Zelvor को नयाँ संस्करणले बनाएको (ढाँचा ${toNepali(version)}) हो; यो संस्करणले पढ्न सक्दैन। `
    + 'Zelvor को नयाँ संस्करण स्थापना गरेर रिस्टोर गर्नुहोस्। केही पनि परिवर्तन गरिएको छैन।',
});

// What each known key is, for the summary shown before a restore.
const KNOWN_KEYS = Object.freeze({
  global_office_settings: { kind: 'settings', label: 'कार्यालयको विवरण (लेटरहेड)' },
  user_selected_region: { kind: 'choices', label: 'मालपोत असुली: छानिएको क्षेत्र' },
  last_region: { kind: 'choices', label: 'कुतबाली असुली: छानिएको क्षेत्र' },
  last_body: { kind: 'choices', label: 'कुतबाली असुली: छानिएको निकाय' },
  last_prov: { kind: 'choices', label: 'राजस्व क्याल्कुलेटर: छानिएको प्रदेश' },
  last_local: { kind: 'choices', label: 'राजस्व क्याल्कुलेटर: छानिएको स्थानीय तह' },
  last_selected_province: { kind: 'choices', label: 'राजस्व डाटा सम्पादक: छानिएको प्रदेश' },
  last_d: { kind: 'choices', label: 'मूल्याङ्कन डाटा सम्पादक: छानिएको जिल्ला' },
  last_l: { kind: 'choices', label: 'मूल्याङ्कन डाटा सम्पादक: छानिएको स्थानीय तह' },
  val_sys_mode: { kind: 'choices', label: 'न्युनत्तम मूल्याङ्कन: प्रणाली' },
  last_dist: { kind: 'choices', label: 'न्युनत्तम मूल्याङ्कन: छानिएको जिल्ला' },
  persistent_province: { kind: 'choices', label: 'अदालतको दाखिला खारेज: छानिएको प्रदेश' },
  guthi_admin_config: { kind: 'working', label: 'मालपोत दर सम्पादक' },
  kutabali_admin_config: { kind: 'working', label: 'कुतबाली दर सम्पादक' },
  land_revenue_v2: { kind: 'working', label: 'राजस्व डाटा सम्पादक' },
  land_db_v6: { kind: 'working', label: 'मूल्याङ्कन डाटा सम्पादक' },
  landHistory: { kind: 'history', label: 'क्षेत्रफल बाँडफाँड इतिहास' },
  min_val_history: { kind: 'history', label: 'न्युनत्तम मूल्याङ्कन इतिहास' },
  namsari_offices: { kind: 'list', label: 'नामसारी: कार्यालयहरूको सूची' },
  sanshodhan_offices: { kind: 'list', label: 'संशोधन: कार्यालयहरूको सूची' },
  valuation_persistence: { kind: 'page', label: 'मूल्याङ्कन टिप्पणी' },
  namsari_v3_storage: { kind: 'page', label: 'नामसारीको टिप्पणी' },
  namsari_persistent_v2: { kind: 'page', label: 'नामसारीको टिप्पणी (स्थायी विवरण)' },
  namsari_v4: { kind: 'page', label: 'नामसारीको सूचना र आदेश' },
  jagga_darta_fixed_v4: { kind: 'page', label: 'जग्गा दर्ता सिफारिस' },
  sanshodhan_final_v1: { kind: 'page', label: 'संसोधनको सूचना र आदेश' },
  court_dakha_v1: { kind: 'page', label: 'अदालतको दाखिला खारेज' },
  malpot_sheba_v3: { kind: 'page', label: 'शे.ब. दाखिला खारेज' },
  land_doc_persistence_v2: { kind: 'page', label: 'संसोधनको टिप्पणी' },
  copy_tp_v2: { kind: 'page', label: 'प्रतिलिपी पुर्जा' },
});

const CORRUPT_MARK = '.corrupt';

const pad = (n) => String(n).padStart(2, '0');

// zelvor-backup-YYYY-MM-DD.json, by the local calendar date.
export function backupFileName(date = new Date()) {
  return `zelvor-backup-${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}.json`;
}

// Every key is a plain own property, whatever its name: assigning obj[key]
// would set the prototype for "__proto__" and lose that key.
const fromPairs = (pairs) => Object.fromEntries(pairs);

// The keys worth keeping from a storage listing (the undo copy is left out).
export function backupEntries(entries) {
  return fromPairs(Object.keys(entries).sort().filter((key) => key !== UNDO_KEY)
    .map((key) => [key, String(entries[key])]));
}

// When a backup was made, on this computer's clock; as written if unreadable.
export function createdText(created) {
  const date = new Date(created);
  if (Number.isNaN(date.getTime())) return String(created);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} `
    + `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

export function makeBackup(entries, { date = new Date(), programVersion = '', cases = [] } = {}) {
  const keys = backupEntries(entries);
  return {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    created: date.toISOString(),
    program: programVersion || null,
    count: Object.keys(keys).length,
    keys,
    caseCount: cases.length,
    cases,
  };
}

// The keys one to a line, each case on a line of its own: thousands of cases
// indented would double the file for nothing. A case may come as its JSON
// text already (as the database keeps it).
export function backupText(backup) {
  const { cases, ...rest } = backup;
  const head = JSON.stringify(rest, null, 2);
  if (!Array.isArray(cases)) return `${head}\n`;
  const line = (entry) => `    ${typeof entry === 'string' ? entry : JSON.stringify(entry)}`;
  const list = cases.length ? `[\n${cases.map(line).join(',\n')}\n  ]` : '[]';
  return `${head.slice(0, -2)},\n  "cases": ${list}\n}\n`;
}

const isPlainObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// { ok: true, backup } or { ok: false, reason, message }, reason one of
// "damaged" (not JSON, cut short), "not-backup" (another shape), "newer".
export function parseBackup(text) {
  let value;
  try {
    value = JSON.parse(String(text));
  } catch {
    return { ok: false, reason: 'damaged', message: MESSAGES.damaged };
  }
  if (!isPlainObject(value) || value.format !== BACKUP_FORMAT) {
    return { ok: false, reason: 'not-backup', message: MESSAGES.notBackup };
  }
  if (!Number.isInteger(value.version) || value.version < 1) {
    return { ok: false, reason: 'not-backup', message: MESSAGES.notBackup };
  }
  if (value.version > BACKUP_VERSION) {
    return { ok: false, reason: 'newer', message: MESSAGES.newer(value.version) };
  }
  if (!isPlainObject(value.keys) || !Object.values(value.keys).every((text) => typeof text === 'string')
      || Object.hasOwn(value.keys, UNDO_KEY)) {
    return { ok: false, reason: 'not-backup', message: MESSAGES.notBackup };
  }
  if (value.count !== Object.keys(value.keys).length) {
    return { ok: false, reason: 'damaged', message: MESSAGES.damaged };
  }
  if (value.version === 1) return { ok: true, backup: { ...value, caseCount: 0, cases: [] } };
  if (!Array.isArray(value.cases) || !value.cases.every(isCase)) {
    return { ok: false, reason: 'not-backup', message: MESSAGES.notBackup };
  }
  if (value.caseCount !== value.cases.length) {
    return { ok: false, reason: 'damaged', message: MESSAGES.damaged };
  }
  return { ok: true, backup: value };
}

function parsedOrNull(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// A drafting page keeps the case on screen under its record key and the
// other saved cases in a list under "<record key>.cases" ({ current, cases }).
const CASES_SUFFIX = '.cases';

// How many cases a page has: each saved one, plus the case on screen when it
// was not opened from the list (then it is one of the saved ones). A record
// that no longer parses counts for nothing; it is still restored as it is.
function caseCount(recordText, listText) {
  const record = recordText === undefined ? null : parsedOrNull(recordText);
  const list = listText === undefined ? null : parsedOrNull(listText);
  const saved = isPlainObject(list) && Array.isArray(list.cases) ? list.cases.length : 0;
  const fromList = saved > 0 && typeof list.current === 'string' && list.current !== '';
  return saved + (record !== null && !fromList ? 1 : 0);
}

function itemCount(text) {
  const value = parsedOrNull(text);
  if (Array.isArray(value)) return value.length;
  if (isPlainObject(value)) return Object.keys(value).length;
  return null;
}

// What a backup holds, grouped as the restore question shows it; `cases`
// are the saved cases from the database, counted with their page.
export function summarizeBackup(keys, cases = []) {
  const inDatabase = new Map();
  for (const entry of cases) inDatabase.set(entry.page, (inDatabase.get(entry.page) ?? 0) + 1);
  const summary = {
    total: 0, settings: [], choices: [], pages: [], working: [], lists: [], histories: [], corrupt: [], other: [],
  };
  const pageKeys = new Set();
  for (const key of Object.keys(keys).sort()) {
    summary.total += 1;
    if (key.includes(CORRUPT_MARK)) {
      summary.corrupt.push({ key });
      continue;
    }
    const base = key.endsWith(CASES_SUFFIX) ? key.slice(0, -CASES_SUFFIX.length) : key;
    const known = Object.hasOwn(KNOWN_KEYS, base) ? KNOWN_KEYS[base] : null;
    if (!known || (base !== key && known.kind !== 'page')) {
      summary.other.push({ key });
      continue;
    }
    const item = { key: base, label: known.label };
    if (known.kind === 'page') {
      if (pageKeys.has(base)) continue;
      pageKeys.add(base);
      // With cases in the database the case on screen is one of them.
      const saved = inDatabase.get(base) ?? 0;
      const local = saved ? caseCount(undefined, keys[base + CASES_SUFFIX]) : caseCount(keys[base], keys[base + CASES_SUFFIX]);
      summary.pages.push({ ...item, cases: local + saved });
      inDatabase.delete(base);
    } else if (known.kind === 'list') summary.lists.push({ ...item, count: itemCount(keys[key]) });
    else if (known.kind === 'history') summary.histories.push({ ...item, count: itemCount(keys[key]) });
    else if (known.kind === 'working') summary.working.push(item);
    else if (known.kind === 'settings') summary.settings.push(item);
    else summary.choices.push(item);
  }
  for (const [page, count] of inDatabase) {
    const known = Object.hasOwn(KNOWN_KEYS, page) ? KNOWN_KEYS[page] : null;
    summary.pages.push({ key: page, label: known?.label ?? page, cases: count });
  }
  return summary;
}

// The writes that take storage from `current` to what a restore of
// `incoming` means: "replace" makes storage exactly the backup; "merge" only
// adds the keys storage lacks. The undo copy is never written or removed.
export function restorePlan(current, incoming, mode) {
  if (mode !== 'replace' && mode !== 'merge') throw new Error(`unknown restore mode: ${mode}`);
  const set = [];
  const remove = [];
  const kept = [];
  for (const [key, text] of Object.entries(incoming)) {
    if (key === UNDO_KEY) continue;
    const present = Object.hasOwn(current, key);
    if (mode === 'merge' && present) {
      if (current[key] !== text) kept.push(key);
      continue;
    }
    if (!present || current[key] !== text) set.push([key, text]);
  }
  if (mode === 'replace') {
    for (const key of Object.keys(current)) {
      if (key !== UNDO_KEY && !Object.hasOwn(incoming, key)) remove.push(key);
    }
  }
  return { set: fromPairs(set), remove, kept };
}

// Storage as a plan leaves it.
export function afterPlan(current, plan) {
  const removed = new Set(plan.remove);
  return fromPairs([...Object.entries(current).filter(([key]) => !removed.has(key)), ...Object.entries(plan.set)]);
}

// A short fingerprint of a stored text (its length and a 53-bit hash), so
// that the undo copy can tell later changes without a second full copy.
function fingerprint(text) {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return `${text.length}:${(4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36)}`;
}

// The undo copy of a restore: the whole state before it, as a backup, and
// the fingerprints of the state the restore leaves, so that an undo can say
// what was changed since and would be lost.
export function undoCopy(before, after, options) {
  return { ...makeBackup(before, options), after: fromPairs(Object.entries(backupEntries(after)).map(([key, text]) => [key, fingerprint(text)])) };
}

// The keys changed (written, added or removed) since the restore the undo
// copy belongs to, or null when the copy cannot tell (one made without
// fingerprints).
export function changedSinceRestore(copy, now) {
  if (!isPlainObject(copy.after) || !Object.values(copy.after).every((value) => typeof value === 'string')) return null;
  const current = backupEntries(now);
  const changed = Object.keys(current).filter((key) => !Object.hasOwn(copy.after, key) || copy.after[key] !== fingerprint(current[key]));
  const removed = Object.keys(copy.after).filter((key) => !Object.hasOwn(current, key));
  return [...changed, ...removed].sort();
}

// What a key is called on screen: its page, list or setting, else the key.
export function keyLabels(keys) {
  const labels = keys.map((key) => {
    const base = key.endsWith(CASES_SUFFIX) ? key.slice(0, -CASES_SUFFIX.length) : key;
    return Object.hasOwn(KNOWN_KEYS, base) ? KNOWN_KEYS[base].label : key;
  });
  return [...new Set(labels)];
}

// An older backup keeps each page's saved cases as a list under
// "<record key>.cases": those lists become cases, to be merged into the
// database like a newer file's; a list that cannot be read stays a key.
export function casesFromKeys(keys) {
  const rest = [];
  const cases = [];
  for (const [key, text] of Object.entries(keys)) {
    const page = key.endsWith(CASES_SUFFIX) ? key.slice(0, -CASES_SUFFIX.length) : '';
    const moved = page && Object.hasOwn(KNOWN_KEYS, page) && KNOWN_KEYS[page].kind === 'page'
      ? listToMove(parsedOrNull(text), page) : { ok: false };
    if (moved.ok) cases.push(...moved.cases);
    else rest.push([key, text]);
  }
  return { keys: fromPairs(rest), cases };
}
