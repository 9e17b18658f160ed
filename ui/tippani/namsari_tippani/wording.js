// The inheritance mutation memo (नामसारी टिप्पणी): every piece of its wording
// as pure functions of the page's plain record, plus the list edits of its
// sub-forms (applicants, deceased persons, renunciations, tenants).
//
// The record is the page's stored one ({ state, inputs }): `state` holds the
// lists, `inputs` the snapshot of fields by id (text, or true/false for
// ticks). The valuation and fee engine (/tippani/namsari_tippani/valuation.js) writes
// the fee text, the valuation blocks and the detailed house-road text; the
// page hands those in as runs and blocks of the document model, so this
// module stays about the wording. User text stays text in the model; the
// renderers escape it.
//
//   emptyState(), normaliseState(state)        the lists, made safe to draw
//   addApplicant, addDeceased                  staging fields → list entries
//   addRenunciation, removeRenunciation, clearRenunciations
//   addTenant
//   claimText, nijText, applicantsByText       the switching words
//   deathsText, parcelsText, mutatedParcelsText, heirsText   (runs)
//   consentGroups, consentsText, tenantsText, recordsText
//   classificationText, recommendationsText, valuationShown
//   partiesTable, applicationText, decisionBlocks
//   memoModel(doc)                             the whole memo as a document model
//   memoHtml(doc)                              its sheet as one text
//   memoFileName(apps)                         the Word file's name

import { BLANK_MARK, nepaliJoin, toNepali } from '../../lib/core/nepali.js';
import { groupParcels, parcelList } from '../../lib/entries/parcel-groups.js';
import { wordFileName } from '../../lib/document/word.js';
import {
  bold, documentModel, heading, joinNepali, joinRuns, letterhead, numberLine, paragraph, row, runsOf, sideBySide, table,
} from '../../lib/document/model.js';
import { renderSheetBlocks } from '../../lib/document/render.js';
import { LETTERHEAD_FALLBACK } from '../../lib/records/settings.js';
import { isRecord } from '../../lib/records/records.js';

export const RECORD_KEY = 'namsari_v3_storage';
export const PERSISTENT_KEY = 'namsari_persistent_v2';
export const RESET_QUESTION = 'विवरण मेटाउने?';
export const HAQ_REQUIRED = 'नाम, दर्ता नं. र मिति अनिवार्य छ ।';
export const TENANT_REQUIRED = 'कृपया कम्तिमा एउटा कित्ता नम्बर छान्नुहोस् ।';
export const PROVINCES = Object.freeze([
  'कोशी प्रदेश', 'मधेश प्रदेश', 'बागमती प्रदेश', 'गण्डकी प्रदेश', 'लुम्बिनी प्रदेश', 'कर्णाली प्रदेश', 'सुदूरपश्चिम प्रदेश',
]);
export const DEFAULT_PROVINCE = 'बागमती प्रदेश';

// The letterhead when no office settings are stored: the shared one.
export const FALLBACK_OFFICE = LETTERHEAD_FALLBACK;

const RECORDS_PLAIN = 'माग दावी भएका जग्गाहरूको मोठ कायम रहेको र रोक्का नरहेको भनी सम्बन्धित फाँटबाट भिडी आएको ।';
const AS_BEFORE = 'यथावत';

// ---- the record -------------------------------------------------------------

const text = (value) =>
  typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
const texts = (value) => (Array.isArray(value) ? value.map(text).filter((t) => t !== '') : []);
const entries = (value) => (Array.isArray(value) ? value.filter(isRecord) : []);
const objectOf = (value, each = (v) => v) => (isRecord(value)
  ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, each(v)]).filter(([, v]) => v !== undefined))
  : {});

export const emptyState = () => ({
  apps: [],
  mrtks: [],
  lands: [],
  mohis: [],
  haq_groups: [],
  manualMoth: false,
  areas: {},
  hr_recs: [],
  purchasePrices: {},
  houseEntries: [],
});

