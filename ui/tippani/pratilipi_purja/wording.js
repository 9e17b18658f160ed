// The duplicate certificate memo (प्रतिलिपि पुर्जा टिप्पणी): its wording as pure
// functions of the page record, and the list edits of its sub-forms
// (applicants, parcels, holds, the parcels to issue).
//
// The record is the page's stored one ({ state, inputs }): `state` holds the
// four lists, `inputs` the snapshot of fields by id (text, or true/false for
// ticks). Every printed value goes through `printed()`: Latin digits become
// Devanagari and a "." between two digits (a date typed with points) becomes
// "।", so "न.पा." stays as written; a blank value prints the blank mark.
// The document is a model (lib/document/model.js): user text stays text and
// is escaped as the sheet and the Word file are drawn.
//
//   emptyState(), normaliseState(state)       the lists, made safe to draw
//   addApplicant(apps, staging)               → { apps, owner } (owner: all names)
//   applicantLabel(app), parcelGroupLabel(g), holdLabel(h, lands)   the panel's list rows
//   addLandParcel(state, staging)             → state with the number in its group and the parcel in issueKittas
//   removeLandGroup(state, index)             → state without the group
//   addHold(holds, staging, ticked)           → holds with the new entry (or unchanged)
//   landParcels(lands)                        → the parcels (VDC, ward, number) for the choosers;
//                                               issueKittas and the holds' ks name them by their
//                                               keys (lib/entries/parcel-keys.js)
//   parcelNameIn(lands)                       → key → the number as the panel and memo show it
//   feeForReason(reason, fee)                 → the fee after the user chose a reason
//   printed(value)                            → the conversion used for printing
//   letterheadBlock, numberLineBlock, applicantTable,
//   applicationParagraph, registerParagraph, decisionParagraph
//   memoModel(doc)                            the whole document as a model
//   memoBlocks(doc) / memoHtml(doc)           the sheet drawn from it
//   wordFileName(doc)                         the Word file's name, from the first applicant

import { BLANK_MARK, nepaliJoin, toNepali } from '../../lib/core/nepali.js';
import { addParcel, removeGroup } from '../../lib/entries/parcel-groups.js';
import { parcelKey, parcelName, parcelsOf, readParcelRefs } from '../../lib/entries/parcel-keys.js';
import {
  bold, documentModel, heading, joinNepali, joinRuns, letterhead, numberLine, paragraph, row, table,
} from '../../lib/document/model.js';
import { renderSheetBlocks } from '../../lib/document/render.js';
import { wordFileName as fileNameFor } from '../../lib/document/word.js';
import { MALPOT_OFFICE_FALLBACK, officeSettings } from '../../lib/records/settings.js';
import { isRecord, recordsOf, textOf, textsOf } from '../../lib/records/records.js';

export const RECORD_KEY = 'copy_tp_v2';
export const RESET_QUESTION = 'डाटा मेटाउने?';
export const DEFAULT_FEE = '500';
export const REASON_LOST = 'हराएको';
export const REASON_WORN = 'पुरानो/झुत्रो भएको';
export const REASON_OTHER = 'अन्य';
export const REASONS = Object.freeze([REASON_LOST, REASON_WORN, REASON_OTHER]);

export const FALLBACK_OFFICE = MALPOT_OFFICE_FALLBACK;


// ---- the record -------------------------------------------------------------


export const emptyState = () => ({ apps: [], lands: [], rokkaEntries: [], issueKittas: [] });

