// The correction memo (संशोधन टिप्पणी): its wording as pure functions of the
// page record, the owner sync and the list edits of its sub-forms
// (applicants, parcels with their areas, corrections).
//
// The record is the page's stored one ({ state, inputs, sync }): `state`
// holds `apps`, `lands` (groups with `ks` and `areas`) and `corrections`;
// `inputs` the snapshot of fields by id (text, or true/false for ticks).
// The document is a model (lib/document/model.js): user text stays text and
// is escaped as the sheet and the Word file are drawn.
//
//   emptyState(), normaliseState(state)
//   mergeOwnerValue(field, value)           the sync rule for one owner field
//   addApplicant(apps, staging, owner|null) → { apps, owner } (owner: the synced owner fields, or null)
//   addLandParcel(lands, staging) / setParcelArea(lands, vdc, ward, kitta, area)
//   parcelCount(lands), landWord(count), topicsText(corrections)
//   defaultRecordSentence(count), recordSentence(current, count)
//   topicPrefill(topic, app)                → { oldField, newV } for the owner sub-form, or null
//   ownerCorrection(form), citizenshipCorrections(boxes), landCorrections(ticked)
//   applicantLabel, groupLabel, memoModel(doc) the document; memoBlocks(doc), memoHtml(doc) its sheet
//   correctionTableHtml(view), memoFileName(apps, staging)

import { BLANK_MARK, nepaliJoin, toNepali } from '../../lib/core/nepali.js';
import { addParcel } from '../../lib/entries/parcel-groups.js';
import { isMemoRecord, memoRecord, readMemoRecord } from '../../lib/records/page-records.js';
import {
  bold, cell, documentModel, heading, joinRuns, letterhead, numberLine, paragraph, row, table,
} from '../../lib/document/model.js';
import { renderSheetBlocks } from '../../lib/document/render.js';
import { wordFileName } from '../../lib/document/word.js';
import { MALPOT_OFFICE_FALLBACK, officeSettings } from '../../lib/records/settings.js';
import { isRecord, recordsOf, textOf, textsOf } from '../../lib/records/records.js';

export const RECORD_KEY = 'land_doc_persistence_v2';
export const RESET_QUESTION = 'सबै विवरण मेटाउने?';
export const OWNER_TOPICS = Object.freeze(['नामथर', 'बाबुको नाम', 'बाजेको नाम', 'पतिको नाम', 'ससुराको नाम', 'स्थायी ठेगाना']);
export const CITIZENSHIP_PAIRS = Object.freeze([
  { field: 'no', topic: 'नागरिकता नं.', old: 'c_cit_no_old', new: 'c_cit_no_new' },
  { field: 'dt', topic: 'नागरिकताको जारी मिति', old: 'c_cit_dt_old', new: 'c_cit_dt_new' },
  { field: 'dist', topic: 'नागरिकताको जारी जिल्ला', old: 'c_cit_dist_old', new: 'c_cit_dist_new' },
]);
export const LAND_TOPIC = 'जग्गा विवरण';

export const FALLBACK_OFFICE = MALPOT_OFFICE_FALLBACK;

// ---- the record -------------------------------------------------------------

const parcelSide = (value) => {
  const v = isRecord(value) ? value : {};
  return { vdc: textOf(v.vdc), ward: textOf(v.ward), kitta: textOf(v.kitta), area: textOf(v.area) };
};

export const emptyState = () => ({ apps: [], lands: [], corrections: [] });

// A stored record may come from an older page or a hand edit: entries that
// are not objects are dropped and fields take text, so drawing never fails.
export function normaliseState(state) {
  const s = isRecord(state) ? state : {};
  return {
    ...s,
    apps: recordsOf(s.apps).map((a) => ({
      ...a, name: textOf(a.name), f: textOf(a.f), gf: textOf(a.gf), addr: textOf(a.addr), type: a.type === 'wife' ? 'wife' : 'son',
    })),
    lands: recordsOf(s.lands).map((g) => ({
      ...g, vdc: textOf(g.vdc), ward: textOf(g.ward), ks: textsOf(g.ks),
      areas: isRecord(g.areas) ? Object.fromEntries(Object.entries(g.areas).map(([k, v]) => [k, textOf(v)])) : {},
    })),
    corrections: recordsOf(s.corrections).map((c) => (c.type === 'land'
      ? { ...c, topic: textOf(c.topic) || LAND_TOPIC, old: parcelSide(c.old), new: parcelSide(c.new) }
      : { ...c, type: c.type === 'cit' ? 'cit' : 'owner', topic: textOf(c.topic), oldV: textOf(c.oldV), newV: textOf(c.newV) })),
  };
}

