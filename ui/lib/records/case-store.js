// Saved cases kept in the browser's database: what a case's list entry (its
// head) holds and is found by, the search over heads, the move of the old
// local-storage lists, and how cases from another computer are merged. Pure;
// the database itself is ../../reuse/case-db.js, the page wiring
// ../../reuse/page/cases.js.
//
// A case: { id, page, title, name, date, savedAt, rev, local, record }
//   id       its own identity, kept across computers (backups, merges)
//   page     the drafting page's record key
//   title    the automatic title when last saved (first applicant, date)
//   name     the clerk's own title ('' while none is given)
//   date     the case's own date as typed (the application, the decision)
//   rev      how many times it was saved; a save over another rev than the
//            one the page opened is another tab's change
//   local    false when the page could not also write it under its record
//            key (storage full): the database copy is then the newer one
//   record   the page record exactly as the record key holds it
// The head is the case without `record`, plus what it is found by:
//   names    applicant and other names in it
//   parcels  parcel numbers, alone and as "VDC ward number"
//   regNo    the registration number, regDate the case's date
//   find     all of those in search form, for matching as the clerk types
//
//   caseHead(case) → head
//   searchForm(text), findCases(heads, query) → heads, last saved first
//   listToMove(value, page) → { ok, cases, current } the old list's cases
//   mergeCases(current, incoming) → { add, skipped, both } (both: a case
//                                 changed on both computers, added as a copy)
//   isCase(value)

import { toLatinDigits } from '../core/nepali.js';
import { isRecord } from './records.js';

const text = (value) => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '');

export const isCase = (value) => isRecord(value) && typeof value.id === 'string' && value.id !== ''
  && typeof value.page === 'string' && value.page !== '' && isRecord(value.record);

// The fields a registration number is typed into on the drafting pages.
const REGISTRATION_IDS = ['in_rn', 'reg_no', 'in_danum'];
const PARCEL_KEYS = ['ks', 'kittas', 'kitta', 'kn'];