// A stored record may come from an older page or a hand edit: entries that
// are not objects are dropped and fields take text, so drawing never fails.
// Fields the page does not know are kept, so writing back loses nothing.
// A parcel list stored by bare numbers (as it once was) reads as every
// parcel with each number.
export function normaliseState(state) {
  const s = isRecord(state) ? state : {};
  const lands = recordsOf(s.lands).map((g) => ({ ...g, vdc: textOf(g.vdc), ward: textOf(g.ward), ks: textsOf(g.ks) }));
  const parcels = landParcels(lands);
  return {
    ...s,
    apps: recordsOf(s.apps).map((a) => ({ ...a, name: textOf(a.name), type: a.type === 'wife' ? 'wife' : 'son', f: textOf(a.f), gf: textOf(a.gf) })),
    lands,
    rokkaEntries: recordsOf(s.rokkaEntries).map((r) => ({
      ...r, office: textOf(r.office), cn: textOf(r.cn), dt: textOf(r.dt), ks: readParcelRefs(textsOf(r.ks), parcels),
    })),
    issueKittas: readParcelRefs(textsOf(s.issueKittas), parcels),
  };
}

// Parcel 5 of one VDC and ward is not parcel 5 of another.
export const landParcels = (lands) =>
  parcelsOf((lands ?? []).flatMap((g) => (g.ks ?? []).map((number) => ({ vdc: g.vdc, ward: g.ward, number }))));

export const parcelNameIn = (lands) => {
  const parcels = landParcels(lands);
  return (key) => parcelName(key, parcels);
};

// ---- list edits -------------------------------------------------------------

// The owner field takes every applicant's name, replacing what it held.
export function addApplicant(apps, { name = '', type = 'son', f = '', gf = '' } = {}) {
  const trimmed = textOf(name).trim();
  if (!trimmed) return { apps, owner: null };
  const next = [...apps, { name: trimmed, type: type === 'wife' ? 'wife' : 'son', f: textOf(f).trim(), gf: textOf(gf).trim() }];
  return { apps: next, owner: next.map((a) => a.name).join(', ') };
}

export const applicantLabel = (app) => `${app.name} (${app.type === 'wife' ? 'पति' : 'बाबु'}: ${app.f})`;

export const parcelGroupLabel = (group) =>
  `${group.vdc}-${toNepali(group.ward)}, कि.नं. ${group.ks.map((n) => toNepali(n)).join(',')}`;

export const holdLabel = (hold, lands = []) => `${hold.office} (कि.नं. ${hold.ks.map(parcelNameIn(lands)).join(',')})`;

// A number may stand twice in a group; it joins the parcels to issue once.
export function addLandParcel(state, { vdc = '', ward = '', kitta = '' } = {}) {
  const number = textOf(kitta).trim();
  if (!number) return state;
  const lands = addParcel(state.lands, { vdc, ward, kitta: number }, { field: 'ks', unique: false });
  const key = parcelKey({ vdc, ward, number });
  const issueKittas = state.issueKittas.includes(key) ? state.issueKittas : [...state.issueKittas, key];
  return { ...state, lands, issueKittas };
}

// The removed group's numbers leave the parcels to issue unless another
// group still holds them; hold entries keep theirs.
export function removeLandGroup(state, index) {
  const lands = removeGroup(state.lands, index);
  const still = new Set(landParcels(lands).map((p) => p.key));
  const gone = new Set(landParcels(state.lands.slice(index, index + 1)).map((p) => p.key).filter((k) => !still.has(k)));
  return { ...state, lands, issueKittas: state.issueKittas.filter((n) => !gone.has(n)) };
}

export function addHold(holds, { office = '', cn = '', dt = '' } = {}, ticked = []) {
  const authority = textOf(office).trim();
  const ks = textsOf(ticked);
  if (!authority || !ks.length) return holds;
  return [...holds, { office: authority, cn: textOf(cn).trim(), dt: textOf(dt).trim(), ks }];
}


// A worn certificate is replaced free of charge; choosing another reason
// brings back the usual fee only when the free one was left in place.
export function feeForReason(reason, fee) {
  if (reason === REASON_WORN) return '0';
  return textOf(fee) === '0' ? DEFAULT_FEE : textOf(fee);
}

// ---- wording ----------------------------------------------------------------

