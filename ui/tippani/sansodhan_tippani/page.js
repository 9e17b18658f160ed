import '../../reuse/page/chrome.js';
import {
  RECORD_KEY, RESET_QUESTION, FALLBACK_OFFICE, LETTERHEAD_OPTIONS, OWNER_TOPICS,
  emptyState, normaliseState, addApplicant, applicantLabel, groupLabel, addLandParcel, setParcelArea, parcelCount,
  defaultRecordSentence, recordSentence, topicPrefill, ownerCorrection, citizenshipCorrections, landCorrections,
  memoModel, memoFileName, CITIZENSHIP_PAIRS, correctionCodec,
} from './wording.js';
import { renderChips, setupParcelEntry } from '../../reuse/page/drafting.js';
import { createPage } from '../../reuse/page/core.js';
import { officeLetterhead } from '../../reuse/page/letterheads.js';
import { COMMON_LOGO_BASE64 } from '../../reuse/letterhead.js';
import { dateHints, digitTyping } from '../../reuse/page/typing.js';
import { homeButton, printButton, resetButton } from '../../reuse/page/buttons.js';
import { modelDocument, modelWordExport } from '../../reuse/page/model-document.js';
import { savedCases } from '../../reuse/page/cases.js';

const $ = (id) => document.getElementById(id);

const page = createPage({
  name: 'संशोधन टिप्पणी',
  recordKey: RECORD_KEY,
  codec: correctionCodec,
  defaults: emptyState,
  normalise: normaliseState,
  fields: '.input-box[id], textarea[id], #in_rev_chk',
  // The record sentence names the number of parcels as they change.
  derive: (inputs, state) => ({ in_moth: recordSentence(inputs.in_moth, parcelCount(state.lands)) }),
  document: modelDocument(memoModel),
  onRestore: () => {
    $('sync_landowner').checked = page.state.sync;
    showSync();
    drawLists();
    drawAreaLines();
    drawLandFixes();
  },
  addOns: [
    dateHints('.date-input'),
    digitTyping(),
    officeLetterhead({ fallback: FALLBACK_OFFICE, emblemSrc: COMMON_LOGO_BASE64, ...LETTERHEAD_OPTIONS }),
    homeButton(), printButton(),
    modelWordExport(({ state }) => memoFileName(state.apps, $('app_name').value), memoModel, { title: 'टिप्पणी र आदेश' }),
    resetButton({ question: RESET_QUESTION }),
    savedCases({ title: ({ state, inputs }) => ({ name: state.apps[0]?.name ?? '', date: inputs.in_rd ?? '' }) }),
  ],
});

const setState = (next, { parcels = false } = {}) => {
  page.state = next;
  drawLists();
  if (parcels) {
    drawAreaLines();
    drawLandFixes();
  }
  page.changed();
};

// ---- lists --------------------------------------------------------------------

function drawLists() {
  renderChips($('list_apps'), page.state.apps, {
    label: applicantLabel,
    onRemove: (index) => setState({ ...page.state, apps: page.state.apps.filter((_, i) => i !== index) }),
  });
  renderChips($('list_lands'), page.state.lands, {
    label: groupLabel,
    onRemove: (index) => setState({ ...page.state, lands: page.state.lands.filter((_, i) => i !== index) }, { parcels: true }),
  });
  renderChips($('list_corrections'), page.state.corrections, {
    label: (c) => c.topic,
    onRemove: (index) => setState({ ...page.state, corrections: page.state.corrections.filter((_, i) => i !== index) }),
  });
}

function drawAreaLines() {
  const lines = page.state.lands.flatMap((group, index) => group.ks.map((kitta) => {
    const box = document.createElement('input');
    box.type = 'text';
    box.placeholder = 'क्षेत्रफल';
    box.value = group.areas[kitta] ?? '';
    box.addEventListener('input', () => {
      page.state = { ...page.state, lands: setParcelArea(page.state.lands, index, kitta, box.value) };
    });
    const line = document.createElement('div');
    line.className = 'area-line';
    const label = document.createElement('span');
    label.textContent = `${group.vdc}, ${kitta}:`;
    line.append(label, box);
    return line;
  }));
  $('area_lines').replaceChildren(...lines);
  $('area_box').hidden = lines.length === 0;
}

