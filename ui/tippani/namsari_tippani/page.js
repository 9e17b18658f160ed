import '../../reuse/page/chrome.js';
import {
  RECORD_KEY, PERSISTENT_KEY, RESET_QUESTION, FALLBACK_OFFICE, PROVINCES, DEFAULT_PROVINCE,
  emptyState, normaliseState, addApplicant, addDeceased, addRenunciation, removeRenunciation, clearRenunciations,
  addTenant, recordsText, valuationShown, memoModel, memoFileName,
} from './wording.js';
import {
  withAreaRecords, withPercent, vdcSuggestions, roadSuggestions, lookupRate, areaText,
  valuationSummary, serviceFeeAndTax, lateTick, houseEntryListHtml, houseRoadText, recommendationRowsFromParcels,
  feesText, valuationBlocks,
} from './valuation.js';
import { addParcel, removeGroup, parcelList } from '../../lib/entries/parcel-groups.js';
import { renderChips, setupParcelEntry, openModal, closeModal } from '../../reuse/page/drafting.js';
import { createPage } from '../../reuse/page/core.js';
import { memoCodec } from '../../reuse/page/codecs.js';
import { dataFile } from '../../reuse/page/data-files.js';
import { officeLetterhead } from '../../reuse/page/letterheads.js';
import { dateHints, digitTyping } from '../../reuse/page/typing.js';
import { homeButton, printButton, resetButton } from '../../reuse/page/buttons.js';
import { modelDocument, modelWordExport } from '../../reuse/page/model-document.js';
import { savedCases } from '../../reuse/page/cases.js';
import { COMMON_LOGO_BASE64 } from '../../reuse/letterhead.js';
import { readStored, writeStored } from '../../reuse/storage.js';
import { uniqueCompletion } from '../../lib/core/completion.js';
import { nepaliJoin, toNepali } from '../../lib/core/nepali.js';

const $ = (id) => document.getElementById(id);
const DATE_IDS = new Set(['in_dt', 'in_rd', 'm_dt', 'in_sd', 'haq_dt_input']);
const MASTER_URL = '/tool/land_revenue_master_data.json';

let dataset = null;
let master = null;
let vdcNames = [];
// Classification and filter ticks are not stored: every parcel starts ticked.
const untickedVarg = new Set();
const untickedFilter = new Set();

// The parcels one by one, listed again only when the groups change.
let parcelsOf = { lands: null, list: [] };
const parcels = () => {
  if (parcelsOf.lands !== page.state.lands) parcelsOf = { lands: page.state.lands, list: parcelList(page.state.lands) };
  return parcelsOf.list;
};
const relType = () => document.querySelector('input[name="rel_type"]:checked')?.value ?? 'inside';
const areaSystem = () => document.querySelector('input[name="area_sys"]:checked')?.value ?? 'rapd';
const shareApplies = () => $('chk_modal_hissa').checked;
const money = (n) => toNepali(Math.round(Number(n) || 0));

