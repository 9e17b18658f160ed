import '../../reuse/page/chrome.js';
import {
  RECORD_KEY, RESET_QUESTION, REMOVE_APPLICANT_QUESTION, REMOVE_ROW_QUESTION, SYNC_QUESTION,
  TENANT_NAME_REQUIRED, REMARK_REQUIRED, CLEARED_SAME_PARENT, CLEARED_NEW_PARENT, SECOND_RELATION,
  TYPE_REGISTRATION, newCase, normaliseState, isFormRecord, landParcels, storedDisputeTicks, parcelNames, landRowKey, followParcel, addApplicant, addTaggedGroup,
  newHeirRow, newLandRow, landDescription, namePhrase, plainText, syncRecommendation, formModel, wordFileName,
} from './wording.js';
import { readFormRecord, formRecord } from '../../lib/records/page-records.js';
import { createPage } from '../../reuse/page/core.js';
import { dateHints, digitTyping } from '../../reuse/page/typing.js';
import { homeButton, printButton, resetButton } from '../../reuse/page/buttons.js';
import { modelDocument, modelWordExport } from '../../reuse/page/model-document.js';
import { savedCases } from '../../reuse/page/cases.js';
import { officeDistrictBoxes } from '../../reuse/page/letterheads.js';
import { attachDigitTyping, captureFormInputs, restoreFormInputs, createPageScheduler } from '../../reuse/page/drafting.js';
import { el } from '../../reuse/dom.js';

const $ = (id) => document.getElementById(id);
const panel = $('panel');
const DISPUTE_PREFIX = 'jhagada_chk_';
const radio = (name) => document.querySelector(`input[name="${name}"]:checked`)?.value ?? '';

// The tenant parcel boxes and the saved-cases controls are not part of the case.
const notStored = (field) => field.id.startsWith('mohi_assign') || Boolean(field.closest('.panel-head'));

// The form shape, with the stored inputs put back only once the parcel lists
// exist: the dispute ticks are boxes drawn from the land table.
let storedInputs = null;
const codec = {
  isValid: isFormRecord,
  read: (stored, defaults) => {
    const { lists, inputs } = readFormRecord(stored, defaults);
    return { state: lists, inputs };
  },
  write: formRecord,
  capture: () => captureFormInputs(panel, { exclude: notStored }),
  restore: (inputs) => { storedInputs = inputs; },
};

function formOf({ state, inputs }) {
  return formModel({
    ...state, inputs, disputed: disputedIn(inputs),
    names: namePhrase(state.applicants, inputs.inp_app_name), land: landDescription(state.landRows),
  });
}

const disputedIn = (inputs) => new Set(Object.keys(inputs)
  .filter((id) => id.startsWith(DISPUTE_PREFIX) && inputs[id] === true).map((id) => id.slice(DISPUTE_PREFIX.length)));

const page = createPage({
  name: 'जग्गा दर्ता सिफारिस',
  recordKey: RECORD_KEY,
  codec,
  defaults: newCase,
  normalise: normaliseState,
  document: modelDocument(formOf),
  onRestore: restore,
  addOns: [
    dateHints('#date, #inp_app_date'),
    digitTyping(),
    officeDistrictBoxes('#inp_app_dist'),
    homeButton(), printButton(),
    // The recommendation box follows the entries first, so the file has what the sheet shows.
    modelWordExport(({ state }) => wordFileName(state.applicants), () => {
      pass.flush();
      return formOf(page.wordDoc());
    }, { title: 'Export', mime: 'application/vnd.ms-word;charset=utf-8' }),
    resetButton({ question: RESET_QUESTION, before: () => pass.cancel() }),
    savedCases({ title: ({ state, inputs }) => ({ name: state.applicants[0]?.name ?? inputs.inp_app_name, date: inputs.date }) }),
  ],
});
const state = () => page.state;

// ---- the committee's recommendation ------------------------------------------