// A stored record may come from an older page or a hand edit: entries that
// are not objects are dropped and fields take text, so drawing never fails.
// Fields the page does not know are kept, so writing back loses nothing.
export function normaliseState(state) {
  const s = isRecord(state) ? state : {};
  return {
    ...s,
    apps: entries(s.apps).map((a) => ({
      ...a, name: text(a.name), type: a.type === 'wife' ? 'wife' : 'son', f: text(a.f), gf: text(a.gf), renounce: a.renounce === true,
    })),
    mrtks: entries(s.mrtks).map((m) => ({ ...m, name: text(m.name), rel: text(m.rel), dt: text(m.dt) })),
    lands: entries(s.lands).map((g) => ({ ...g, vdc: text(g.vdc), ward: text(g.ward), ks: texts(g.ks) })),
    mohis: entries(s.mohis).map((m) => ({ ...m, name: text(m.name), kittas: texts(m.kittas) })),
    haq_groups: entries(s.haq_groups).map((h) => ({ ...h, reg: text(h.reg), dt: text(h.dt), names: texts(h.names) })),
    manualMoth: s.manualMoth === true,
    areas: objectOf(s.areas, (v) => (isRecord(v) ? { ...v } : undefined)),
    hr_recs: entries(s.hr_recs).map((r) => ({ ...r, loc: text(r.loc), ward: text(r.ward), sc: text(r.sc), sd: text(r.sd) })),
    purchasePrices: objectOf(s.purchasePrices, (v) => text(v)),
    houseEntries: entries(s.houseEntries).map((h) => ({
      ...h, ks: Array.isArray(h.ks) ? texts(h.ks) : texts([h.ks]), price: text(h.price), count: text(h.count) || '1',
    })),
  };
}

// ---- list edits -------------------------------------------------------------

export function addApplicant(apps, { name = '', type = 'son', f = '', gf = '' } = {}) {
  const trimmed = text(name).trim();
  if (!trimmed) return apps;
  return [...apps, { name: trimmed, type: type === 'wife' ? 'wife' : 'son', f: text(f).trim(), gf: text(gf).trim(), renounce: false }];
}

export function addDeceased(mrtks, { name = '', rel = '', dt = '' } = {}) {
  const trimmed = text(name).trim();
  if (!trimmed) return mrtks;
  return [...mrtks, { name: trimmed, rel: text(rel).trim(), dt: text(dt).trim() }];
}

// ticked: indexes of the applicants who give up their right.
export function addRenunciation(apps, groups, { ticked = [], extraNames = '', reg = '', dt = '' } = {}) {
  const chosen = new Set(ticked.filter((i) => apps[i] && !apps[i].renounce));
  const typed = text(extraNames).split(',').map((n) => n.trim()).filter(Boolean);
  const names = [...apps.filter((_, i) => chosen.has(i)).map((a) => a.name), ...typed];
  const number = text(reg).trim();
  const date = text(dt).trim();
  if (!names.length || !number || !date) return { error: HAQ_REQUIRED, apps, groups };
  return {
    apps: apps.map((a, i) => (chosen.has(i) ? { ...a, renounce: true } : a)),
    groups: [...groups, { reg: number, dt: date, names }],
  };
}

export function removeRenunciation(apps, groups, index) {
  const names = new Set(groups[index]?.names ?? []);
  return {
    apps: apps.map((a) => (names.has(a.name) ? { ...a, renounce: false } : a)),
    groups: groups.filter((_, i) => i !== index),
  };
}

export const clearRenunciations = (apps) => apps.map((a) => ({ ...a, renounce: false }));

export function addTenant(mohis, { name = '', kittas = [] } = {}) {
  const numbers = texts(kittas);
  if (!numbers.length) return { error: TENANT_REQUIRED, mohis };
  return { mohis: [...mohis, { name: text(name).trim(), kittas: numbers }] };
}