const page = createPage({
  name: 'नामसारी टिप्पणी',
  recordKey: RECORD_KEY,
  codec: memoCodec,
  defaults: emptyState,
  normalise: normaliseState,
  fields: '.input-box[id], textarea[id], input[type="checkbox"][id]',
  derive: derivedFields,
  document: modelDocument(memoDocument),
  onRestore: () => {
    drawApps();
    drawMrtks();
    drawParcelViews();
    $('btn_house').hidden = !$('chk_rec_house').checked;
    $('hissa_pc_box').hidden = !shareApplies();
  },
  addOns: [
    dateHints((el) => DATE_IDS.has(el.id) || (el.placeholder ?? '').includes('मिति')),
    digitTyping({ exempt: '#in_landowner' }),
    officeLetterhead({ fallback: FALLBACK_OFFICE, emblemSrc: COMMON_LOGO_BASE64 }),
    // Each file arrives on its own; until then (or without it) fees keep their
    // typed values and no VDC is suggested.
    dataFile({
      url: MASTER_URL, isValid: (data) => data !== null && typeof data === 'object' && !Array.isArray(data),
      without: 'fees stay as typed',
      then: (data) => {
        master = data;
        page.regenerate();
      },
    }),
    dataFile({
      url: 'valuation', without: 'no VDC suggestions or automatic rates',
      then: (data) => {
        dataset = data;
        vdcNames = vdcSuggestions(data);
        $('vdc_list').replaceChildren(...vdcNames.map((name) => element('option', { value: name })));
      },
    }),
    // The dialogs' figures follow the valuation the memo was built from.
    (hooks) => hooks.afterDraw((doc) => {
      const { summary } = valuationNow(doc);
      if (summary !== figuresShown) {
        refreshFigures(summary);
        figuresShown = summary;
      }
    }),
    homeButton(), printButton(),
    modelWordExport(() => memoFileName(page.state.apps), memoDocument, { title: 'टिप्पणी र आदेश' }),
    resetButton({ question: RESET_QUESTION }),
    savedCases({ title: ({ state, inputs }) => ({ name: state.apps[0]?.name, date: inputs.in_dt }) }),
  ],
});

function element(tag, props = {}, ...children) {
  const el = Object.assign(document.createElement(tag), props);
  el.append(...children);
  return el;
}

function tickBox(labelText, checked, onChange, { disabled = false } = {}) {
  const box = element('input', { type: 'checkbox', checked, disabled });
  box.addEventListener('change', () => onChange(box.checked));
  return element('label', { className: 'tick' }, box, labelText);
}

// ---- permanent setting ------------------------------------------------------

function applyPermanent() {
  const stored = readStored(PERSISTENT_KEY, null, {
    isValid: (v) => v !== null && typeof v === 'object' && !Array.isArray(v),
  });
  if (!stored) return;
  if (PROVINCES.includes(stored.province)) $('in_province').value = stored.province;
  const radio = document.querySelector(`input[name="rel_type"][value="${stored.relType === 'outside' ? 'outside' : 'inside'}"]`);
  radio.checked = true;
}

function savePermanent() {
  writeStored(PERSISTENT_KEY, { province: $('in_province').value || DEFAULT_PROVINCE, relType: relType() });
}

// ---- regeneration -----------------------------------------------------------

function summaryNow(snap) {
  return valuationSummary({
    parcels: parcels(),
    areas: page.state.areas,
    purchasePrices: page.state.purchasePrices,
    bulk: snap.modal_total_purchase_bulk,
    houseEntries: page.state.houseEntries,
    addHouse: snap.chk_add_house === true,
    shareApplies: snap.chk_modal_hissa === true,
  });
}

// The valuation (summary and table) is worked out again only when what it
// rests on has changed: typing in a memo field leaves all of that alone, so
// a keystroke on a case of a hundred parcels does not value them again.
// (Lists and valuation records are replaced, never edited in place, so a
// change is seen by their identity.)
function valuationNow(doc) {
  const snap = doc.inputs;
  const s = page.state;
  const shown = valuationShown(snap);
  return doc.reuse('valuation', [
    s.lands, s.areas, s.purchasePrices, s.houseEntries, s.hr_recs,
    snap.modal_total_purchase_bulk, snap.chk_add_house, snap.chk_modal_hissa, snap.chk_reg_fant, shown,
  ], () => ({
    summary: summaryNow(snap),
    blocks: shown
      ? valuationBlocks({
        hrRecs: s.hr_recs, confirmed: snap.chk_reg_fant === true, parcels: parcels(), areas: s.areas,
        shareApplies: snap.chk_modal_hissa === true,
      })
      : [],
  }));
}

// The dialogs' figures as last written by a regeneration.
let figuresShown = null;