// It follows the entries without losing what the clerk wrote around them.
function syncNow() {
  const s = state();
  const out = syncRecommendation({
    text: $('q22').value,
    names: plainText(namePhrase(s.applicants, $('inp_app_name').value)),
    land: plainText(landDescription(s.landRows)),
    type: radio('req_type') || TYPE_REGISTRATION,
    extraProof: $('q5_extra').value,
    remembered: { name: s.lastNamePhrase, land: s.lastLandText, type: s.lastType },
  });
  if (out.changed) $('q22').value = out.text;
  s.lastNamePhrase = out.remembered.name;
  s.lastLandText = out.remembered.land;
  s.lastType = out.remembered.type;
}

// Every change (a box left, a choice made) is followed 300 ms later by the
// sync; the preview has already followed each keystroke.
const pass = createPageScheduler(() => {
  syncNow();
  page.regenerate();
}, 300);

// ---- applicants -------------------------------------------------------------

function drawApplicants() {
  $('app_list').replaceChildren(...state().applicants.map((a, i) => {
    const remove = el('button', { type: 'button', className: 'btn-red', text: 'X' });
    remove.addEventListener('click', () => {
      if (!window.confirm(REMOVE_APPLICANT_QUESTION)) return;
      state().applicants = state().applicants.filter((_, j) => j !== i);
      drawApplicants();
      page.changed();
      pass.schedule();
    });
    return el('div', { className: 'list-entry' }, [
      el('span', {}, [el('b', { text: `${i + 1}. ${a.name}` }), ` (${a.rel1T}: ${a.rel1N})`]), remove,
    ]);
  }));
  drawHeirNames();
}

function addApplicantFrom(cleared) {
  const out = addApplicant(state().applicants, {
    name: $('inp_app_name').value, addr: $('inp_app_addr').value, cit: $('inp_app_cit').value,
    dist: $('inp_app_dist').value, date: $('inp_app_date').value,
    rel1T: $('inp_rel1_type').value, rel1N: $('inp_rel1_name').value,
    rel2T: $('inp_rel2_type').value, rel2N: $('inp_rel2_name').value,
  });
  if (out.error) {
    window.alert(out.error);
    return;
  }
  state().applicants = out.applicants;
  for (const id of cleared) $(id).value = '';
  drawApplicants();
  $('inp_app_name').focus();
  page.changed();
  pass.schedule();
}

// ---- heir and land tables ---------------------------------------------------

function cellBox(table, list, index, field, { datalist = '' } = {}) {
  const box = el('input', { type: 'text', value: list[index][field] });
  if (datalist) box.setAttribute('list', datalist);
  Object.assign(box.dataset, { table, index: String(index), field });
  return el('td', {}, [box]);
}

function removeButton(onRemove) {
  const button = el('button', { type: 'button', className: 'btn-red', text: 'X' });
  button.addEventListener('click', () => {
    if (!window.confirm(REMOVE_ROW_QUESTION)) return;
    onRemove();
    page.changed();
    pass.schedule();
  });
  return el('td', {}, [button]);
}

function drawHeirRows() {
  const rows = state().heirRows;
  $('heir_rows').replaceChildren(...rows.map((_, i) => el('tr', {}, [
    cellBox('heir', rows, i, 'rel'), cellBox('heir', rows, i, 'name', { datalist: 'heir_names' }), cellBox('heir', rows, i, 'rem'),
    removeButton(() => {
      state().heirRows = state().heirRows.filter((__, j) => j !== i);
      drawHeirRows();
    }),
  ])));
}

function drawHeirNames() {
  const names = [...new Set([...state().applicants.map((a) => a.name), $('old_owner_name').value.trim()].filter(Boolean))];
  $('heir_names').replaceChildren(...names.map((name) => el('option', { value: name })));
}

const LAND_FIELDS = ['vdc', 'ward', 'kit', 'area', 'khalo', 'virah', 'prakriti'];

