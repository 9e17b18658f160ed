// Page wiring shared by the drafting pages: the page record in local storage,
// input snapshots, digits while typing, chips with "×", the parcel staging
// fields, dialogs, downloads, the Reset button and the office letterhead.
// The logic these rest on is pure, in ../../lib (records/page-records.js, core/typing.js,
// entries/parcel-groups.js, document/letterhead.js, document/sheet.js); this module
// only touches the DOM.
//
//   loadPageRecord(key, { isValid, onKeptAside })  parsed record or null; unreadable
//                                          text is kept under key + ".corrupt"
//   savePageRecord(key, record)            false when refused (or after a reset)
//   stopSaving(key)                        no more saves of key in this page's life
//   savingStopped(key)                     whether stopSaving(key) was called
//   captureInputs(elements)                { id: value | checked } (memo pages)
//   restoreInputs(snapshot, { root })      fills the elements that exist
//   captureInputPairs(root)                [{ id, val }] in document order (tabbed pages)
//   restoreInputPairs(pairs, root)
//   captureFormInputs(root, { exclude })   { id | radio group name: value | checked } (form page)
//   restoreFormInputs(snapshot, root, { exclude })
//   attachDigitTyping(root, { isDate, exempt, separators })
//   renderChips(container, items, { label, onRemove, removeText, className })
//   setupParcelEntry({ vdc, ward, kitta, same, next, onAdd })
//   openModal(el, { overlayCloses, onClose }), closeModal(el)
//   downloadText(fileName, mimeType, text)
//   setupReset(button, { key, question, before })
//   createPageScheduler(fn, delay)         debounce that also runs on leaving the page
//   createRecordWriter(write)              { schedule, flush, cancel }: write() once the
//                                          frame is drawn (at once when the page is left)
//   readOfficeSettings(fallback), officeLetterheadHtml(fallback, options)
//   replaceSheet(sheet, html | blocks)     puts a freshly built document in the sheet

import { changedTextRun } from '../../lib/document/sheet.js';
import { digitsWhileTyping } from '../../lib/core/typing.js';
import { letterheadTableHtml } from '../../lib/document/letterhead.js';
import { normalisePairs, normaliseSnapshot } from '../../lib/records/page-records.js';
import { createScheduler } from '../../lib/core/scheduler.js';
import { SETTINGS_KEY, isSettingsRecord, officeSettings } from '../../lib/records/settings.js';
import { readStored, removeStored, writeStored } from '../storage.js';

// ---- page record ------------------------------------------------------------

// Keys removed by Reset in this page's life: a save still pending (a debounce,
// a blur) must not write the case back between the removal and the reload.
const resetKeys = new Set();

// A record that is not even an object (a bare number, a list) is set aside
// too; pages pass isMemoRecord or isTabbedRecord for a closer check.
const isObjectRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

export function loadPageRecord(key, { isValid = isObjectRecord, onKeptAside } = {}) {
  return readStored(key, null, { isValid, onKeptAside });
}

export function savePageRecord(key, record) {
  if (resetKeys.has(key)) return false;
  return writeStored(key, record);
}

// From now until the page is left, nothing more is saved under `key` (a case
// opened in its place is written there just before the reload).
export const stopSaving = (key) => resetKeys.add(key);
export const savingStopped = (key) => resetKeys.has(key);

// ---- the sheet --------------------------------------------------------------

// The whole document is rebuilt from the record on every change, but only
// what differs from the sheet on screen is written into it: a changed text
// is set on the text node already there, a node of another shape replaces
// its old self. The browser then shapes and lays out again only the text
// that changed, not the parties and valuation tables around it. A page that
// hands its document over as a list of blocks (top-level pieces of markup)
// also saves parsing the blocks that have not changed since the last time.
// Together this keeps a keystroke on a large case well inside a frame.
const sameAttributes = (a, b) =>
  a.attributes.length === b.attributes.length
  && [...a.attributes].every(({ name, value }) => b.getAttribute(name) === value);

// Makes `old` (in the sheet) show what `fresh` shows; returns the node that
// now stands in its place.
function patchNode(old, fresh) {
  if (old.isEqualNode(fresh)) return old;
  if (old.nodeType === Node.TEXT_NODE && fresh.nodeType === Node.TEXT_NODE) {
    old.data = fresh.data;
    return old;
  }
  if (old.nodeType === Node.ELEMENT_NODE && fresh.nodeType === Node.ELEMENT_NODE
    && old.tagName === fresh.tagName && sameAttributes(old, fresh)) {
    patchChildren(old, fresh);
    return old;
  }
  old.replaceWith(fresh);
  return fresh;
}