// The two boxes the page fills in itself: the service fee from the master
// data and the valuation, and the tenancy sentence until it is edited by hand.
function derivedFields(inputs, state, reuse) {
  const values = {};
  if (master) {
    const { summary } = valuationNow({ inputs, reuse });
    const due = serviceFeeAndTax(master, { province: inputs.in_province, relType: relType(), total: summary.total });
    if (due?.fee !== null && due?.fee !== undefined) values.fee_s = toNepali(due.fee);
  }
  if (!state.manualMoth) values.in_moth_status = recordsText(state.mohis, inputs.chk_mohi === true);
  return values;
}

function memoDocument(doc) {
  const snap = doc.inputs;
  const { summary, blocks: valuation } = valuationNow(doc);
  let tax = 0;
  if (master) {
    const due = serviceFeeAndTax(master, { province: snap.in_province, relType: relType(), total: summary.total });
    if (due) tax = due.tax || 0;
  }
  const fees = feesText({
    province: snap.in_province, feeS: snap.fee_s, late: snap.chk_late === true, feeL: snap.fee_l, tax,
    recHouse: snap.chk_rec_house === true, summary, houseEntries: page.state.houseEntries, addHouse: snap.chk_add_house === true,
  });
  return memoModel({
    letterheadBlock: doc.letterheadBlock,
    district: doc.office.def_dist,
    state: page.state,
    inputs: snap,
    vargNumbers: parcels().filter((p) => !untickedVarg.has(p.key)).map((p) => p.kitta),
    filterKeys: parcels().filter((p) => !untickedFilter.has(p.key)).map((p) => p.key),
    fees,
    valuation,
    houseRoad: doc.reuse('houseRoad', [page.state.hr_recs], () => houseRoadText(page.state.hr_recs)),
    reuse: doc.reuse,
  });
}

// ---- lists in the panel -----------------------------------------------------

function drawApps() {
  renderChips($('list_apps'), page.state.apps, {
    label: (a) => a.name,
    onRemove: (i) => {
      page.state.apps = page.state.apps.filter((_, j) => j !== i);
      drawApps();
      page.changed();
    },
  });
  drawHaq();
}

function drawHaq() {
  $('haq_box').hidden = !$('chk_haq').checked;
  $('haq_apps').replaceChildren(...page.state.apps.map((a, i) => {
    const label = tickBox(a.name, false, () => {}, { disabled: a.renounce });
    label.querySelector('input').dataset.index = String(i);
    return label;
  }));
  renderChips($('list_haq'), page.state.haq_groups, {
    label: (g) => [{ text: nepaliJoin(g.names), bold: true }, ` (द.नं. ${g.reg}, मिति: ${g.dt})`],
    onRemove: (i) => {
      ({ apps: page.state.apps, groups: page.state.haq_groups } = removeRenunciation(page.state.apps, page.state.haq_groups, i));
      drawApps();
      page.changed();
    },
  });
}

function addHaq() {
  const ticked = [...$('haq_apps').querySelectorAll('input:checked')].map((box) => Number(box.dataset.index));
  const out = addRenunciation(page.state.apps, page.state.haq_groups, {
    ticked, extraNames: $('haq_extra_names').value, reg: $('haq_reg_input').value, dt: $('haq_dt_input').value,
  });
  if (out.error) {
    alert(out.error);
    return;
  }
  page.state.apps = out.apps;
  page.state.haq_groups = out.groups;
  $('haq_extra_names').value = '';
  $('haq_reg_input').value = '';
  $('haq_dt_input').value = '';
  drawApps();
  page.changed();
}

function drawMrtks() {
  renderChips($('list_mrtks'), page.state.mrtks, {
    label: (m) => m.name,
    onRemove: (i) => {
      page.state.mrtks = page.state.mrtks.filter((_, j) => j !== i);
      drawMrtks();
      page.changed();
    },
  });
}

function drawLands() {
  renderChips($('list_lands'), page.state.lands, {
    label: (g) => `${g.vdc}-${g.ward}: ${g.ks.join(',')}`,
    onRemove: (i) => {
      page.state.lands = removeGroup(page.state.lands, i);
      drawParcelViews();
      page.changed();
    },
  });
}