function drawLandRows() {
  const rows = state().landRows;
  $('land_rows').replaceChildren(...rows.map((_, i) => el('tr', {}, [
    ...LAND_FIELDS.map((field) => cellBox('land', rows, i, field)),
    removeButton(() => {
      state().landRows = state().landRows.filter((__, j) => j !== i);
      drawLandRows();
      drawParcelLists();
    }),
  ])));
}

function addLandRow(sameGavisa) {
  const last = state().landRows.at(-1);
  state().landRows = [...state().landRows, newLandRow(sameGavisa && last ? { vdc: last.vdc, ward: last.ward } : {})];
  drawLandRows();
  drawParcelLists();
  $('land_rows').lastElementChild.querySelector(`input[data-field="${sameGavisa ? 'kit' : 'vdc'}"]`).focus();
  page.changed();
}

// ---- parcel lists -----------------------------------------------------------

const ticked = (container) => new Set([...container.querySelectorAll('input:checked')].map((box) => box.dataset.kitta));

// A tick box per parcel (VDC, ward and number); parcels still present keep
// their ticks. A number shared by two parcels is labelled with their places.
function drawTicks(container, parcels, idPrefix = '') {
  const kept = ticked(container);
  container.replaceChildren(...parcels.map(({ key }) => {
    const box = el('input', { type: 'checkbox', checked: kept.has(key) });
    if (idPrefix) box.id = idPrefix + key;
    box.dataset.kitta = key;
    return el('label', { className: 'tick' }, [box, `कि.नं. ${parcelNames([key], parcels)}`]);
  }));
}

function drawParcelLists() {
  const parcels = landParcels(state().landRows);
  drawTicks($('mohi_kittas'), parcels, 'mohi_assign_');
  drawTicks($('jhagada_kittas'), parcels, DISPUTE_PREFIX);
  drawTicks($('fb_kittas'), parcels);
  $('fb_virah_list').replaceChildren(...(parcels.length ? parcels.map(({ key }) => {
    const box = el('input', { type: 'text', value: state().fbVirahValues[key] ?? '', placeholder: 'विरह/किसिम (उदा: अब्बल बारी)' });
    box.dataset.virah = key;
    return el('div', { className: 'class-line' }, [el('span', { text: `कि.नं. ${parcelNames([key], parcels)}:` }), box]);
  }) : [el('div', { className: 'note', text: 'माथि कित्ता नं. भर्नुहोस्' })]));
}

// A parcel whose VDC, ward or number is being typed keeps its tenant,
// remark, class and ticks under its new key.
function followEditedParcel(oldKey, newKey) {
  const next = followParcel(state(), oldKey, newKey);
  if (next === state()) return;
  page.state = next;
  for (const box of panel.querySelectorAll('#mohi_kittas input, #jhagada_kittas input, #fb_kittas input')) {
    if (box.dataset.kitta === oldKey) box.dataset.kitta = newKey;
  }
  drawGroups($('mohi_list'), 'mohiGroups', 'name');
  drawGroups($('fb_list'), 'fbRemarkGroups', 'remark');
}

// ---- tenants and field-book remarks -----------------------------------------

function drawGroups(container, key, field) {
  container.replaceChildren(...state()[key].map((group, i) => {
    const remove = el('button', { type: 'button', className: 'btn-red', text: 'X' });
    remove.addEventListener('click', () => {
      state()[key] = state()[key].filter((_, j) => j !== i);
      drawGroups(container, key, field);
      page.changed();
    });
    return el('div', { className: 'list-entry' }, [
      el('span', {}, [el('b', { text: group[field] }), ` (कि.नं.: ${parcelNames(group.kittas, landParcels(state().landRows))})`]), remove,
    ]);
  }));
}

function addGroup({ key, field, box, ticks, list, emptyMessage }) {
  const out = addTaggedGroup(state()[key], { field, value: $(box).value, kittas: [...ticked($(ticks))], emptyMessage });
  if (out.error) {
    window.alert(out.error);
    return;
  }
  state()[key] = out.groups;
  $(box).value = '';
  for (const tick of $(ticks).querySelectorAll('input')) tick.checked = false;
  drawGroups($(list), key, field);
  page.changed();
}