// ---- the stored record ---------------------------------------------------------

// The memo shape ({ state, inputs }) with the owner-sync tick beside it; on
// the page the tick is part of the state as `sync` (ticked unless stored unticked).
export const correctionCodec = {
  isValid: isMemoRecord,
  read: (stored, defaults) => {
    const { state, inputs } = readMemoRecord(stored, defaults);
    return { state: { ...state, sync: stored?.sync !== false }, inputs };
  },
  write: ({ sync, ...state }, inputs) => ({ ...memoRecord(state, inputs), sync: sync !== false }),
};

// ---- applicants and the owner sync ------------------------------------------

// An empty field (or one still holding the blank mark) takes the value; a
// field that already lists it (comma-separated) stays; else ", value" is added.
export function mergeOwnerValue(field, value) {
  const current = textOf(field);
  const added = textOf(value).trim();
  if (!added) return current;
  if (current.trim() === '' || current.trim() === BLANK_MARK) return added;
  if (current.split(',').map((part) => part.trim()).includes(added)) return current;
  return `${current}, ${added}`;
}

const OWNER_FIELDS = [['in_landowner', 'name'], ['in_l_f', 'f'], ['in_l_gf', 'gf'], ['in_l_addr', 'addr']];

// owner: the owner fields { in_landowner, in_l_f, in_l_gf, in_l_addr } when
// the sync box is ticked, else null (the owner is left alone).
export function addApplicant(apps, { name = '', type = 'son', f = '', gf = '', addr = '' } = {}, owner = null) {
  const trimmed = textOf(name).trim();
  if (!trimmed) return { apps, owner: null };
  const app = { name: trimmed, f: textOf(f).trim(), gf: textOf(gf).trim(), addr: textOf(addr).trim(), type: type === 'wife' ? 'wife' : 'son' };
  const next = [...apps, app];
  if (!owner) return { apps: next, owner: null };
  const synced = Object.fromEntries(OWNER_FIELDS.map(([id, key]) => [id, mergeOwnerValue(owner[id], app[key])]));
  return { apps: next, owner: { ...synced, l_owner_type: app.type } };
}

export const applicantLabel = (app) => app.name;
export const groupLabel = (group) => `${group.vdc}-${group.ward}: ${group.ks.join(',')}`;

// ---- parcels ------------------------------------------------------------------

export function addLandParcel(lands, staging) {
  return addParcel(lands, staging, { field: 'ks', unique: true, extraFields: { areas: {} } });
}

export function setParcelArea(lands, index, kitta, area) {
  return lands.map((g, i) => (i === index ? { ...g, areas: { ...g.areas, [kitta]: textOf(area) } } : g));
}

export const parcelCount = (lands) => lands.reduce((n, g) => n + g.ks.length, 0);
const plural = (count, many, one) => (count > 1 ? many : one);
export const landWord = (count) => plural(count, 'जग्गाहरूको', 'जग्गाको');

export const defaultRecordSentence = (count) =>
  `उल्लिखित कित्ता ${landWord(count)} मोठ कायम रहेको र रोक्का नरहेको भनी सम्बन्धित फाँटबाट भिडी आएको ।`;

// The generated sentence follows the number of parcels; a sentence the user
// wrote stays as typed.
export function recordSentence(current, count) {
  const typed = textOf(current);
  const generated = [defaultRecordSentence(1), defaultRecordSentence(2)];
  return typed.trim() === '' || generated.includes(typed) ? defaultRecordSentence(count) : typed;
}