function patchChildren(parent, wanted) {
  const current = [...parent.childNodes];
  const next = [...wanted.childNodes];
  if (current.length !== next.length) {
    parent.replaceChildren(...next);
    return;
  }
  next.forEach((node, i) => patchNode(current[i], node));
}

function parseMarkup(html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}

// Sets a change that stays inside one run of text (most keystrokes) on the
// text node that run became, without parsing the markup again. Checks that
// the node still holds the old text; false when the change is not of that
// kind, and the markup is then parsed as usual.
function patchTextRun(nodes, before, after) {
  const run = changedTextRun(before, after);
  if (!run) return false;
  let seen = 0;
  for (const top of nodes) {
    const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
    for (let node = top.nodeType === Node.TEXT_NODE ? top : walker.nextNode(); node; node = walker.nextNode()) {
      if (seen === run.index) {
        if (node.data !== run.before) return false;
        node.data = run.after;
        return true;
      }
      seen += 1;
    }
  }
  return false;
}

// Per sheet: the blocks last drawn and the nodes each of them gave.
const drawnBlocks = new WeakMap();
// Per sheet drawn from one piece of markup: that markup, and its first and
// last node and how many there were, to see whether anything else changed it.
const drawnMarkup = new WeakMap();

function patchBlocks(sheet, blocks) {
  const drawn = drawnBlocks.get(sheet);
  const usable = drawn && drawn.blocks.length === blocks.length
    && drawn.nodes.every((nodes) => nodes.every((node) => node.parentNode === sheet));
  if (!usable) {
    const nodes = blocks.map((block) => [...parseMarkup(block).childNodes]);
    sheet.replaceChildren(...nodes.flat());
    drawnBlocks.set(sheet, { blocks: [...blocks], nodes });
    return;
  }
  blocks.forEach((block, i) => {
    if (block === drawn.blocks[i]) return;
    if (patchTextRun(drawn.nodes[i], drawn.blocks[i], block)) {
      drawn.blocks[i] = block;
      return;
    }
    const fresh = [...parseMarkup(block).childNodes];
    const old = drawn.nodes[i];
    if (fresh.length === old.length) {
      drawn.nodes[i] = fresh.map((node, j) => patchNode(old[j], node));
    } else {
      const anchor = drawn.nodes.slice(i + 1).flat()[0] ?? null;
      for (const node of fresh) sheet.insertBefore(node, anchor);
      for (const node of old) node.remove();
      drawn.nodes[i] = fresh;
    }
    drawn.blocks[i] = block;
  });
}

/** html: the document's markup, or a list of its blocks in order. */
export function replaceSheet(sheet, html) {
  if (Array.isArray(html)) {
    drawnMarkup.delete(sheet);
    patchBlocks(sheet, html);
    return;
  }
  drawnBlocks.delete(sheet);
  const last = drawnMarkup.get(sheet);
  // The same markup again (a trailing blank typed, a box that does not show)
  // leaves the sheet as it is, unless something else has changed its nodes.
  const unchanged = (drawn) => drawn.count === sheet.childNodes.length
    && drawn.first === sheet.firstChild && drawn.lastNode === sheet.lastChild;
  if (last?.html === html && unchanged(last)) return;
  const drawn = () => drawnMarkup.set(sheet, { html, count: sheet.childNodes.length, first: sheet.firstChild, lastNode: sheet.lastChild });
  if (last !== undefined && unchanged(last) && patchTextRun([...sheet.childNodes], last.html, html)) {
    drawn();
    return;
  }
  patchChildren(sheet, parseMarkup(html));
  drawn();
}

// ---- input snapshots --------------------------------------------------------

const isTick = (el) => el.type === 'checkbox' || el.type === 'radio';

// Memo shape: text for boxes, selects and textareas, true/false for ticks.
export function captureInputs(elements) {
  const snapshot = {};
  for (const el of elements) {
    if (!el?.id) continue;
    snapshot[el.id] = isTick(el) ? el.checked : el.value;
  }
  return snapshot;
}

export function restoreInputs(snapshot, { root = document } = {}) {
  for (const [id, value] of Object.entries(normaliseSnapshot(snapshot))) {
    const el = root.querySelector(`[id="${CSS.escape(id)}"]`);
    if (!el) continue;
    if (isTick(el)) {
      if (typeof value === 'boolean') el.checked = value;
    } else if (typeof value === 'string' && 'value' in el) {
      setValue(el, value);
    }
  }
}