// ---- pieces of the wording --------------------------------------------------

const blank = (value) => (text(value).trim() === '' ? BLANK_MARK : text(value));
const trimmedOrEmpty = (value) => text(value).trim();

export const claimText = (apps) =>
  (apps.length <= 1 ? 'हकदार म मात्र भएकोले मेरो' : 'हकदारहरू हामी मात्र भएकोले हाम्रो');
export const nijText = (mrtks) => (mrtks.length <= 1 ? 'निज' : 'निजहरू');
export const applicantsByText = (apps) => (apps.length > 1 ? 'निवेदकहरूले' : 'निवेदकले');

// Persons are joined by " र " however many there are, not by the list join.
export function deathsText(mrtks) {
  if (!mrtks.length) return runsOf(BLANK_MARK);
  return joinRuns(mrtks.map((m) => [bold(`${m.rel} ${m.name}`.trim()), 'को मिति ', bold(blank(m.dt))]), ' र ');
}

export function parcelsText(groups) {
  const pieces = groups
    .filter((g) => g.ks.length)
    .map((g) => ['साविक ', bold(g.vdc), ' वडा नं. ', bold(g.ward), ' को कि.नं. ', joinNepali(g.ks.map((n) => bold(n)))]);
  return pieces.length ? joinNepali(pieces) : runsOf(BLANK_MARK);
}

// filterKeys: parcel keys ticked in the filter list (null while it is off).
export function mutatedParcelsText(groups, filterKeys = null) {
  if (!filterKeys) return parcelsText(groups);
  const ticked = new Set(filterKeys);
  const kept = parcelList(groups).filter((p) => ticked.has(p.key));
  return kept.length ? parcelsText(groupParcels(kept)) : [];
}

export function heirsText(apps) {
  const names = apps.filter((a) => !a.renounce).map((a) => a.name);
  return runsOf(names.length ? bold(nepaliJoin(names)) : BLANK_MARK);
}

// Entries with the same number and date are one consent, names once each.
export function consentGroups(groups) {
  const merged = [];
  for (const g of groups) {
    const reg = g.reg.trim();
    const dt = g.dt.trim();
    const same = merged.find((m) => m.reg === reg && m.dt === dt);
    if (!same) merged.push({ reg, dt, names: [...new Set(g.names)] });
    else for (const name of g.names) if (!same.names.includes(name)) same.names.push(name);
  }
  return merged;
}

export function consentsText(groups) {
  const pieces = consentGroups(groups).map((g) => bold(`${nepaliJoin(g.names)}ले द.नं. ${g.reg} मिति ${g.dt} को`));
  return pieces.length ? runsOf([', हकदारहरू मध्येका ', joinNepali(pieces), ' निवेदनबाट दिएको मञ्जुरी']) : [];
}

const numbersText = (numbers) => joinNepali(numbers.map((n) => bold(toNepali(n))));

export function tenantsText(mohis, mohiOn) {
  if (!mohiOn || !mohis.length) return [];
  return joinNepali(mohis.map((m) => (m.name.trim()
    ? ['कि.नं. ', numbersText(m.kittas), ' मा मोही ', bold(m.name.trim()), ' कायमै राखी']
    : ['कि.नं. ', numbersText(m.kittas), ' मा मोही यथावत कायम राखी'])));
}

// Plain text: it goes into the records textarea, which prints it as typed.
export function recordsText(mohis, mohiOn) {
  if (!mohiOn || !mohis.length) return RECORDS_PLAIN;
  const facts = nepaliJoin(mohis.map((m) =>
    `कि.नं. ${nepaliJoin(m.kittas.map((n) => toNepali(n)))} मा मोही ${m.name.trim() || AS_BEFORE} कायम रहेको`));
  return `माग दावी भएका जग्गाहरूको मोठ कायम रहेको, ${facts} र रोक्का नरहेको भनी सम्बन्धित फाँटबाट भिडी आएको ।`;
}