function drawLandFixes() {
  const parcels = page.state.lands.flatMap((group) => group.ks.map((kitta) => ({
    vdc: group.vdc, ward: group.ward, kitta, area: group.areas[kitta] ?? '',
  })));
  if (!parcels.length) {
    $('land_fix_list').textContent = 'साविक जग्गा थप्नुहोस्।';
    return;
  }
  $('land_fix_list').replaceChildren(...parcels.map((parcel) => {
    const item = document.createElement('div');
    item.className = 'land-fix';
    item.parcel = parcel;
    const label = document.createElement('label');
    label.className = 'tick';
    const tick = document.createElement('input');
    tick.type = 'checkbox';
    label.append(tick, ` कि.नं. ${parcel.kitta}`);
    const boxes = document.createElement('div');
    boxes.className = 'row';
    boxes.hidden = true;
    for (const key of ['vdc', 'ward', 'kitta', 'area']) {
      const box = document.createElement('input');
      box.type = 'text';
      box.dataset.key = key;
      box.value = parcel[key];
      boxes.append(box);
    }
    tick.addEventListener('change', () => { boxes.hidden = !tick.checked; });
    item.append(label, boxes);
    return item;
  }));
}

// ---- applicants and the owner -------------------------------------------------

const OWNER_IDS = ['in_landowner', 'in_l_f', 'in_l_gf', 'in_l_addr'];

function showSync() {
  const synced = $('sync_landowner').checked;
  $('landowner_input_group').classList.toggle('synced', synced);
  for (const id of [...OWNER_IDS, 'l_owner_type']) {
    if (id === 'l_owner_type') $(id).disabled = synced;
    else $(id).readOnly = synced;
  }
}
$('sync_landowner').addEventListener('change', () => {
  page.state = { ...page.state, sync: $('sync_landowner').checked };
  showSync();
});

$('btn_add_app').addEventListener('click', () => {
  const owner = $('sync_landowner').checked ? Object.fromEntries(OWNER_IDS.map((id) => [id, $(id).value])) : null;
  const { apps, owner: synced } = addApplicant(page.state.apps, {
    name: $('app_name').value, type: $('app_type').value, f: $('app_f').value, gf: $('app_gf').value, addr: $('app_addr').value,
  }, owner);
  if (apps === page.state.apps) return;
  if (synced) for (const [id, value] of Object.entries(synced)) $(id).value = value;
  for (const id of ['app_name', 'app_f', 'app_gf']) $(id).value = '';
  setState({ ...page.state, apps });
});

setupParcelEntry({
  vdc: $('l_vdc'), ward: $('l_ward'), kitta: $('l_kitta'), same: $('btn_same'), next: $('btn_newvdc'),
  onAdd: (entry) => setState({ ...page.state, lands: addLandParcel(page.state.lands, entry) }, { parcels: true }),
});

// ---- corrections ----------------------------------------------------------------

$('owner_topics').replaceChildren(...OWNER_TOPICS.map((topic) => Object.assign(document.createElement('option'), { value: topic })));

const kind = () => document.querySelector('input[name="c_type"]:checked')?.value ?? 'owner';
for (const radio of document.querySelectorAll('input[name="c_type"]')) {
  radio.addEventListener('change', () => {
    $('form_owner').hidden = kind() !== 'owner';
    $('form_land').hidden = kind() !== 'land';
    $('form_cit').hidden = kind() !== 'cit';
    if (kind() === 'land') drawLandFixes();
  });
}

$('c_topic').addEventListener('change', () => {
  const fill = topicPrefill($('c_topic').value, page.state.apps[0]);
  if (!fill) return;
  $('c_old').value = $(fill.oldField).value;
  $('c_new').value = fill.newV;
  page.changed();
});

// What is typed into a साविक box is copied to its कायम box, to be corrected there.
for (const pair of CITIZENSHIP_PAIRS) {
  $(pair.old).addEventListener('input', () => { $(pair.new).value = $(pair.old).value; });
}

$('btn_add_correction').addEventListener('click', () => {
  let added = [];
  if (kind() === 'owner') added = ownerCorrection({ topic: $('c_topic').value, oldV: $('c_old').value, newV: $('c_new').value });
  if (kind() === 'cit') added = citizenshipCorrections(Object.fromEntries(CITIZENSHIP_PAIRS.flatMap((p) => [[p.old, $(p.old).value], [p.new, $(p.new).value]])));
  if (kind() === 'land') {
    added = landCorrections([...$('land_fix_list').querySelectorAll('.land-fix')]
      .filter((item) => item.querySelector('input[type="checkbox"]').checked)
      .map((item) => ({
        old: item.parcel,
        new: Object.fromEntries([...item.querySelectorAll('input[data-key]')].map((box) => [box.dataset.key, box.value])),
      })));
  }
  if (!added.length) return;
  setState({ ...page.state, corrections: [...page.state.corrections, ...added] });
});

$('btn_default_moth').addEventListener('click', () => {
  $('in_moth').value = defaultRecordSentence(parcelCount(page.state.lands));
  page.changed();
});

page.start();