// Everything that lists the parcels one by one.
function drawParcelViews() {
  drawLands();
  drawAreaBlock();
  drawMohi();
  drawVarg();
  drawFilter();
  drawHouses();
}

function drawAreaBlock() {
  const list = parcels();
  $('area_block').hidden = list.length === 0;
  page.state.areas = withAreaRecords(page.state.areas, list);
  const sqm = areaSystem() === 'sqm';
  $('area_rows').replaceChildren(...list.map((p) => {
    const rec = page.state.areas[p.key];
    const box = (field, placeholder) => element('input', {
      type: 'text', value: rec[field] ?? '', placeholder, className: field === 'sqm' ? 'sqm' : '',
    });
    const boxes = sqm ? [box('sqm', 'वर्ग मिटर')] : [box('r', 'रो'), box('a', 'आ'), box('p', 'पै'), box('d', 'दा')];
    for (const b of boxes) {
      b.dataset.role = 'area';
      b.dataset.key = p.key;
      b.dataset.field = b.placeholder === 'वर्ग मिटर' ? 'sqm' : { रो: 'r', आ: 'a', पै: 'p', दा: 'd' }[b.placeholder];
    }
    return element('div', { className: 'area-line' }, element('span', { textContent: `${p.vdc} ${p.ward}-${p.kitta}` }), ...boxes);
  }));
}

function drawMohi() {
  const list = parcels();
  $('mohi_box').hidden = !$('chk_mohi').checked;
  $('mohi_none').hidden = list.length > 0;
  $('mohi_form').hidden = list.length === 0;
  $('mohi_kittas').replaceChildren(...list.map((p) => {
    const label = tickBox(`कि.नं. ${p.kitta}`, false, () => {});
    label.querySelector('input').dataset.kitta = p.kitta;
    return label;
  }));
  renderChips($('list_mohis'), page.state.mohis, {
    label: (m) => [{ text: m.name.trim() || 'यथावत', bold: true }, ` (कि.नं. ${m.kittas.join(',')})`],
    onRemove: (i) => {
      page.state.mohis = page.state.mohis.filter((_, j) => j !== i);
      drawMohi();
      page.changed();
    },
  });
}

function addMohi() {
  const kittas = [...$('mohi_kittas').querySelectorAll('input:checked')].map((box) => box.dataset.kitta);
  const out = addTenant(page.state.mohis, { name: $('temp_mohi_name').value, kittas });
  if (out.error) {
    alert(out.error);
    return;
  }
  page.state.mohis = out.mohis;
  $('temp_mohi_name').value = '';
  drawMohi();
  page.changed();
}

function drawTickList(container, unticked, labelOf) {
  container.replaceChildren(...parcels().map((p) => tickBox(labelOf(p), !unticked.has(p.key), (on) => {
    if (on) unticked.delete(p.key);
    else unticked.add(p.key);
  })));
}

function drawVarg() {
  $('varg_box').hidden = !$('chk_vargikaran').checked;
  drawTickList($('varg_list'), untickedVarg, (p) => `कि.नं. ${p.kitta}`);
}

function drawFilter() {
  $('filter_box').hidden = !$('chk_filter_kitta').checked;
  drawTickList($('filter_list'), untickedFilter, (p) => `${p.vdc}-${p.ward}: कि.नं. ${p.kitta}`);
}

// ---- valuation dialog -------------------------------------------------------

function drawHrRows() {
  const rows = page.state.hr_recs.map((rec, i) => {
    const box = (field, placeholder) => {
      const input = element('input', { type: 'text', value: rec[field], placeholder });
      Object.assign(input.dataset, { role: 'hr', index: String(i), field });
      return input;
    };
    const remove = element('button', { type: 'button', className: 'btn', textContent: '×' });
    remove.addEventListener('click', () => {
      page.state.hr_recs = page.state.hr_recs.filter((_, j) => j !== i);
      drawHrRows();
      page.changed();
    });
    return element('div', { className: 'row' }, box('loc', 'स्थानीय तह'), box('ward', 'वडा'), box('sc', 'च.नं.'), box('sd', 'मिति'), remove);
  });
  if (!rows.length) rows.push(element('div', { className: 'note', textContent: 'कुनै विवरण छैन। जग्गा थपेपछि यहाँ स्वतः भरिनेछ।' }));
  $('hr_rows').replaceChildren(...rows);
}