// Search form: either digit script as Latin, dates as year-mm-dd whatever
// separator was typed, no joiners, lower case, single spaces.
export function searchForm(value) {
  return toLatinDigits(text(value))
    .replace(/[\u200c\u200d]/g, '')
    .toLowerCase()
    .replace(/(\d{4})\s*[।./-]\s*(\d{1,2})(?:\s*[।./-]\s*(\d{1,2}))?/g,
      (_, y, m, d) => [y, m.padStart(2, '0'), ...(d ? [d.padStart(2, '0')] : [])].join('-'))
    .replace(/[।,]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

const numbersIn = (value) => (Array.isArray(value) ? value.flatMap(numbersIn)
  : text(value).split(/[,\s]+/).map((n) => n.trim()).filter(Boolean));

function inputValue(inputs, id) {
  if (Array.isArray(inputs)) return text(inputs.find((pair) => isRecord(pair) && pair.id === id)?.val);
  return isRecord(inputs) ? text(inputs[id]) : '';
}

// Walks the record for the names and parcels in it, whatever page's shape.
function factsOf(record) {
  const names = new Set();
  const parcels = new Set();
  const walk = (value, depth) => {
    if (depth > 6 || value === null || typeof value !== 'object') return;
    if (Array.isArray(value)) {
      for (const item of value) walk(item, depth + 1);
      return;
    }
    const name = text(value.name).trim();
    if (name) names.add(name);
    for (const key of PARCEL_KEYS) {
      if (!Object.hasOwn(value, key)) continue;
      const place = [text(value.vdc), text(value.ward)].map((part) => part.trim()).filter(Boolean).join(' ');
      for (const number of numbersIn(value[key])) {
        parcels.add(number);
        if (place) parcels.add(`${place} ${number}`);
      }
    }
    for (const [key, inner] of Object.entries(value)) if (key !== 'inputs') walk(inner, depth + 1);
  };
  walk(record, 0);
  const inputs = record?.inputs;
  for (const id of ['in_app_name', 'inp_app_name', 'app_name']) {
    const typed = inputValue(inputs, id).trim();
    if (typed) names.add(typed);
  }
  const regNo = REGISTRATION_IDS.map((id) => inputValue(inputs, id).trim()).find(Boolean) ?? '';
  return { names: [...names], parcels: [...parcels], regNo };
}

// The list entry of a case, and the fields the database indexes.
export function caseHead(entry) {
  const { record, ...rest } = entry;
  const facts = factsOf(record);
  const names = facts.names.map(searchForm);
  const parcels = facts.parcels.map(searchForm);
  const regDate = searchForm(entry.date);
  const title = text(entry.title);
  const name = text(entry.name);
  return {
    ...rest,
    title,
    name,
    date: text(entry.date),
    savedAt: Number.isFinite(entry.savedAt) ? entry.savedAt : 0,
    rev: Number.isInteger(entry.rev) ? entry.rev : 1,
    names,
    parcels,
    regNo: searchForm(facts.regNo),
    regDate,
    find: ['', searchForm(name), searchForm(title), ...names, ...parcels, searchForm(facts.regNo), regDate, ''].join('\n'),
  };
}

// Every word of the query found in the case (a name, a parcel, a number or
// a date, from their start or inside them).
export function findCases(heads, query) {
  const words = searchForm(query).split(' ').filter(Boolean);
  const found = words.length ? heads.filter((head) => words.every((word) => head.find.includes(word))) : [...heads];
  return found.sort((a, b) => b.savedAt - a.savedAt);
}

// The cases of an old `<recordKey>.cases` list: { current, cases: [{ id,
// title, name, savedAt, record }] }. A list of any other form cannot be moved
// (ok false) and stays where it is.
export function listToMove(value, page) {
  if (!isRecord(value) || !Array.isArray(value.cases)) return { ok: false, cases: [], current: null };
  const good = value.cases.filter((entry) => isRecord(entry) && typeof entry.id === 'string' && entry.id !== ''
    && isRecord(entry.record));
  if (good.length !== value.cases.length) return { ok: false, cases: [], current: null };
  const seen = new Set();
  const cases = [];
  for (const entry of good) {
    const id = `${page}:${entry.id}`;
    if (seen.has(id)) continue;
    seen.add(id);
    cases.push({
      id, page, title: text(entry.title), name: text(entry.name),
      savedAt: Number.isFinite(entry.savedAt) ? entry.savedAt : 0, rev: 1, local: true, record: entry.record,
    });
  }
  const current = typeof value.current === 'string' && seen.has(`${page}:${value.current}`) ? `${page}:${value.current}` : null;
  return { ok: true, cases, current };
}

const sameContent = (a, b) => a.page === b.page && text(a.name) === text(b.name)
  && JSON.stringify(a.record) === JSON.stringify(b.record);

// Cases from another computer (a backup) beside the ones here: a case is the
// same case when its id matches. The same content is skipped; a case changed
// on both computers is kept twice, the other computer's as a copy under a
// fresh id (newId(case) gives it). Nothing here is ever overwritten.
export function mergeCases(current, incoming, { newId }) {
  const here = new Map(current.map((entry) => [entry.id, entry]));
  // Copies kept by an earlier merge, so the same file twice adds nothing twice.
  const copies = current.filter((entry) => typeof entry.copyOf === 'string');
  const add = [];
  const skipped = [];
  const both = [];
  for (const entry of incoming) {
    const mine = here.get(entry.id);
    if (!mine) {
      add.push(entry);
      here.set(entry.id, entry);
    } else if (sameContent(mine, entry) || copies.some((copy) => copy.copyOf === entry.id && sameContent(copy, entry))) {
      skipped.push(entry);
    } else {
      const copy = { ...entry, id: newId(entry), copyOf: entry.id };
      add.push(copy);
      both.push(copy);
      copies.push(copy);
      here.set(copy.id, copy);
    }
  }
  return { add, skipped, both };
}