// ---- shown and hidden parts -------------------------------------------------

function showBlocks() {
  $('subject_custom').hidden = $('subject_opt').value !== 'custom';
  $('mohi_block').hidden = radio('mohi_opt') !== 'chha';
  $('jhagada_block').hidden = radio('jhagada_opt') !== 'chha';
  $('fb_block').hidden = radio('fb_opt') !== 'chha';
}

// ---- events -----------------------------------------------------------------

// Runs before the page regenerates on the same event, so the sheet sees it.
panel.addEventListener('input', (event) => {
  const box = event.target;
  const { table, index, field, virah } = box.dataset;
  if (table) {
    const row = (table === 'heir' ? state().heirRows : state().landRows)[Number(index)];
    const oldKey = landRowKey(row);
    if (row) row[field] = box.value;
    if (table === 'land' && (field === 'vdc' || field === 'ward' || field === 'kit')) {
      followEditedParcel(oldKey, landRowKey(row));
      drawParcelLists();
    }
  } else if (virah !== undefined) {
    state().fbVirahValues[virah] = box.value;
  } else if (box.id === 'old_owner_name') {
    drawHeirNames();
  } else if (box.id === 'q22') {
    pass.schedule();
  }
});

panel.addEventListener('change', (event) => {
  const box = event.target;
  if (box.closest('.panel-head')) return;
  if (box.id === 'inp_rel1_type') $('inp_rel2_type').value = SECOND_RELATION[box.value] ?? $('inp_rel2_type').value;
  if (box.type === 'radio' || box.id === 'subject_opt') showBlocks();
  if (box.type === 'radio' && box.value === 'chha' && (box.name === 'jhagada_opt' || box.name === 'fb_opt')) drawParcelLists();
  pass.schedule();
});

// The citizenship number is written with "।" like a date, without a date's checks.
attachDigitTyping($('inp_app_cit'), { isDate: () => true });

$('btn_add_same').addEventListener('click', () => addApplicantFrom(CLEARED_SAME_PARENT));
$('btn_add_new').addEventListener('click', () => addApplicantFrom(CLEARED_NEW_PARENT));
$('btn_add_heir').addEventListener('click', () => {
  state().heirRows = [...state().heirRows, newHeirRow()];
  drawHeirRows();
  $('heir_rows').lastElementChild.querySelector('input[data-field="rel"]').focus();
  page.changed();
});
$('btn_land_same').addEventListener('click', () => addLandRow(true));
$('btn_land_new').addEventListener('click', () => addLandRow(false));
$('btn_add_mohi').addEventListener('click', () => addGroup({
  key: 'mohiGroups', field: 'name', box: 'new_mohi_name', ticks: 'mohi_kittas', list: 'mohi_list', emptyMessage: TENANT_NAME_REQUIRED,
}));
$('btn_add_fb').addEventListener('click', () => addGroup({
  key: 'fbRemarkGroups', field: 'remark', box: 'new_fb_remark', ticks: 'fb_kittas', list: 'fb_list', emptyMessage: REMARK_REQUIRED,
}));
$('btn_sync').addEventListener('click', () => {
  if (!window.confirm(SYNC_QUESTION)) return;
  $('q22').value = '';
  pass.cancel();
  syncNow();
  page.regenerate();
});

// ---- start ------------------------------------------------------------------

// Lists first, then the stored fields (the dispute ticks need their boxes).
function restore() {
  drawApplicants();
  drawHeirRows();
  drawLandRows();
  drawParcelLists();
  if (storedInputs) restoreFormInputs(storedDisputeTicks(storedInputs, landParcels(state().landRows), DISPUTE_PREFIX), panel, { exclude: notStored });
  drawGroups($('mohi_list'), 'mohiGroups', 'name');
  drawGroups($('fb_list'), 'fbRemarkGroups', 'remark');
  drawHeirNames();
  showBlocks();
  if (!storedInputs) setTimeout(() => $('reg_no').focus(), 100);
}

page.start();