function drawValTable() {
  const share = shareApplies();
  $('hissa_pc_box').hidden = !share;
  const heads = ['गा.वि.स. - वडा : कि.नं.', 'क्षेत्रफल (R-A-P-D)', 'बाटोको प्रकार', 'वर्गिकरण', 'दररेट (प्रति रोपनी)',
    ...(share ? ['हकहिस्सा %'] : []), 'न्युनत्तम मुल्य'];
  $('val_head').replaceChildren(...heads.map((h) => element('th', { textContent: h })));
  $('val_foot_label').colSpan = heads.length - 1;
  $('val_rows').replaceChildren(...parcels().map((p) => {
    const rec = page.state.areas[p.key];
    const box = (role, value, list) => {
      const input = element('input', { type: 'text', value: value ?? '' });
      if (list) input.setAttribute('list', list);
      Object.assign(input.dataset, { role, key: p.key });
      return element('td', {}, input);
    };
    const mv = element('td', { className: 'num' });
    mv.dataset.mv = p.key;
    return element('tr', {},
      element('td', { textContent: `${p.vdc} - ${p.ward} : ${p.kitta}` }),
      element('td', { textContent: areaText(rec) }),
      box('road', rec.path, 'road_list'),
      box('cat', rec.cat, 'cat_list'),
      box('rate', rec.rate),
      ...(share ? [box('pct', rec.percent)] : []),
      mv);
  }));
  refreshFigures();
}

function drawHouses() {
  const list = parcels();
  $('house_box').hidden = !$('chk_add_house').checked;
  $('house_none').hidden = list.length > 0;
  $('house_form').hidden = list.length === 0;
  $('house_kittas').replaceChildren(...list.map((p) => {
    const label = tickBox(p.kitta, false, () => {});
    label.querySelector('input').dataset.kitta = p.kitta;
    return label;
  }));
  renderChips($('list_houses'), page.state.houseEntries, {
    label: (entry) => {
      const span = element('span');
      span.innerHTML = houseEntryListHtml(entry);
      return span;
    },
    onRemove: (i) => {
      page.state.houseEntries = page.state.houseEntries.filter((_, j) => j !== i);
      drawHouses();
      page.changed();
    },
  });
}

function addHouse() {
  const ks = [...$('house_kittas').querySelectorAll('input:checked')].map((box) => box.dataset.kitta);
  const price = $('h_price').value.trim();
  if (!ks.length || !price) {
    alert('कित्ता र मूल्य अनिवार्य छ ।');
    return;
  }
  page.state.houseEntries = [...page.state.houseEntries, { ks, price: toNepali(price), count: $('h_count').value }];
  $('h_price').value = '';
  drawHouses();
  page.changed();
}

function openValuation() {
  if (dataset) page.state.hr_recs = recommendationRowsFromParcels(dataset, page.state.lands, page.state.hr_recs);
  drawAreaBlock();
  drawHrRows();
  drawValTable();
  drawHouses();
  page.save();
  openModal($('modal_val'), { overlayCloses: true, onClose: page.changed });
}

// ---- purchase dialog --------------------------------------------------------

function drawBuyRows() {
  $('buy_rows').replaceChildren(...parcels().map((p) => {
    const input = element('input', { type: 'text', value: page.state.purchasePrices[p.key] ?? '' });
    Object.assign(input.dataset, { role: 'price', key: p.key });
    const figure = (name) => {
      const td = element('td', { className: 'num' });
      td.dataset[name] = p.key;
      return td;
    };
    return element('tr', {}, element('td', { textContent: `${p.vdc}-${p.ward} : ${p.kitta}` }),
      figure('buyMv'), element('td', {}, input), figure('buyPv'), figure('buyKept'));
  }));
  refreshFigures();
}

