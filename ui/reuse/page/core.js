// The drafting page core: the case as data. A page declares what is its own
// and lists the add-ons it wants; the core does the rest:
//
//   const page = createPage({
//     name,       named in console messages
//     recordKey,  the page's local-storage key
//     codec,      the stored record: { isValid(value), read(stored, defaults) →
//                 { state, inputs }, write(state, inputs) → record } and, when
//                 the inputs are not a plain { id: value | checked }, its own
//                 capture(lookup) and restore(inputs, lookup) (lookup() → the fields)
//     fields,     the fields of the record: a selector, or ids as "#a, #b"
//     defaults,   () → the lists of a new case; normalise(state) → drawable
//     derive,     (inputs, state, reuse) → { id: value }: values the page works out
//                 from the others (ticks, sentences); the core writes them into
//                 their fields before the document is built, never during it
//     document,   (doc) → markup, blocks, or undefined (the sheet keeps what it
//                 shows); a block is markup or { key, deps, html() }, rebuilt
//                 only when one of deps differs from the last time
//     sheet,      the document's element ('#preview')
//     schedule,   'immediate' or a pause in ms after the last change
//     listen,     false: the page calls page.changed() itself; else every input
//                 (text) and change (ticks) outside `ignore` does
//     keepSheetOnError, saveFresh, onRestore(page)
//     addOns,     [addOn, …]: each a function (hooks) → nothing, see below
//   });
//   page.start();
//
// doc, as the document and the add-ons see it: { page, state, inputs, reuse,
// …what add-ons put in (letterhead, office, emblem) }.
//
// An add-on is called once with the hooks it may use:
//   page            the controller
//   onStart(fn)     before the record is read (wire listeners)
//   onReady(fn)     after the first document (wire buttons)
//   addToDoc(fn)    fn(doc) adds its values to every doc
//   afterDraw(fn)   after each document is drawn
//   wait(promise)   the ready mark waits for it
//   beforeReset(fn) the case is about to go (Reset)
//   onSaved(fn)     fn(ok, record) after each write of the record (ok false:
//                   storage refused it)
//   onLoad(fn)      fn(stored) → the record to start from (null: a new case)
//   dates           the page's date matcher, once the dates add-on set it
//
// The controller: page.state, page.inputs() (the snapshot of the last change),
// page.readFields() (the fields now),
// page.changed(), page.keep() (a field the document does not follow as it is
// typed changed: the case is written, no document is built),
// page.regenerate(), page.save(), page.flush(), page.record(),
// page.load(record) (another stored case in place of the one on screen),
// page.wordDoc(), page.ready (a promise), page.start().

import {
  captureInputs, createPageScheduler, createRecordWriter, loadPageRecord, replaceSheet, restoreInputs, savePageRecord, savingStopped,
} from './drafting.js';

const MEMO_FIELDS = 'input[id]:not([type="radio"]):not([type="button"]):not([type="file"]), select[id], textarea[id]';

const isTick = (el) => el?.type === 'checkbox' || el?.type === 'radio';