export function topicsText(corrections) {
  const topics = [...new Set(corrections.map((c) => c.topic).filter((t) => t.trim() !== ''))];
  return topics.length ? nepaliJoin(topics) : 'विवरण';
}

// ---- the correction sub-forms -------------------------------------------------

// The owner field and the applicant's value a chosen topic starts from.
export function topicPrefill(topic, app) {
  if (!app) return null;
  const t = textOf(topic);
  if (t === 'नामथर') return { oldField: 'in_landowner', newV: app.name };
  if (t.includes('बाबु') || t.includes('पति')) return { oldField: 'in_l_f', newV: app.f };
  if (t.includes('बाजे') || t.includes('ससुरा')) return { oldField: 'in_l_gf', newV: app.gf };
  if (t === 'स्थायी ठेगाना') return { oldField: 'in_l_addr', newV: app.addr };
  return null;
}

export function ownerCorrection({ topic = '', oldV = '', newV = '' } = {}) {
  const t = textOf(topic).trim();
  return t ? [{ type: 'owner', topic: t, oldV: textOf(oldV), newV: textOf(newV) }] : [];
}

// boxes: the six citizenship boxes by id.
export function citizenshipCorrections(boxes = {}) {
  return CITIZENSHIP_PAIRS
    .filter((pair) => textOf(boxes[pair.old]).trim() !== '' && textOf(boxes[pair.old]) !== textOf(boxes[pair.new]))
    .map((pair) => ({ type: 'cit', topic: pair.topic, field: pair.field, oldV: textOf(boxes[pair.old]), newV: textOf(boxes[pair.new]) }));
}

// ticked: [{ old: {vdc, ward, kitta, area}, new: {…} }] for each ticked parcel.
export const landCorrections = (ticked = []) =>
  ticked.map((t) => ({ type: 'land', topic: LAND_TOPIC, old: parcelSide(t.old), new: parcelSide(t.new) }));

// ---- the document -------------------------------------------------------------

const blank = (value) => (textOf(value).trim() === '' ? BLANK_MARK : textOf(value));
const filled = (value) => textOf(value).trim() !== '';
const SAME = 'ऐ.';

// 20 % side cells, every line bold, no rule beneath.
export const LETTERHEAD_OPTIONS = Object.freeze({
  sideWidth: '20%', rule: '',
  sizes: { gov: '9pt', ministry: '10pt', dept: '12pt', office: '14pt', addr: '11pt' },
});

// The margins belong to every printed page (and the Word file's pages), not
// only to the sheet's first.
export const PAGE = Object.freeze({ paper: 'A4', margins: { top: 1.5, right: 1.27, bottom: 1.5, left: 3.05 }, fontSize: '14pt' });

export const letterheadBlock = (storedSettings, emblemSrc = '') =>
  letterhead(officeSettings(storedSettings, FALLBACK_OFFICE), { ...LETTERHEAD_OPTIONS, emblemSrc });

const PARAGRAPH = { indent: '50px', after: '8px', align: 'justify' };

export const numberLineBlock = (inputs) =>
  numberLine(['मि.नं.: ', blank(inputs.in_mn)], ['मिति: ', blank(inputs.in_dt)], { before: '10px', after: '0' });

export function applicantTable(apps) {
  if (!apps.length) return null;
  const sons = apps.filter((a) => a.type !== 'wife');
  const wives = apps.filter((a) => a.type === 'wife');
  const head = (f, gf) => row(['सि.नं.', 'निवेदकको नाम थर', f, gf], { header: true });
  const rows = (list, from) => list.map((a, i) => row([cell(toNepali(from + i + 1), { align: 'center' }), a.name, a.f, a.gf]));
  return table([
    ...(sons.length ? [head('बाबुको नाम', 'बाजेको नाम'), ...rows(sons, 0)] : []),
    ...(wives.length ? [head('पतिको नाम', 'ससुराको नाम'), ...rows(wives, sons.length)] : []),
  ], { widths: [10, 30, 30, 30], headerRows: 1, align: 'left', padding: '4px 8px', before: '10px', after: '10px' });
}