export const printed = (value) => {
  const raw = textOf(value);
  if (raw.trim() === '') return BLANK_MARK;
  return toNepali(raw).replace(/(?<=[०-९])\.(?=[०-९])/g, '।');
};
const boldPrinted = (value) => bold(printed(value));
const filled = (value) => textOf(value).trim() !== '';

// The emblem at its own size, only the office line bold, no rule beneath.
export const LETTERHEAD_OPTIONS = Object.freeze({
  emblemWidth: '',
  sizes: { gov: '10px', ministry: '13px', dept: '15px', office: '18pt', addr: '16px' },
  bold: { gov: false, ministry: false, dept: false, addr: false },
  rule: '',
});

// The sheet's own margins, the 2.54 cm binding margin at the left, kept on
// every printed page and in the Word file.
export const PAGE = Object.freeze({ paper: 'A4', margins: { top: 1.5, right: 1.27, bottom: 1.5, left: 2.54 }, fontSize: '14pt' });

export const letterheadBlock = (storedSettings, emblemSrc = '') =>
  letterhead(officeSettings(storedSettings, FALLBACK_OFFICE), { ...LETTERHEAD_OPTIONS, emblemSrc });

const PARAGRAPH = { indent: '50px', before: '10px', after: '10px', align: 'justify' };

export function numberLineBlock(inputs) {
  if (!filled(inputs.in_mn) && !filled(inputs.in_md)) return null;
  return numberLine(['मि.नं.: ', printed(inputs.in_mn)], ['मिति: ', printed(inputs.in_md)], { before: '10px', after: '0' });
}

export function applicantTable(apps) {
  if (!apps.length) return null;
  const head = row(['सि.नं.', 'निवेदकको नाम', 'बाबु/पतिको नाम', 'बाजे/ससुराको नाम']);
  const rows = apps.map((a, i) => row([toNepali(i + 1), a.name, a.f, a.gf]));
  return table([head, ...rows], { widths: [10, 30, 30, 30], headerRows: 1, size: '11pt', before: '10px', after: '0' });
}

export function landRuns(lands) {
  const pieces = lands.filter((g) => g.ks.length).map((g) =>
    ['साविक ', boldPrinted(g.vdc), ' वडा नं. ', boldPrinted(g.ward), ' को कि.नं. ', bold(g.ks.map(printed).join(', '))]);
  return pieces.length ? joinNepali(pieces) : [BLANK_MARK];
}

export function reasonRuns(inputs) {
  const reason = textOf(inputs.in_reason) || REASON_LOST;
  return reason === REASON_OTHER ? boldPrinted(inputs.in_reason_extra) : bold(reason);
}

export function applicationParagraph({ district, state, inputs }) {
  const names = state.apps.length ? joinNepali(state.apps.map((a) => bold(a.name))) : BLANK_MARK;
  return paragraph([printed(district), ' जिल्ला ', landRuns(state.lands), ' का जग्गाहरूको जग्गाधनी प्रमाणपूर्जा ',
    reasonRuns(inputs), ' हुनाले सोको प्रतिलिपि पाउनका लागि निवेदक ', names, 'ले यस कार्यालयमा ',
    'द.नं. ', boldPrinted(inputs.in_rn), ' मिति ', boldPrinted(inputs.in_rd), ' को निवेदन पेश गर्नुभएको ।'], PARAGRAPH);
}

// lands: the case's parcel groups, to tell apart two parcels with one number.
export function holdClause(inputs, holds, lands = []) {
  if (inputs.chk_rokka !== false) return ' र रोक्का नरहेको';
  if (!holds.length) return ' र रोक्का रहेको';
  const name = parcelNameIn(lands);
  return [' र ', joinRuns(holds.map((h) => ['कि.नं. ', bold(h.ks.map((k) => printed(name(k))).join(', ')), ' मा ',
    boldPrinted(h.office), ' को च.नं. ', boldPrinted(h.cn), ' मिति ', boldPrinted(h.dt), ' बाट रोक्का रहेको']), ' तथा ')];
}