// A field list written as ids ("#a, #b") is looked up id by id. Any other
// selector is matched once and the elements kept until the page outside the
// sheet changes (nodes added or removed, attributes set): matching a
// selector walks the whole page, parcel cards and sheet included, and did so
// on every keystroke. A selector with a pseudo-class (":checked") may match
// other elements with no change to the page, so it is matched every time.
function fieldLookup(fields, sheetNow) {
  if (typeof fields === 'function') return fields;
  const parts = fields.split(',').map((part) => part.trim());
  if (parts.every((part) => /^#[A-Za-z][\w-]*$/.test(part))) {
    const ids = parts.map((part) => part.slice(1));
    return () => ids.map((id) => document.getElementById(id)).filter(Boolean);
  }
  if (fields.replaceAll(':not(', '').includes(':')) return () => document.querySelectorAll(fields);
  let found = null;
  // The document element's own marks (ready, saving) match no field.
  const changesFields = (records) => records.some(({ target }) => target !== document.documentElement
    && !sheetNow()?.contains(target));
  const observer = new MutationObserver((records) => {
    if (changesFields(records)) found = null;
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true });
  return () => {
    if (changesFields(observer.takeRecords())) found = null;
    found ??= [...document.querySelectorAll(fields)];
    return found;
  };
}

// Writes derived values into their fields and the snapshot.
function applyDerived(values, inputs) {
  for (const [id, value] of Object.entries(values ?? {})) {
    const el = document.getElementById(id);
    if (el) {
      if (typeof value === 'boolean') {
        if (el.checked !== value) el.checked = value;
      } else if (el.value !== value) {
        el.value = value;
      }
    }
    if (Array.isArray(inputs)) {
      const pair = inputs.find((p) => p.id === id);
      if (pair) pair.val = value;
    } else if (inputs && Object.hasOwn(inputs, id)) {
      inputs[id] = value;
    }
  }
}

// See drafting-page.css: heights are remembered from a first full drawing.
function skipUnseenParagraphs(sheet) {
  if (!sheet) return;
  sheet.classList.add('sheet-flow');
  requestAnimationFrame(() => requestAnimationFrame(() => sheet.classList.add('sheet-skips')));
}

// Said once, on the load that found the stored case unreadable: the next
// load finds the case the page has written since.
export const UNREADABLE_CASE_MESSAGE = 'पहिले सुरक्षित गरिएको विवरण पढ्न सकिएन। त्यो विवरण छुट्टै राखिएको छ र फारम नयाँ सुरु गरिएको छ।';

function tellUnreadableCase() {
  const notice = document.createElement('div');
  notice.className = 'case-unreadable no-print';
  notice.setAttribute('role', 'alert');
  const text = document.createElement('span');
  text.textContent = UNREADABLE_CASE_MESSAGE;
  const close = document.createElement('button');
  close.type = 'button';
  close.textContent = '×';
  close.setAttribute('aria-label', 'बन्द गर्नुहोस्');
  close.addEventListener('click', () => notice.remove());
  notice.append(text, close);
  document.body.append(notice);
}

function linkStylesheet(href) {
  if (document.querySelector(`link[href="${href}"]`)) return;
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = href;
  document.head.append(link);
}

export function createPage(declaration) {
  const {
    name = '', recordKey, codec, fields = MEMO_FIELDS, defaults = () => ({}), normalise = (state) => state,
    derive = null, document: build, sheet: sheetSelector = '#preview', schedule = 'immediate', listen = true,
    ignore = '', keepSheetOnError = false, saveFresh = true, onRestore = () => {}, addOns = [],
  } = declaration;
  let sheet = null;
  const elements = fieldLookup(fields, () => sheet);
  const capture = codec.capture ?? ((lookup) => captureInputs(lookup()));
  const restore = codec.restore ?? ((inputs) => restoreInputs(inputs));
  const ignored = (el) => (typeof ignore === 'function' ? ignore(el) : Boolean(ignore && el.closest?.(ignore)));

  const hooks = { start: [], ready: [], doc: [], drawn: [], reset: [], waiting: [], saved: [], load: [] };

  // Blocks and values kept from the last regeneration, by key.
  const kept = new Map();
  const reuse = (key, deps, make) => {
    const last = kept.get(key);
    if (last && last.deps.length === deps.length && last.deps.every((d, i) => Object.is(d, deps[i]))) return last.value;
    const value = make();
    kept.set(key, { deps, value });
    return value;
  };
  const resolve = (out) => (Array.isArray(out)
    ? out.map((block) => (typeof block === 'string' ? block : reuse(`block:${block.key}`, block.deps, block.html)))
    : out);

  let scheduler = null;
  let snapshot = null;
  // The scheduled save writes the snapshot the last document was built from;
  // a save asked for directly (a list edited, the page left) reads afresh, and
  // so does one after page.keep(), whose field no document has read yet.
  let readAfresh = false;
  const writer = createRecordWriter(() => {
    if (readAfresh) snapshot = readInputs();
    readAfresh = false;
    return saveRecord(codec.write(page.state, snapshot ?? readInputs()));
  });
  // A refused write is told to the add-ons (the saved cases show it): the
  // clerk must learn at once that what is typed is not kept here.
  function saveRecord(record) {
    const ok = savePageRecord(recordKey, record);
    if (savingStopped(recordKey)) return ok;
    for (const fn of hooks.saved) {
      try {
        fn(ok, record);
      } catch (error) {
        console.error(`${name}: after saving:`, error);
      }
    }
    return ok;
  }
  // true while the case on screen is one nobody has touched since it was
  // started empty: "नयाँ" and opening a case do not keep it in the list.
  let untouched = false;
  let markReady;

  function readInputs() {
    const inputs = capture(elements);
    if (derive) {
      try {
        applyDerived(derive(inputs, page.state, reuse), inputs);
      } catch (error) {
        console.error(`${name}: the worked-out fields could not be filled:`, error);
      }
    }
    return inputs;
  }

  function docOf(inputs) {
    const doc = { page, state: page.state, inputs, reuse };
    for (const add of hooks.doc) add(doc);
    return doc;
  }

  const page = {
    name,
    recordKey,
    sheetSelector,
    state: normalise(defaults()),
    ready: new Promise((resolveReady) => { markReady = resolveReady; }),
    inputs: () => snapshot ?? readInputs(),
    // The fields as they are now, for a handler that runs before the change is seen.
    readFields: () => readInputs(),
    get untouched() { return untouched; },
    record: () => codec.write(page.state, readInputs()),
    save: () => {
      writer.cancel();
      snapshot = readInputs();
      return saveRecord(codec.write(page.state, snapshot));
    },
    load(stored) {
      writer.cancel();
      scheduler?.cancel();
      const { state, inputs } = codec.read(stored ?? {}, defaults());
      page.state = normalise(state);
      restore(inputs, elements);
      untouched = false;
      onRestore(page);
      regenerate();
    },
    regenerate,
    changed() {
      untouched = false;
      if (scheduler) scheduler.schedule();
      else regenerate();
    },
    keep() {
      untouched = false;
      readAfresh = true;
      writer.schedule();
    },
    flush() {
      scheduler?.flush();
      writer.flush();
    },
    // The document as it stands, for an export: the fields read afresh.
    wordDoc: () => docOf(readInputs()),
    hooks,
    start,
  };

  function regenerate() {
    scheduler?.cancel();
    snapshot = readInputs();
    const doc = docOf(snapshot);
    try {
      const out = build(doc);
      if (out !== undefined && sheet) replaceSheet(sheet, resolve(out));
    } catch (error) {
      if (!keepSheetOnError) throw error;
      console.error(`${name}: the document could not be built; the sheet keeps the last one.`, error);
    }
    for (const fn of hooks.drawn) fn(doc);
    if (saveFresh || !untouched) writer.schedule();
  }

  function wireListening() {
    if (listen === false) return;
    const onEvent = (event, wanted) => {
      const el = event.target;
      if (!(el instanceof Element) || el.closest('.case-dialog') || ignored(el)) return;
      if (wanted(el)) page.changed();
    };
    document.addEventListener('input', (event) => onEvent(event, (el) => !isTick(el)));
    document.addEventListener('change', (event) => onEvent(event, isTick));
  }

  const api = {
    page,
    onStart: (fn) => hooks.start.push(fn),
    onReady: (fn) => hooks.ready.push(fn),
    addToDoc: (fn) => hooks.doc.push(fn),
    afterDraw: (fn) => hooks.drawn.push(fn),
    wait: (promise) => hooks.waiting.push(promise),
    beforeReset: (fn) => hooks.reset.push(fn),
    onSaved: (fn) => hooks.saved.push(fn),
    onLoad: (fn) => hooks.load.push(fn),
    dates: () => false,
    ignored,
  };
  for (const addOn of addOns) addOn(api);

  function start() {
    linkStylesheet(new URL('./drafting-page.css', import.meta.url).pathname);
    sheet = document.querySelector(sheetSelector);
    if (typeof schedule === 'number') scheduler = createPageScheduler(regenerate, schedule);
    for (const fn of hooks.start) fn();
    let keptAside = false;
    let stored = loadPageRecord(recordKey, { isValid: codec.isValid, onKeptAside: () => { keptAside = true; } });
    if (keptAside) tellUnreadableCase();
    for (const fn of hooks.load) stored = fn(stored);
    untouched = stored === null;
    // A stored record that is only the page's defaults (the page was opened
    // and left) is no case either.
    const blank = untouched ? null : JSON.stringify(page.record());
    const { state, inputs } = codec.read(stored ?? {}, defaults());
    page.state = normalise(state);
    if (stored !== null) restore(inputs, elements);
    if (blank !== null && JSON.stringify(page.record()) === blank) untouched = true;
    try {
      onRestore(page);
      regenerate();
      skipUnseenParagraphs(sheet);
    } finally {
      wireListening();
      for (const fn of hooks.ready) fn();
      Promise.allSettled(hooks.waiting).then(() => {
        document.documentElement.dataset.ready = 'true';
        markReady();
      });
    }
    return page;
  }

  return page;
}

// Runs the add-ons' hooks before a Reset removes the case.
export const runResetHooks = (page) => { for (const fn of page.hooks.reset) fn(); };