const numberWithArea = (group, kitta) => {
  const area = textOf(group.areas[kitta]).trim();
  return [bold(kitta), area ? ` (${area})` : ''];
};

export function landDetails(lands) {
  const pieces = lands.filter((g) => g.ks.length).map((g) =>
    ['साविक ', bold(`${g.vdc} ${g.ward}`), ' को कि.नं. ',
      bold(nepaliJoin(g.ks.map((k) => `${k}${filled(g.areas[k]) ? ` (${g.areas[k].trim()})` : ''}`)))]);
  return pieces.length ? joinRuns(pieces, ' र ') : BLANK_MARK;
}

export function applicationParagraph({ district, state, inputs }) {
  const count = parcelCount(state.lands);
  return paragraph([district, ' जिल्ला ', landDetails(state.lands), ' ',
    bold(blank(inputs.in_landowner)), `को नाममा दर्ता रहेकोमा सो ${landWord(count)} दर्ता श्रेस्ता र पुर्जामा `,
    `${topicsText(state.corrections)} संशोधन गरिपाउँ भनी ${state.apps.length > 1 ? 'निवेदकहरू' : 'निवेदक'}को `,
    'द.नं. ', bold(blank(inputs.in_rn)), ' मिति ', bold(blank(inputs.in_rd)), ' को निवेदन ।'], PARAGRAPH);
}

export const recordParagraph = ({ state, inputs }) => paragraph(
  `${recordSentence(inputs.in_moth, parcelCount(state.lands))} जग्गाधनी दर्ता श्रेस्तामा रहेको र संशोधन भई कायम हुनुपर्ने विवरणहरू देहाय बमोजिम रहेको ।`,
  PARAGRAPH,
);

// A new value in bold where it differs from the old one.
const changed = (oldV, newV) => (textOf(oldV) === textOf(newV) ? textOf(newV) : bold(newV));

function ownerRows(inputs, corrections) {
  const wife = inputs.l_owner_type === 'wife';
  const rows = [
    ['नामथर', inputs.in_landowner],
    [wife ? 'पतिको नाम' : 'बाबुको नाम', inputs.in_l_f],
    [wife ? 'ससुराको नाम' : 'बाजेको नाम', inputs.in_l_gf],
    ['स्थायी ठेगाना', inputs.in_l_addr],
  ];
  return rows.map(([label, value]) => {
    const correction = corrections.find((c) => c.type === 'owner' && c.topic === label);
    return [`${label}: ${blank(value)}`, correction ? bold(correction.newV) : SAME];
  });
}

function citizenshipRow(inputs) {
  if (!filled(inputs.c_cit_no_old)) return [];
  const v = (id) => textOf(inputs[id]);
  // An empty part prints the blank mark, to be filled in by hand, as every
  // other empty value of the memo does.
  const b = (id) => blank(v(id));
  const left = `ना.प्र.नं./जारी मितिः ${b('c_cit_no_old')} (${b('c_cit_dist_old')}) / ${b('c_cit_dt_old')}`;
  const same = CITIZENSHIP_PAIRS.every((pair) => v(pair.old) === v(pair.new));
  const right = same ? SAME
    : ['ना.प्र.नं./जारी मितिः ', changed(b('c_cit_no_old'), b('c_cit_no_new')), ' (', changed(b('c_cit_dist_old'), b('c_cit_dist_new')),
      ') / ', changed(b('c_cit_dt_old'), b('c_cit_dt_new'))];
  return [[left, right]];
}

const sameText = (a, b) => textOf(a).trim() === textOf(b).trim();

function parcelRows(lands, corrections) {
  const landFixes = corrections.filter((c) => c.type === 'land');
  return lands.filter((g) => g.ks.length).flatMap((g) => {
    const fixes = landFixes.filter((c) => sameText(c.old.vdc, g.vdc) && sameText(c.old.ward, g.ward));
    const place = bold(`${g.vdc}-${g.ward}`);
    if (!fixes.length) return [[['साविक ', place, ' कि.नं. ', joinRuns(g.ks.map((k) => numberWithArea(g, k)), ', ')], SAME]];
    return g.ks.map((k) => {
      const fix = fixes.find((c) => sameText(c.old.kitta, k));
      let right = SAME;
      if (fix) {
        const o = fix.old;
        const n = fix.new;
        right = [changed(o.vdc, n.vdc), '-', changed(o.ward, n.ward), ' कि.नं. ', changed(o.kitta, n.kitta),
          filled(n.area) ? [' (', changed(o.area, n.area), ')'] : ''];
      }
      return [['साविक ', place, ' कि.नं. ', numberWithArea(g, k)], right];
    });
  });
}

