// The saved cases of every drafting page in the browser's database
// (IndexedDB): a store of case heads, indexed by what a case is found by, and
// a store of their records, so that a list of thousands opens without reading
// thousands of records. Plain IndexedDB: the few requests below need no
// library. What a head holds is /lib/records/case-store.js.
//
//   openCaseDb({ name, indexedDB }) → db (rejects with a CaseDbError)
//   newCaseId()                      a fresh identity for a case
//   db.heads(page), db.head(id), db.record(id)
//   db.save(case, { expectRev }) → { rev } or { conflict: head }
//   db.putAll(cases), db.remove(id), db.allCases(), db.allCaseTexts(), db.close()
//
// A record is kept as its JSON text: the database copies text far faster
// than the objects of a large case, and a backup writes it as it is.
//
// Every failure is a CaseDbError whose kind is 'quota' (the disk or the
// browser's share of it is full), 'closed' (the database went away: cleared,
// upgraded elsewhere), 'unavailable' (no database here: some private
// windows) or 'failed'.

import { caseHead } from '../lib/records/case-store.js';

export const CASE_DB_NAME = 'zelvor-cases';
const VERSION = 1;
const HEADS = 'cases';
const RECORDS = 'records';

export const newCaseId = () => (globalThis.crypto?.randomUUID?.()
  ?? `case-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`);

export class CaseDbError extends Error {
  constructor(kind, cause) {
    super(`saved cases: ${kind}${cause?.message ? `: ${cause.message}` : ''}`);
    this.kind = kind;
    this.cause = cause;
  }
}

function kindOf(error) {
  if (error instanceof CaseDbError) return error.kind;
  const name = error?.name ?? '';
  if (name === 'QuotaExceededError') return 'quota';
  if (name === 'InvalidStateError' || name === 'TransactionInactiveError') return 'closed';
  if (name === 'SecurityError' || name === 'InvalidAccessError') return 'unavailable';
  return 'failed';
}

const wrap = (error) => (error instanceof CaseDbError ? error : new CaseDbError(kindOf(error), error));

const request = (req) => new Promise((resolve, reject) => {
  req.onsuccess = () => resolve(req.result);
  req.onerror = () => reject(wrap(req.error));
});

// Resolves once the transaction is on disk; rejects with why it was not.
const finished = (tx) => new Promise((resolve, reject) => {
  tx.oncomplete = () => resolve();
  tx.onabort = () => reject(wrap(tx.error ?? new DOMException('aborted', 'AbortError')));
  tx.onerror = () => {};
});

function upgrade(db) {
  if (!db.objectStoreNames.contains(HEADS)) {
    const heads = db.createObjectStore(HEADS, { keyPath: 'id' });
    heads.createIndex('page', 'page');
    heads.createIndex('title', 'title');
    heads.createIndex('names', 'names', { multiEntry: true });
    heads.createIndex('parcels', 'parcels', { multiEntry: true });
    heads.createIndex('regNo', 'regNo');
    heads.createIndex('regDate', 'regDate');
    heads.createIndex('savedAt', 'savedAt');
  }
  if (!db.objectStoreNames.contains(RECORDS)) db.createObjectStore(RECORDS, { keyPath: 'id' });
}

export async function openCaseDb({ name = CASE_DB_NAME, indexedDB = globalThis.indexedDB } = {}) {
  if (!indexedDB) throw new CaseDbError('unavailable');
  let opened;
  try {
    const req = indexedDB.open(name, VERSION);
    req.onupgradeneeded = () => upgrade(req.result);
    opened = await new Promise((resolve, reject) => {
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(wrap(req.error));
      req.onblocked = () => reject(new CaseDbError('closed'));
    });
  } catch (error) {
    throw wrap(error);
  }
  let closed = false;
  // Another page upgrading or the browser clearing the site closes it here.
  opened.onversionchange = () => {
    closed = true;
    opened.close();
  };
  opened.onclose = () => { closed = true; };

  const tx = (stores, mode) => {
    if (closed) throw new CaseDbError('closed');
    try {
      return opened.transaction(stores, mode);
    } catch (error) {
      throw wrap(error);
    }
  };

  const stored = (entry) => ({ head: caseHead(entry), body: { id: entry.id, text: JSON.stringify(entry.record) } });
  const recordOf = (body) => (typeof body?.text === 'string' ? JSON.parse(body.text) : null);
  // The case as a backup holds it: the head's own fields and the record.
  const ownFields = ({ names, parcels, regNo, regDate, find, ...head }) => head;
  const everything = async () => {
    const t = tx([HEADS, RECORDS], 'readonly');
    const [heads, bodies] = await Promise.all([
      request(t.objectStore(HEADS).getAll()), request(t.objectStore(RECORDS).getAll()),
    ]);
    const texts = new Map(bodies.map((body) => [body.id, body.text]));
    return heads.filter((head) => typeof texts.get(head.id) === 'string').map((head) => [ownFields(head), texts.get(head.id)]);
  };

  // Every failure, thrown at once or later, as a CaseDbError.
  const guard = (fn) => async (...args) => {
    try {
      return await fn(...args);
    } catch (error) {
      throw wrap(error);
    }
  };

  const db = {
    async heads(page) {
      return request(tx([HEADS], 'readonly').objectStore(HEADS).index('page').getAll(page));
    },
    async head(id) {
      return (await request(tx([HEADS], 'readonly').objectStore(HEADS).get(id))) ?? null;
    },
    async record(id) {
      return recordOf(await request(tx([RECORDS], 'readonly').objectStore(RECORDS).get(id)));
    },
    // One case, its head and record in one transaction. With expectRev the
    // case is written only while the stored one is still that rev (0: none
    // stored); otherwise the stored head comes back as the conflict.
    async save(entry, { expectRev } = {}) {
      const t = tx([HEADS, RECORDS], 'readwrite');
      const done = finished(t);
      const heads = t.objectStore(HEADS);
      const now = await request(heads.get(entry.id)).catch((error) => { done.catch(() => {}); throw error; });
      const nowRev = now?.rev ?? 0;
      if (expectRev !== undefined && nowRev !== expectRev) {
        t.abort();
        await done.catch(() => {});
        return { conflict: now };
      }
      const rev = nowRev + 1;
      const { head, body } = stored({ ...entry, rev });
      heads.put(head);
      t.objectStore(RECORDS).put(body);
      await done;
      return { rev };
    },
    // Many cases in one transaction: all of them are stored, or none.
    async putAll(entries) {
      const t = tx([HEADS, RECORDS], 'readwrite');
      const done = finished(t);
      const heads = t.objectStore(HEADS);
      const records = t.objectStore(RECORDS);
      for (const entry of entries) {
        const { head, body } = stored(entry);
        heads.put(head);
        records.put(body);
      }
      await done;
    },
    async remove(id) {
      const t = tx([HEADS, RECORDS], 'readwrite');
      const done = finished(t);
      t.objectStore(HEADS).delete(id);
      t.objectStore(RECORDS).delete(id);
      await done;
    },
    // Every case whole (a merge compares them).
    async allCases() {
      return (await everything()).map(([head, text]) => ({ ...head, record: JSON.parse(text) }));
    },
    // Every case as its JSON text, for a backup file.
    async allCaseTexts() {
      return (await everything()).map(([head, text]) => `${JSON.stringify(head).slice(0, -1)},"record":${text}}`);
    },
  };
  for (const [key, fn] of Object.entries(db)) db[key] = guard(fn);
  return Object.assign(db, {
    close() {
      closed = true;
      opened.close();
    },
  });
}