// A select keeps its choice when the stored text is none of its options.
function setValue(el, value) {
  if (el.tagName === 'SELECT' && ![...el.options].some((option) => option.value === value)) return;
  el.value = value;
}

const FIELDS = 'input, select, textarea';
const NOT_RESTORED = new Set(['file', 'button', 'submit', 'reset', 'image']);

// Tabbed shape: every field's value text in document order (a tick box gives
// its value text, not whether it is ticked).
export function captureInputPairs(root = document) {
  return [...root.querySelectorAll(FIELDS)].map((el) => ({ id: el.id, val: el.value }));
}

export function restoreInputPairs(pairs, root = document) {
  for (const { id, val } of normalisePairs(pairs)) {
    const el = root.querySelector(`[id="${CSS.escape(id)}"]`);
    if (!el || !el.matches(FIELDS) || NOT_RESTORED.has(el.type)) continue;
    setValue(el, val);
  }
}

// Form shape: every field with an id by its id (value text, or whether a
// tick box is ticked), and the ticked radio of a group without ids under the
// group's name; `exclude(el)` leaves fields out.
export function captureFormInputs(root = document, { exclude = () => false } = {}) {
  const snapshot = {};
  for (const el of root.querySelectorAll(FIELDS)) {
    if (NOT_RESTORED.has(el.type) || exclude(el)) continue;
    if (el.id) snapshot[el.id] = isTick(el) ? el.checked : el.value;
    else if (el.type === 'radio' && el.name && el.checked) snapshot[el.name] = el.value;
  }
  return snapshot;
}

export function restoreFormInputs(snapshot, root = document, { exclude = () => false } = {}) {
  for (const [key, value] of Object.entries(normaliseSnapshot(snapshot))) {
    const el = root.querySelector(`[id="${CSS.escape(key)}"]`);
    if (el) {
      if (!exclude(el)) restoreInputs({ [key]: value }, { root });
      continue;
    }
    const radio = [...root.querySelectorAll(`input[type="radio"][name="${CSS.escape(key)}"]`)]
      .find((r) => r.value === value);
    if (radio && !exclude(radio)) radio.checked = true;
  }
}

// ---- digits while typing ----------------------------------------------------

const TYPED = new Set(['text', 'search', 'tel', '']);

// Listens in the capture phase so that the page's own input handlers already
// see Devanagari digits.
export function attachDigitTyping(root = document, { isDate = () => false, exempt = () => false, separators = '.' } = {}) {
  const listener = (event) => {
    const el = event.target;
    if (event.isComposing || !el) return;
    const typed = el.tagName === 'TEXTAREA' || (el.tagName === 'INPUT' && TYPED.has(el.getAttribute('type') ?? ''));
    if (!typed || exempt(el)) return;
    const out = digitsWhileTyping(el.value, null, { date: Boolean(isDate(el)), separators });
    if (!out.changed) return;
    // Read only now: asking a focused box for its caret makes the browser lay
    // the page out first, which a keystroke with nothing to convert is spared.
    const caret = el.selectionStart;
    const end = el.selectionEnd;
    el.value = out.value;
    if (caret !== null && document.activeElement === el) el.setSelectionRange(caret, end);
  };
  root.addEventListener('input', listener, true);
  return () => root.removeEventListener('input', listener, true);
}

// ---- chips ------------------------------------------------------------------

// label(item, index) gives text, a Node, or a list of texts and { text, bold }.
function labelNode(label) {
  if (label instanceof Node) return label;
  const fragment = document.createDocumentFragment();
  for (const part of Array.isArray(label) ? label : [label]) {
    if (part && typeof part === 'object' && 'text' in part) {
      const node = document.createElement(part.bold ? 'b' : 'span');
      node.textContent = part.text ?? '';
      fragment.append(node);
    } else {
      fragment.append(document.createTextNode(part ?? ''));
    }
  }
  return fragment;
}

export function renderChips(container, items, {
  label = (item) => String(item), onRemove = () => {}, removeText = '×', className = 'chip',
} = {}) {
  if (!container) return;
  container.replaceChildren(...(items ?? []).map((item, index) => {
    const chip = document.createElement('span');
    chip.className = className;
    chip.append(labelNode(label(item, index)));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'chip-remove';
    remove.textContent = removeText;
    remove.addEventListener('click', () => onRemove(index, item));
    chip.append(remove);
    return chip;
  }));
}

// ---- parcel entry -----------------------------------------------------------

