import '../../reuse/page/chrome.js';
import {
  RECORD_KEY, RESET_QUESTION, FALLBACK_OFFICE, LETTERHEAD_OPTIONS, REASON_OTHER, wordFileName,
  emptyState, normaliseState, addApplicant, applicantLabel, parcelGroupLabel, holdLabel, addLandParcel,
  removeLandGroup, addHold, landParcels, parcelNameIn, feeForReason, memoModel,
} from './wording.js';
import { renderChips, setupParcelEntry } from '../../reuse/page/drafting.js';
import { createPage } from '../../reuse/page/core.js';
import { memoCodec } from '../../reuse/page/codecs.js';
import { officeLetterhead } from '../../reuse/page/letterheads.js';
import { COMMON_LOGO_BASE64 } from '../../reuse/letterhead.js';
import { homeButton, printButton, resetButton } from '../../reuse/page/buttons.js';
import { modelDocument, modelWordExport } from '../../reuse/page/model-document.js';
import { savedCases } from '../../reuse/page/cases.js';

const $ = (id) => document.getElementById(id);

const page = createPage({
  name: 'प्रतिलिपि पुर्जा',
  recordKey: RECORD_KEY,
  codec: memoCodec,
  defaults: emptyState,
  normalise: normaliseState,
  fields: '.input-box[id], input[type="checkbox"][id], select[id]',
  document: modelDocument(memoModel),
  // A document that cannot be built is logged; the sheet keeps the last one.
  keepSheetOnError: true,
  onRestore: () => {
    showMatchingFields();
    drawLists();
  },
  addOns: [
    officeLetterhead({ fallback: FALLBACK_OFFICE, emblemSrc: COMMON_LOGO_BASE64, ...LETTERHEAD_OPTIONS }),
    homeButton(), printButton(),
    modelWordExport(wordFileName, memoModel, { title: 'टिप्पणी र आदेश' }),
    resetButton({ question: RESET_QUESTION }),
    savedCases({ title: ({ state, inputs }) => ({ name: state.apps[0]?.name ?? '', date: inputs.in_rd ?? '' }) }),
  ],
});

const setState = (next) => {
  page.state = next;
  drawLists();
  page.changed();
};

// ---- the panel's lists and choosers -------------------------------------------

// keys: the parcels' keys; name(key) their labels.
function tickList(container, keys, name, isTicked, onChange) {
  const all = document.createElement('label');
  all.className = 'tick';
  const allBox = document.createElement('input');
  allBox.type = 'checkbox';
  allBox.className = 'select-all';
  all.append(allBox, ' Select All');
  const boxes = keys.map((key) => {
    const label = document.createElement('label');
    label.className = 'tick';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = key;
    box.checked = isTicked(key);
    label.append(box, ` ${name(key)}`);
    return label;
  });
  container.replaceChildren(all, ...boxes);
  allBox.checked = keys.length > 0 && keys.every(isTicked);
  allBox.addEventListener('change', () => {
    for (const label of boxes) label.querySelector('input').checked = allBox.checked;
    onChange();
  });
  for (const label of boxes) label.querySelector('input').addEventListener('change', onChange);
}

const tickedIn = (container) =>
  [...container.querySelectorAll('input[type="checkbox"]:not(.select-all)')].filter((box) => box.checked).map((box) => box.value);

function drawChoosers() {
  const keys = landParcels(page.state.lands).map((p) => p.key);
  const name = parcelNameIn(page.state.lands);
  const holdTicks = new Set(tickedIn($('rokka_kittas')));
  tickList($('rokka_kittas'), keys, name, (k) => holdTicks.has(k), () => {});
  tickList($('issue_kittas'), keys, name, (k) => page.state.issueKittas.includes(k), () => {
    page.state = { ...page.state, issueKittas: tickedIn($('issue_kittas')) };
  });
}

function drawLists() {
  renderChips($('list_apps'), page.state.apps, {
    label: applicantLabel,
    onRemove: (index) => setState({ ...page.state, apps: page.state.apps.filter((_, i) => i !== index) }),
  });
  renderChips($('list_lands'), page.state.lands, {
    label: parcelGroupLabel,
    onRemove: (index) => setState(removeLandGroup(page.state, index)),
  });
  renderChips($('list_rokka_entries'), page.state.rokkaEntries, {
    label: (hold) => holdLabel(hold, page.state.lands),
    onRemove: (index) => setState({ ...page.state, rokkaEntries: page.state.rokkaEntries.filter((_, i) => i !== index) }),
  });
  drawChoosers();
}

// The controls are only shown or hidden to match; the fee is left as stored.
function showMatchingFields() {
  $('in_reason_extra').hidden = $('in_reason').value !== REASON_OTHER;
  $('txt_moth_custom').hidden = $('chk_moth').checked;
  $('rokka_panel').hidden = $('chk_rokka').checked;
}

// ---- entries -------------------------------------------------------------------

$('btn_add_app').addEventListener('click', () => {
  const { apps, owner } = addApplicant(page.state.apps, {
    name: $('app_name').value, type: $('app_type').value, f: $('app_f').value, gf: $('app_gf').value,
  });
  if (owner === null) return;
  $('in_landowner').value = owner;
  for (const id of ['app_name', 'app_f', 'app_gf']) $(id).value = '';
  setState({ ...page.state, apps });
});

setupParcelEntry({
  vdc: $('l_vdc'), ward: $('l_ward'), kitta: $('l_kitta'), same: $('btn_same'), next: $('btn_newvdc'),
  onAdd: (entry) => setState(addLandParcel(page.state, entry)),
});

$('btn_add_rokka').addEventListener('click', () => {
  const rokkaEntries = addHold(page.state.rokkaEntries, {
    office: $('r_office').value, cn: $('r_cn').value, dt: $('r_dt').value,
  }, tickedIn($('rokka_kittas')));
  if (rokkaEntries === page.state.rokkaEntries) return;
  for (const id of ['r_office', 'r_cn', 'r_dt']) $(id).value = '';
  setState({ ...page.state, rokkaEntries });
});

// The fee follows the reason only when the user chooses one; the element's
// own listener runs before the page regenerates on the same event.
$('in_reason').addEventListener('input', () => {
  $('fee_s').value = feeForReason($('in_reason').value, $('fee_s').value);
  showMatchingFields();
});
$('chk_moth').addEventListener('change', showMatchingFields);
$('chk_rokka').addEventListener('change', showMatchingFields);

page.start();