// The category of a number: that of the first valuation record whose key
// ends with "_" and the number.
function categoryOf(areas, number) {
  const key = Object.keys(areas).find((k) => k.endsWith(`_${number}`));
  const cat = key ? text(areas[key]?.cat).trim() : '';
  return cat || BLANK_MARK;
}

// numbers: the ticked parcel numbers of the classification list, in order.
export function classificationText({ on = false, source = '', numbers = [], areas = {} } = {}) {
  if (!on || !numbers.length) return [];
  const groups = [];
  for (const number of numbers) {
    const category = categoryOf(areas, number);
    const group = groups.find((g) => g.category === category);
    if (group) group.numbers.push(number);
    else groups.push({ category, numbers: [number] });
  }
  const pieces = groups.map((g) => ['कि.नं. ', numbersText(g.numbers), ' लाई ', bold(g.category), ' क्षेत्र']);
  return runsOf([`र ${source} श्रेस्ता पुर्जामा `, joinNepali(pieces), ' जनाउन']);
}

export const valuationShown = (inputs) => inputs.chk_rec_house === true && inputs.chk_show_table === true;

// houseRoad: the engine's detailed house-road text (runs).
export function recommendationsText(inputs, houseRoad = []) {
  const ward = [bold(`${blank(inputs.in_loc)} ${blank(inputs.in_lw)}`), ' नं. वडा कार्यालयको च.नं. ', bold(blank(inputs.in_sc)),
    ' मिति ', bold(blank(inputs.in_sd)), ' को सिफारिस'];
  const house = valuationShown(inputs) ? 'घरबाटो सिफारिस' : houseRoad;
  const parts = [];
  if (inputs.chk_rec_namsari === true) parts.push(ward);
  if (inputs.chk_rec_house === true) parts.push(house);
  return joinRuns(parts, ', ');
}

// ---- the parties table --------------------------------------------------------

const SON_HEAD = ['सि.नं.', 'निवेदकको नाम थर', 'बाबुको नाम', 'बाजेको नाम'];
const WIFE_HEAD = ['सि.नं.', 'निवेदकको नाम थर', 'पतिको नाम', 'ससुराको नाम'];
const DECEASED_HEAD = ['मृतकको नाम', 'नाता', 'मृत्यु मिति'];
const headRow = (labels) => row(labels, { header: true });
const blankRow = (count) => row(Array(count).fill(BLANK_MARK));
const PARTY_TABLE = { size: '13pt', padding: '1px', after: '10px', headerRows: 1 };

// Father's side first, then husband's side, serials running on. With no
// applicant or no deceased person a row of blank marks stands in, so the
// printed copy can be completed by hand. The deceased persons stand to the
// right of the applicants, 65 % and 35 % of the width.
export function partiesTable(apps, mrtks) {
  const sons = apps.filter((a) => a.type !== 'wife');
  const wives = apps.filter((a) => a.type === 'wife');
  let serial = 0;
  const rows = (list) => list.map((a) => row([toNepali(++serial), a.name, a.f, a.gf]));
  let left = [];
  if (sons.length) left.push(headRow(SON_HEAD), ...rows(sons));
  if (wives.length) left.push(headRow(WIFE_HEAD), ...rows(wives));
  if (!apps.length) left = [headRow(SON_HEAD), blankRow(4)];
  const right = [headRow(DECEASED_HEAD), ...(mrtks.length ? mrtks.map((m) => row([m.name, m.rel, m.dt])) : [blankRow(3)])];
  return sideBySide([
    table(left, { ...PARTY_TABLE, widths: [12, 36, 26, 26] }),
    table(right, { ...PARTY_TABLE, widths: [40, 25, 35] }),
  ], { widths: [65, 35] });
}

// ---- paragraphs ---------------------------------------------------------------

const INDENT = { indent: '50px', align: 'justify' };