// "Same VDC" keeps VDC and ward for the next number; "New VDC" clears all
// three. Nothing is added (or cleared) while the number is empty, nor when
// onAdd returns false.
export function setupParcelEntry({ vdc, ward, kitta, same, next, onAdd }) {
  const add = (clearAll) => {
    const entry = { vdc: vdc.value.trim(), ward: ward.value.trim(), kitta: kitta.value.trim() };
    if (!entry.kitta) {
      kitta.focus();
      return;
    }
    if (onAdd(entry) === false) return;
    kitta.value = '';
    if (clearAll) {
      vdc.value = '';
      ward.value = '';
      vdc.focus();
    } else {
      kitta.focus();
    }
  };
  same?.addEventListener('click', () => add(false));
  next?.addEventListener('click', () => add(true));
}

// ---- dialogs ----------------------------------------------------------------

const overlayHandlers = new WeakMap();

// The element is the overlay (class "modal-overlay") holding its box.
export function openModal(el, { overlayCloses = false, onClose } = {}) {
  if (!el) return;
  el.classList.add('open');
  el.hidden = false;
  if (overlayHandlers.has(el)) el.removeEventListener('click', overlayHandlers.get(el));
  overlayHandlers.delete(el);
  if (overlayCloses) {
    const handler = (event) => {
      if (event.target !== el) return;
      closeModal(el);
      onClose?.();
    };
    overlayHandlers.set(el, handler);
    el.addEventListener('click', handler);
  }
}

export function closeModal(el) {
  if (!el) return;
  el.classList.remove('open');
  el.hidden = true;
}

// ---- downloads --------------------------------------------------------------

export { downloadText } from '../download.js';

// ---- reset ------------------------------------------------------------------

// OK: before() (e.g. rebuild what the page keeps), remove the key(s), reload.
export function setupReset(button, { key, question, before } = {}) {
  button?.addEventListener('click', () => {
    if (!window.confirm(question)) return;
    before?.();
    for (const k of Array.isArray(key) ? key : [key]) {
      stopSaving(k);
      removeStored(k);
    }
    window.location.reload();
  });
}

// ---- scheduled regeneration -------------------------------------------------

// The page record is written after the frame that shows a change, not inside
// the keystroke: turning a large case into JSON and handing it to local
// storage took about 2 ms, as much as the rest of the keystroke. Several
// changes before the browser is idle make one write. Whatever waits is
// written when the page is hidden or left, and flush() writes it at once.
// While a write waits, the document element carries data-saving (tests
// wait for it to go before they read the stored record).
export function createRecordWriter(write) {
  const idle = typeof window.requestIdleCallback === 'function'
    ? (fn) => window.requestIdleCallback(fn, { timeout: 200 })
    : (fn) => window.setTimeout(fn, 16);
  const cancelIdle = typeof window.cancelIdleCallback === 'function' ? window.cancelIdleCallback : window.clearTimeout;
  let handle = null;
  let leaving = false;
  const root = document.documentElement;
  const settle = () => {
    if (handle === null) return false;
    cancelIdle(handle);
    handle = null;
    root.removeAttribute('data-saving');
    return true;
  };
  const writer = {
    schedule() {
      if (leaving || document.visibilityState === 'hidden') {
        settle();
        write();
        return;
      }
      if (handle !== null) return;
      root.setAttribute('data-saving', '');
      handle = idle(() => {
        handle = null;
        root.removeAttribute('data-saving');
        write();
      });
    },
    flush() {
      if (settle()) write();
    },
    cancel: settle,
  };
  window.addEventListener('pagehide', () => {
    leaving = true;
    writer.flush();
  });
  window.addEventListener('pageshow', () => { leaving = false; });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') writer.flush();
  });
  return writer;
}

// The tabbed pages' 300 ms debounce; whatever is still waiting when the page
// is left (window closed, reload) runs at once so the last keystrokes are kept.
export function createPageScheduler(fn, delay = 300) {
  const scheduler = createScheduler(fn, delay);
  window.addEventListener('pagehide', () => scheduler.flush());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') scheduler.flush();
  });
  return scheduler;
}

// ---- office letterhead ------------------------------------------------------

// The office settings, read afresh; the page's own record when none is stored.
export function readOfficeSettings(fallback) {
  return officeSettings(readStored(SETTINGS_KEY, null, { isValid: isSettingsRecord }), fallback);
}

// options.emblemSrc: the emblem's address (none: the letterhead without it).
export function officeLetterheadHtml(fallback, options = {}) {
  return letterheadTableHtml(readOfficeSettings(fallback), options);
}