function openPurchase() {
  drawAreaBlock();
  drawBuyRows();
  openModal($('modal_buy'), { overlayCloses: true, onClose: page.changed });
}

// Figures in both dialogs, written as text so no box being typed in is redrawn.
function refreshFigures(summary = summaryNow(page.readFields())) {
  const byKey = new Map(summary.rows.map((row) => [row.key, row]));
  const put = (attribute, name, value) => {
    for (const cell of document.querySelectorAll(`[${attribute}]`)) {
      const row = byKey.get(cell.dataset[name]);
      const figure = row ? money(value(row)) : '';
      if (cell.textContent !== figure) cell.textContent = figure;
    }
  };
  put('data-mv', 'mv', (row) => row.mv);
  put('data-buy-mv', 'buyMv', (row) => row.mv);
  put('data-buy-pv', 'buyPv', (row) => row.pv);
  put('data-buy-kept', 'buyKept', (row) => row.kept);
  $('val_total').textContent = money(summary.mvSum);
  $('buy_mv_sum').textContent = money(summary.mvSum);
  $('buy_total').textContent = money(Math.max(summary.keptSum, summary.bulk));
}

// ---- typing -----------------------------------------------------------------

// A valuation record is replaced with the change, never edited in place.
function setArea(key, changes) {
  page.state.areas = { ...page.state.areas, [key]: { ...page.state.areas[key], ...changes } };
}

function rateFromDataset(key) {
  const rec = page.state.areas[key];
  const parcel = parcels().find((p) => p.key === key);
  if (!dataset || !parcel || !String(rec.path ?? '').trim()) return;
  const rate = lookupRate(dataset, { vdc: parcel.vdc, ward: parcel.ward, road: rec.path, cat: rec.cat });
  if (!rate) return;
  setArea(key, { rate: toNepali(rate) });
  const box = document.querySelector(`#val_rows input[data-role="rate"][data-key="${CSS.escape(key)}"]`);
  if (box) box.value = page.state.areas[key].rate;
}

function fillRoads(vdc, ward) {
  const names = dataset ? roadSuggestions(dataset, vdc, ward) : [];
  $('road_list').replaceChildren(...names.map((name) => element('option', { value: name })));
}

function onRoleInput(el) {
  const { role, key, field } = el.dataset;
  const rec = page.state.areas[key];
  switch (role) {
    case 'area': if (rec) setArea(key, { [field]: el.value }); break;
    case 'road': if (rec) { setArea(key, { path: el.value }); rateFromDataset(key); } break;
    case 'cat': if (rec) { setArea(key, { cat: el.value }); rateFromDataset(key); } break;
    case 'rate': if (rec) setArea(key, { rate: el.value }); break;
    case 'pct': if (rec) setArea(key, { percent: el.value }); break;
    case 'price': page.state.purchasePrices = { ...page.state.purchasePrices, [key]: el.value }; break;
    case 'hr': {
      const index = Number(el.dataset.index);
      page.state.hr_recs = page.state.hr_recs.map((row, i) => (i === index ? { ...row, [field]: el.value } : row));
      break;
    }
    default: break;
  }
}

function onFieldInput(el) {
  switch (el.id) {
    case 'm_name': $('in_landowner').value = el.value; break;
    case 'in_moth_status': page.state.manualMoth = true; break;
    case 'in_province': savePermanent(); break;
    case 'global_hissa_pc':
      page.state.areas = withPercent(page.state.areas, el.value);
      drawValTable();
      break;
    case 'l_vdc': case 'l_ward': fillRoads($('l_vdc').value, $('l_ward').value); break;
    default: break;
  }
  if (el.id === 'in_rd' || el.id === 'm_dt') {
    const late = lateTick($('in_rd').value, $('m_dt').value);
    if (late !== null) $('chk_late').checked = late;
  }
}