export function correctionTable({ state, inputs }) {
  const head = (text) => cell(text, { align: 'center', background: '#f0f0f0' });
  const rows = [...ownerRows(inputs, state.corrections), ...citizenshipRow(inputs), ...parcelRows(state.lands, state.corrections)];
  return table([
    row([head('जग्गाधनी श्रेस्ताको विवरण'), head('संशोधन भई कायम हुनुपर्ने विवरण')], { header: true }),
    ...rows.map(([left, right]) => row([left, right])),
  ], { widths: [50, 50], headerRows: 1, align: 'left', size: '12pt', padding: '4px 8px', before: '10px', after: '10px' });
}

export const correctionTableHtml = (view) => renderSheetBlocks(documentModel({ blocks: [correctionTable(view)] }))[0];

export function decisionParagraph({ state, inputs }) {
  const extra = filled(inputs.in_extra) ? `साथै ${textOf(inputs.in_extra)}को` : '';
  const fee = inputs.in_rev_chk !== false
    ? ['प्रदेश आर्थिक ऐन बमोजिम संशोधन दस्तुर रु. ', bold(`${blank(inputs.in_rev_amt)}/-`), ' असुल गरि']
    : '';
  const further = filled(inputs.in_extra_decision) ? ` र ${textOf(inputs.in_extra_decision)}` : '';
  return paragraph(['माग भए बमोजिम संशोधन गरिदिनका लागि ',
    bold(blank(inputs.in_loc)), ' ', bold(blank(inputs.in_lw)), ` नं. वडा कार्यालयको च.नं. ${blank(inputs.in_sc)} `,
    `मिति ${blank(inputs.in_sd)} को सिफारिस, नागरिकता प्रमाणपत्र र सनाखतको ${extra} आधारमा `, fee, ' माग भएबमोजिम ',
    bold(topicsText(state.corrections)), ` संशोधन हुन ${further} आवश्यक निर्णयार्थ पेश ।`], PARAGRAPH);
}

const HINT = paragraph('विवरणहरू थप गरेपछि यहाँ प्रिभ्यु देखिनेछ।', { align: 'center', colour: 'grey', before: '40px' });

/**
 * doc: { letterheadBlock (else drawn from office), office (the office settings, fallback applied), emblem, state, inputs }.
 * The document as a model; with no applicant and no parcel only the hint.
 */
export function memoModel(doc) {
  const state = normaliseState(doc.state);
  const inputs = isRecord(doc.inputs) ? doc.inputs : {};
  if (!state.apps.length && !parcelCount(state.lands)) return documentModel({ page: PAGE, blocks: [HINT] });
  const district = officeSettings(doc.office, FALLBACK_OFFICE).def_dist;
  const view = { district, state, inputs };
  return documentModel({
    page: PAGE,
    blocks: [
      doc.letterheadBlock ?? letterheadBlock(doc.office, doc.emblem),
      heading('टिप्पणी र आदेश'),
      numberLineBlock(inputs),
      applicantTable(state.apps),
      paragraph('श्रीमान्,', { after: '8px' }),
      applicationParagraph(view),
      recordParagraph(view),
      correctionTable(view),
      decisionParagraph(view),
    ],
  });
}

export const memoBlocks = (doc) => renderSheetBlocks(memoModel(doc));
export const memoHtml = (doc) => memoBlocks(doc).join('');

// The first applicant names the file; before any is added, the name typed in
// the staging box does.
export function memoFileName(apps, stagingName = '') {
  return wordFileName('संशोधन_टिप्पणी_', apps[0]?.name || stagingName, 'Doc');
}
