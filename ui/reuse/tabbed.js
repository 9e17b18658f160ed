// Page wiring of the tabbed order/notice/letter pages: the tab bar, the
// addressee office list kept in local storage, its dialog and the summary
// line under its button. The list edits themselves are /lib/drafting.js;
// this module only touches the DOM and storage.
//
//   loadOfficeList(key, builtIns)          the stored list, made safe, or builtIns()
//   storeOfficeList(key, offices)
//   setupTabBar(buttons, { initial, onChange })  → { view, show(view) }
//   setupOfficeDialog(options)             → { offices, open(), close(), drawSummary() }
//
// The page passes what differs between the two pages (storage key, the added
// office's name, the summary's comma rule and empty message) as options.

import {
  DELETE_OFFICE_QUESTION, addOffice, deleteOffice, moveOffice, normaliseOffices, officeSummaryHtml, sortOffices,
} from '/lib/drafting.js';
import { readStored, writeStored } from '/reuse/storage.js';
import { el, option } from '/reuse/dom.js';
import { closeModal, openModal } from '/reuse/drafting.js';

// ---- office list in storage -------------------------------------------------

// Text that is not JSON, or JSON that is not a list, is kept under
// key + ".corrupt" and the built-ins are used.
export function loadOfficeList(key, builtIns) {
  const stored = readStored(key, null, { isValid: Array.isArray });
  return normaliseOffices(stored) ?? builtIns();
}

export const storeOfficeList = (key, offices) => writeStored(key, sortOffices(offices));

// ---- tab bar ----------------------------------------------------------------

// buttons: { view: button }. The view is the page's own state: it starts at
// `initial` on every load and is never stored.
export function setupTabBar(buttons, { initial = 'aadesh', onChange = () => {} } = {}) {
  let current = initial;
  const mark = () => {
    for (const [view, button] of Object.entries(buttons)) button?.classList.toggle('tab-active', view === current);
  };
  const show = (view) => {
    if (!Object.hasOwn(buttons, view)) return;
    current = view;
    mark();
    onChange(view);
  };
  for (const [view, button] of Object.entries(buttons)) button?.addEventListener('click', () => show(view));
  mark();
  return {
    get view() { return current; },
    show,
  };
}

// ---- office dialog ----------------------------------------------------------

const TYPES = [['main', 'मुख्य पत्र'], ['cc', 'बोधार्थ']];

/**
 * overlay: the dialog's overlay; rows: the tbody its rows go in; openButton,
 * addButton, saveButton; summary: the line under the open button.
 * offices: the list to start from. newOffice(): { name, addr } of an added
 * office. onSaved(offices) runs after the list is stored (regenerate there).
 */
export function setupOfficeDialog({
  overlay, rows, openButton, addButton, saveButton, summary, key, offices: initial = [],
  newOffice = () => ({ name: '', addr: '' }), summaryOptions = {}, onSaved = () => {},
}) {
  let offices = sortOffices(initial);

  // Edits change the list at once; nothing is stored or regenerated until
  // the dialog is saved and closed.
  const edit = (id, change) => {
    offices = offices.map((office) => (office.id === id ? { ...office, ...change } : office));
  };

  const textCell = (office, field, tag = 'input') => {
    const box = el(tag, { value: office[field], className: `office-${field}` });
    if (tag === 'input') box.type = 'text';
    box.addEventListener('input', () => edit(office.id, { [field]: box.value }));
    return el('td', {}, [box]);
  };

  function drawRows() {
    rows.replaceChildren(...offices.map((office) => {
      const tick = el('input', { type: 'checkbox', checked: office.checked, className: 'office-checked' });
      tick.addEventListener('change', () => edit(office.id, { checked: tick.checked }));
      const sn = el('input', { type: 'number', value: String(office.sn), className: 'office-sn', min: '1' });
      sn.addEventListener('change', () => {
        offices = moveOffice(offices, office.id, sn.value);
        drawRows();
      });
      const type = el('select', { className: 'office-type' }, TYPES.map(([value, label]) => option(value, label)));
      type.value = office.type;
      type.addEventListener('change', () => edit(office.id, { type: type.value }));
      const remove = el('button', { type: 'button', className: 'office-delete', text: '🗑️' });
      remove.addEventListener('click', () => {
        if (!window.confirm(DELETE_OFFICE_QUESTION)) return;
        offices = deleteOffice(offices, office.id);
        drawRows();
      });
      const row = el('tr', {}, [
        el('td', {}, [tick]), el('td', {}, [sn]), el('td', {}, [type]),
        textCell(office, 'name'), textCell(office, 'addr'), textCell(office, 'desc', 'textarea'), el('td', {}, [remove]),
      ]);
      row.dataset.id = String(office.id);
      return row;
    }));
  }

  const drawSummary = () => {
    if (summary) summary.innerHTML = officeSummaryHtml(offices, summaryOptions);
  };

  const open = () => {
    drawRows();
    openModal(overlay);
  };

  const close = () => {
    closeModal(overlay);
    offices = sortOffices(offices);
    storeOfficeList(key, offices);
    drawSummary();
    onSaved(offices);
  };

  openButton?.addEventListener('click', open);
  saveButton?.addEventListener('click', close);
  addButton?.addEventListener('click', () => {
    offices = addOffice(offices, newOffice());
    drawRows();
    rows.lastElementChild?.querySelector('.office-name')?.focus();
  });
  drawSummary();

  return {
    get offices() { return offices; },
    open,
    close,
    drawSummary,
  };
}