// What a field changes in the lists; the page regenerates after it.
document.addEventListener('input', (event) => {
  const el = event.target;
  if (el.type === 'checkbox' || el.type === 'radio' || el.closest('.case-dialog')) return;
  if (el.dataset.role) onRoleInput(el);
  else onFieldInput(el);
});

const onTick = {
  chk_haq: () => {
    if (!$('chk_haq').checked) {
      page.state.apps = clearRenunciations(page.state.apps);
      page.state.haq_groups = [];
      drawApps();
    }
    drawHaq();
  },
  chk_mohi: drawMohi,
  chk_vargikaran: drawVarg,
  chk_filter_kitta: drawFilter,
  chk_rec_house: () => { $('btn_house').hidden = !$('chk_rec_house').checked; },
  chk_modal_hissa: () => {
    $('chk_hissa').checked = $('chk_modal_hissa').checked;
    drawValTable();
  },
  chk_add_house: drawHouses,
};

document.addEventListener('change', (event) => {
  const el = event.target;
  if (el.type === 'radio') {
    if (el.name === 'rel_type') savePermanent();
    if (el.name === 'area_sys') drawAreaBlock();
    return;
  }
  if (el.type === 'checkbox' && el.id) onTick[el.id]?.();
});

document.addEventListener('focusin', (event) => {
  const el = event.target;
  if (el.dataset?.role !== 'road') return;
  const parcel = parcels().find((p) => p.key === el.dataset.key);
  if (parcel) fillRoads(parcel.vdc, parcel.ward);
});

$('l_vdc').addEventListener('keydown', (event) => {
  if (event.key !== 'Tab' || !event.target.value.trim()) return;
  const found = uniqueCompletion(event.target.value, vdcNames);
  if (found) event.target.value = found;
});

// ---- buttons ----------------------------------------------------------------

$('btn_add_app').addEventListener('click', () => {
  const before = page.state.apps.length;
  page.state.apps = addApplicant(page.state.apps, {
    name: $('app_name').value, type: $('app_type').value, f: $('app_f').value, gf: $('app_gf').value,
  });
  if (page.state.apps.length === before) return;
  $('app_name').value = '';
  drawApps();
  page.changed();
});

$('btn_add_mrtk').addEventListener('click', () => {
  const before = page.state.mrtks.length;
  page.state.mrtks = addDeceased(page.state.mrtks, { name: $('m_name').value, rel: $('m_rel').value, dt: $('m_dt').value });
  if (page.state.mrtks.length === before) return;
  if (before === 0 && !$('in_landowner').value.trim()) $('in_landowner').value = page.state.mrtks[0].name;
  $('m_name').value = '';
  drawMrtks();
  page.changed();
});

$('btn_add_haq').addEventListener('click', addHaq);
$('btn_add_mohi').addEventListener('click', addMohi);
$('btn_add_house').addEventListener('click', addHouse);

setupParcelEntry({
  vdc: $('l_vdc'), ward: $('l_ward'), kitta: $('l_kitta'), same: $('btn_same'), next: $('btn_new'),
  onAdd: (entry) => {
    page.state.lands = addParcel(page.state.lands, entry);
    untickedVarg.clear();
    untickedFilter.clear();
    drawParcelViews();
    page.changed();
  },
});

$('reset_moth').addEventListener('click', () => {
  page.state.manualMoth = false;
  page.changed();
});

$('btn_house').addEventListener('click', openValuation);
$('btn_buy').addEventListener('click', openPurchase);
$('btn_add_hr').addEventListener('click', () => {
  page.state.hr_recs = [...page.state.hr_recs, { loc: '', ward: '', sc: '', sd: '' }];
  drawHrRows();
  page.save();
  $('hr_rows').lastElementChild.querySelector('input')?.focus();
});
for (const [button, modal] of [['val_close_x', 'modal_val'], ['val_close', 'modal_val'], ['buy_close', 'modal_buy']]) {
  $(button).addEventListener('click', () => {
    closeModal($(modal));
    page.changed();
  });
}

// ---- start ------------------------------------------------------------------

applyPermanent();
page.start();