export function applicationText({ district = '', state, inputs }) {
  const { apps, mrtks, lands } = state;
  return runsOf([blank(district), ' जिल्ला ', parcelsText(lands), ' मृतक जग्गाधनी ', bold(blank(inputs.in_landowner)), 'को नाममा दर्ता रही आएकोमा ',
    'निवेदकको ', deathsText(mrtks), ` मा मृत्यु भएकोले ${nijText(mrtks)}को शेषपछिको हक खाने नजिकको ${claimText(apps)} नाममा `,
    `नामसारी गरिपाउँ भनी ${applicantsByText(apps)} द.नं. `, bold(blank(inputs.in_rn)), ' मिति ', bold(blank(inputs.in_rd)), ' को माग निवेदन दिनुभएको ।']);
}

// Pieces joined by single blanks, the empty ones left out.
const joinSpaced = (pieces) => joinRuns(pieces, ' ');

// Work kept between regenerations: `doc.reuse(key, deps, make)` hands back
// what `make` gave for the same deps (the page skeleton's keeper); without
// one everything is made afresh.
const makeNow = (key, deps, make) => make();
const keeperOf = (doc) => (typeof doc.reuse === 'function' ? doc.reuse : makeNow);
const listKey = (values) => (Array.isArray(values) ? values.join('\n') : values ?? null);

// The part of the decision after {records} and {valuation}. The pieces that
// grow with the case (heirs, parcels, tenants, classification) are kept while
// what they rest on is unchanged, so typing in a short field of the decision
// does not write out a hundred parcels again.
export function decisionRestText(doc) {
  const { state, inputs, fees = [], houseRoad = [] } = doc;
  const keep = keeperOf(doc);
  const vargNumbers = doc.vargNumbers ?? [];
  const filterKeys = doc.filterKeys ?? null;
  const extra = trimmedOrEmpty(inputs.in_extra);
  const extraDecision = trimmedOrEmpty(inputs.in_extra_decision);
  const recommendations = recommendationsText(inputs, houseRoad);
  const filterOn = inputs.chk_filter_kitta === true;
  const mutated = keep('namsari:mutated', [state.apps, state.lands, filterOn, filterOn ? listKey(filterKeys) : null, inputs.chk_hissa],
    () => runsOf([heirsText(state.apps), 'को नाममा ', filterOn ? mutatedParcelsText(state.lands, filterKeys ?? []) : parcelsText(state.lands),
      inputs.chk_hissa === true ? ' को हकहिस्सा मात्र' : '']));
  const tenants = keep('namsari:tenants', [state.mohis, inputs.chk_mohi], () => tenantsText(state.mohis, inputs.chk_mohi === true));
  const classification = keep('namsari:classification',
    [inputs.chk_vargikaran, inputs.varg_source, listKey(vargNumbers), state.areas],
    () => classificationText({ on: inputs.chk_vargikaran === true, source: text(inputs.varg_source), numbers: vargNumbers, areas: state.areas }));
  return joinSpaced([
    'माग दावी अनुसारका जग्गा निवेदकको नाममा नामसारी गरिदिनका लागि अनुरोध गर्दै',
    // The consents clause opens with its own comma, so it follows the word
    // before it without a blank ("सनाखत, हकदारहरू मध्येका …").
    runsOf([recommendations, ', मृतक र निवेदकहरू बीचको नाता प्रमाणपत्र, मृत्युदर्ता, निवेदकको नागरिकता र सनाखत',
      keep('namsari:consents', [state.haq_groups], () => consentsText(state.haq_groups))]),
    extra ? `साथै ${extra}` : '',
    'लगायतका प्रमाणहरूको आधारमा',
    fees,
    'असुली भई मुलुकी देवानी संहिता ऐन, २०७४ को दफा २३९(१) बमोजिमको हकदार',
    mutated,
    inputs.chk_guthi === true ? bold('गुठी यथावत कायम राखी') : '',
    tenants,
    'मालपोत ऐन,२०३४ को दफा ८(१) बमोजिम नामसारी हुन',
    classification,
    extraDecision ? `साथै ${extraDecision}` : '',
    'आवश्यक निर्णयार्थ पेश ।',
  ]);
}