export function registerParagraph({ state, inputs }) {
  const register = inputs.chk_moth !== false
    ? ['उल्लिखित कित्ता जग्गाहरू ', boldPrinted(inputs.in_landowner), 'को नाममा दर्ता श्रेस्ता कायम रहेको']
    : printed(inputs.txt_moth_custom);
  return paragraph([register, holdClause(inputs, state.rokkaEntries, state.lands), ' भनी सम्बन्धित फाँटबाट भिडी आएको । '], PARAGRAPH);
}

export function decisionParagraph({ state, inputs }) {
  const consent = filled(inputs.in_con_office)
    ? [boldPrinted(inputs.in_con_office), 'को च.नं. ', boldPrinted(inputs.in_con_cn), ' मिति ', boldPrinted(inputs.in_con_dt), ' को सहमति पत्र, ']
    : '';
  const recommendation = filled(inputs.in_loc)
    ? [boldPrinted(inputs.in_loc), ' ', boldPrinted(inputs.in_lw), ' नं वडा कार्यालयको च.नं. ', boldPrinted(inputs.in_sc), ' मिति ', boldPrinted(inputs.in_sd), ' को सिफारिस, ']
    : '';
  const fee = textOf(inputs.fee_s) === '0' ? '' : ['प्रदेश आर्थिक ऐन बमोजिमको राजस्व दस्तुर रू. ', boldPrinted(inputs.fee_s), '/- असुल गरि'];
  const certificate = (textOf(inputs.in_reason) || REASON_LOST) === REASON_WORN
    ? 'पुरानो खिची नयाँ जग्गाधनी प्रमाणपुर्जा'
    : 'प्रतिलिपि जग्गाधनी प्रमाणपुर्जा';
  const issue = state.issueKittas.length
    ? ['कि.नं. ', bold(nepaliJoin(state.issueKittas.map((k) => printed(parcelNameIn(state.lands)(k))))), ` को ${certificate}`]
    : `उल्लेखित कित्ताहरूको ${certificate}`;
  return paragraph(['निवेदनमा संलग्न रहेको नागरिकता प्रमाणपत्रको प्रतिलिपी, तिरो, ', consent, recommendation, ' ',
    'निवेदकको सनाखत लगायतका प्रमाणहरूको आधारमा ', fee, ' ', issue, ' उपलब्ध गराउन आवश्यक निर्णयार्थ पेश ।'], PARAGRAPH);
}

/**
 * doc: { letterheadBlock (else drawn from office), office (the office settings, fallback applied), emblem, state, inputs }.
 * The document as a model; the sheet, the print and the Word file are drawn from it.
 */
export function memoModel(doc) {
  const state = normaliseState(doc.state);
  const inputs = isRecord(doc.inputs) ? doc.inputs : {};
  const district = officeSettings(doc.office, FALLBACK_OFFICE).def_dist;
  const view = { district, state, inputs };
  return documentModel({
    page: PAGE,
    blocks: [
      doc.letterheadBlock ?? letterheadBlock(doc.office, doc.emblem),
      heading('टिप्पणी र आदेश', { before: '10px' }),
      numberLineBlock(inputs),
      applicantTable(state.apps),
      paragraph('श्रीमान्,', PARAGRAPH),
      applicationParagraph(view),
      registerParagraph(view),
      decisionParagraph(view),
    ],
  });
}

export const memoBlocks = (doc) => renderSheetBlocks(memoModel(doc));
export const memoHtml = (doc) => memoBlocks(doc).join('');

// The file is named from the case, as the other memos are.
export const wordFileName = ({ state }) => fileNameFor('प्रतिलिपि_पुर्जा_टिप्पणी_', normaliseState(state).apps[0]?.name, 'विवरण');