// What the decision rests on besides its own pieces.
const decisionDeps = (doc) => {
  const { state, inputs } = doc;
  return [
    // The fee text is made afresh each time: compared by what it says.
    state.haq_groups, state.apps, state.lands, state.mohis, state.areas, JSON.stringify(doc.fees ?? []), doc.houseRoad,
    listKey(doc.vargNumbers ?? []), listKey(doc.filterKeys ?? null),
    ...['in_moth_status', 'in_extra', 'in_extra_decision', 'in_loc', 'in_lw', 'in_sc', 'in_sd', 'varg_source',
      'chk_rec_namsari', 'chk_rec_house', 'chk_show_table', 'chk_filter_kitta', 'chk_hissa', 'chk_guthi', 'chk_mohi',
      'chk_vargikaran'].map((id) => inputs[id]),
  ];
};

// {records}, then either the rest in the same paragraph or, with the
// valuation blocks, those blocks and the rest under them without indentation.
// Blocks not rebuilt are the same objects, so the sheet leaves them alone.
export function decisionBlocks(doc) {
  const keep = keeperOf(doc);
  const records = text(doc.inputs.in_moth_status);
  const valuation = valuationShown(doc.inputs) && Array.isArray(doc.valuation) ? doc.valuation : [];
  const deps = decisionDeps(doc);
  if (!valuation.length) {
    return [keep('model:decision', deps, () => paragraph(joinSpaced([records, decisionRestText(doc)]), INDENT))];
  }
  return [
    keep('model:records', [records], () => paragraph(records, INDENT)),
    ...valuation,
    keep('model:decision-rest', deps, () => paragraph(decisionRestText(doc), { align: 'justify' })),
  ];
}

// ---- the document -------------------------------------------------------------

// Print: A4, 1.5 cm above and below on every page but the first, which starts
// at the paper's top, 2.54 cm at the left for binding. The Word file keeps the same.
export const PAGE = Object.freeze({ paper: 'A4', margins: { top: 1.5, right: 1.27, bottom: 1.5, left: 2.54 }, firstTop: 0.5, fontSize: '14pt' });

/**
 * doc: { letterheadBlock (the office letterhead as a model block), district, state, inputs,
 *        vargNumbers, filterKeys, fees (runs), valuation (blocks), houseRoad (runs), reuse? }
 * The memo as a document model; blocks whose inputs did not change are the
 * same objects as the last time (through doc.reuse).
 */
export function memoModel(doc) {
  const { inputs, state } = doc;
  const keep = keeperOf(doc);
  return documentModel({
    page: PAGE,
    blocks: [
      doc.letterheadBlock ?? letterhead({}),
      HEADING,
      keep('model:numbers', [inputs.in_mn, inputs.in_dt], () => numberLine(['मि.नं.: ', blank(inputs.in_mn)], ['मिति: ', blank(inputs.in_dt)], { size: '13pt', before: '0', after: '6px' })),
      keep('model:parties', [state.apps, state.mrtks], () => partiesTable(state.apps, state.mrtks)),
      SALUTATION,
      keep('model:application', [doc.district, state.apps, state.mrtks, state.lands, inputs.in_landowner, inputs.in_rn, inputs.in_rd],
        () => paragraph(applicationText(doc), INDENT)),
      ...decisionBlocks(doc),
    ],
  });
}

const HEADING = heading('टिप्पणी र आदेश', { after: '6px' });
const SALUTATION = paragraph('श्रीमान्,', { indent: '10px' });

export const memoHtml = (doc) => renderSheetBlocks(memoModel(doc)).join('');

export const memoFileName = (apps) => wordFileName('नामसारी_टिप्पणी_', apps[0]?.name, 'विवरण');
