// The land registration committee's recommendation form (जग्गा दर्ता
// सिफारिस): its record, the list edits of its sub-forms, the recommendation
// text kept in step with the entries, and the whole form as a document model.
//
// The record is the page's stored one: `inputs` (element id → text or
// true/false; a radio group without ids by its name → the chosen value) and
// the lists `applicants`, `heirRows`, `landRows`, `mohiGroups`,
// `fbRemarkGroups`, `fbVirahValues`, with the three phrases last put into the
// recommendation (`lastNamePhrase`, `lastLandText`, `lastType`).
//
// A phrase that prints partly in bold is a list of pieces { text, bold }
// (runs of the document model);
// plainText() of it is what the recommendation box holds (the box is plain
// text, so nothing a user types there is ever read as markup), and the form
// bolds those pieces again where the phrase stands in the box's text.
//
//   newCase(), normaliseState(state)           the lists of a new case / of a stored one
//   isFormRecord(value)                        a stored record of the form's shape
//   landParcels(landRows)                      distinct parcels (VDC, ward, number) in row order;
//                                              the tenant, remark, class and dispute entries
//                                              name them by their keys (lib/entries/parcel-keys.js)
//   storedDisputeTicks(inputs, parcels)        stored dispute ticks by parcel key
//   landRowKey(row), followParcel(state, oldKey, newKey)   a row's parcel key; the lists
//                                              following a parcel whose VDC, ward or number is edited
//   addApplicant, addTaggedGroup, newHeirRow, newLandRow
//   landDescription(landRows), namePhrase(applicants, stagedName), plainText
//   recommendationTemplate, syncRecommendation  the committee's recommendation
//   typeWording(text, type)                    items १० and २१
//   runSpans(rows, same)                       row spans of merged cells
//   recommendationText(value, phrases)         the recommendation as runs, its phrases bold
//   formModel(doc)                             the whole form; formBlocks/formHtml its sheet
//   PAGE, wordFileName                         the paper and margins; the Word file's name

import { bold, cell, documentModel, paragraph, row, run, runsOf, table } from '../../lib/document/model.js';
import { renderSheetBlocks } from '../../lib/document/render.js';
import { nepaliJoin, toNepali } from '../../lib/core/nepali.js';
import { wordFileName as namedFile } from '../../lib/document/word.js';
import { isRecord } from '../../lib/records/records.js';
import { parcelKey, parcelName, parcelOf, parcelsOf, readParcelRefs } from '../../lib/entries/parcel-keys.js';

export const RECORD_KEY = 'jagga_darta_fixed_v4';
export const RESET_QUESTION = 'Are you sure?';
export const NAME_REQUIRED = 'नाम अनिवार्य छ';
export const REMOVE_APPLICANT_QUESTION = 'के तपाईं यो निवेदकलाई हटाउन चाहनुहुन्छ?';
export const REMOVE_ROW_QUESTION = 'के तपाईं यो विवरण हटाउन चाहनुहुन्छ?';
export const TENANT_NAME_REQUIRED = 'मोहीको नाम लेख्नुहोस्';
export const REMARK_REQUIRED = 'कैफियत लेख्नुहोस्';
export const PARCEL_REQUIRED = 'कित्ता छान्नुहोस्';
export const SYNC_QUESTION = 'विवरण रि-सिंक गर्दा तपाईंले बीचमा लेख्नुभएको केही कुराहरू हट्न सक्छन्। जारी राख्न चाहनुहुन्छ?';

export const TYPE_REGISTRATION = 'दर्ता';
export const TYPE_MUTATION = 'नामसारी दर्ता';
export const DEFAULT_TENURE = 'रैकर';
export const FIRST_HEIR_REMARK = 'फिल्डबुकको ज.ध.';
// One blank stands for both the names and the parcels while neither is entered.
export const WIDE_BLANK = '................';
const VDC_BLANK = '..........';
const WARD_BLANK = '...';
export const NO_NAME_PHRASE = `${WIDE_BLANK} हकदार हुन्`;
// What follows the land description in the recommendation; the description
// is looked for only before it, so that the names' blank (the same 16 dots)
// is never taken for it.
const LAND_CLOSE = ' को जग्गा';

// Fields cleared after "+ Add (Same Parent)"; "+ Add (New Parent)" also
// clears the relatives' names.
export const CLEARED_SAME_PARENT = Object.freeze(['inp_app_name', 'inp_app_cit', 'inp_app_date']);
export const CLEARED_NEW_PARENT = Object.freeze([...CLEARED_SAME_PARENT, 'inp_rel1_name', 'inp_rel2_name']);
// The second relative that goes with the first.
export const SECOND_RELATION = Object.freeze({ बाबु: 'बाजे', पति: 'ससुरा' });

// ---- the record -------------------------------------------------------------

const text = (value) =>
  typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
const entries = (value) => (Array.isArray(value) ? value.filter(isRecord) : []);
const texts = (value) => (Array.isArray(value) ? value.map(text).filter((t) => t.trim() !== '') : []);
const fieldsOf = (entry, names) => Object.fromEntries(names.map((name) => [name, text(entry[name])]));

export const newHeirRow = (rem = '') => ({ rel: '', name: '', rem });
export const newLandRow = ({ vdc = '', ward = '' } = {}) =>
  ({ vdc, ward, kit: '', area: '', khalo: '', virah: '', prakriti: DEFAULT_TENURE });

// A record of another shape is set aside rather than overwritten.
export const isFormRecord = (value) => isRecord(value)
  && (value.inputs === undefined || isRecord(value.inputs))
  && ['applicants', 'heirRows', 'landRows', 'mohiGroups', 'fbRemarkGroups']
    .every((key) => value[key] === undefined || Array.isArray(value[key]));

// The lists of a new case: one heir row and one land row.
export const newCase = () => ({
  applicants: [],
  heirRows: [newHeirRow(FIRST_HEIR_REMARK)],
  landRows: [newLandRow()],
  mohiGroups: [],
  fbRemarkGroups: [],
  fbVirahValues: {},
  lastNamePhrase: NO_NAME_PHRASE,
  lastLandText: WIDE_BLANK,
  lastType: '',
});

/**
 * The lists of a stored record made safe to draw (a record may come from an
 * older page or a hand edit). A land table that was emptied comes back as one
 * empty row, so that emptying it never costs the rest of the case. Keys the
 * page does not know are kept, so writing back loses nothing.
 */
export function normaliseState(state) {
  const s = isRecord(state) ? state : {};
  const landRows = entries(s.landRows).map((row) => ({
    ...row,
    ...fieldsOf(row, ['vdc', 'ward', 'kit', 'area', 'khalo', 'virah']),
    prakriti: typeof row.prakriti === 'string' ? row.prakriti : DEFAULT_TENURE,
  }));
  const parcels = landParcels(landRows);
  return {
    ...s,
    applicants: entries(s.applicants).map((a) => ({
      ...a,
      ...fieldsOf(a, ['name', 'addr', 'cit', 'dist', 'date', 'rel1N', 'rel2N']),
      rel1T: a.rel1T === 'पति' ? 'पति' : 'बाबु',
      rel2T: a.rel2T === 'ससुरा' ? 'ससुरा' : 'बाजे',
    })),
    heirRows: Array.isArray(s.heirRows) ? entries(s.heirRows).map((row) => ({ ...row, ...fieldsOf(row, ['rel', 'name', 'rem']) })) : newCase().heirRows,
    landRows: landRows.length ? landRows : [newLandRow()],
    mohiGroups: entries(s.mohiGroups).map((g) => ({ ...g, name: text(g.name), kittas: readParcelRefs(texts(g.kittas), parcels) })),
    fbRemarkGroups: entries(s.fbRemarkGroups).map((g) => ({ ...g, remark: text(g.remark), kittas: readParcelRefs(texts(g.kittas), parcels) })),
    fbVirahValues: readClassValues(s.fbVirahValues, parcels),
    lastNamePhrase: typeof s.lastNamePhrase === 'string' ? s.lastNamePhrase : NO_NAME_PHRASE,
    lastLandText: typeof s.lastLandText === 'string' ? s.lastLandText : WIDE_BLANK,
    lastType: typeof s.lastType === 'string' ? s.lastType : '',
  };
}

// ---- parcels ------------------------------------------------------------------

const numberOf = (row) => text(row?.kit).trim();
const keyOf = (row) => parcelKey({ vdc: text(row?.vdc), ward: text(row?.ward), number: numberOf(row) });

// The same VDC, ward and number in two rows is one parcel: one class box,
// one tick; the same number in another VDC or ward is another parcel.
export const landParcels = (landRows) =>
  parcelsOf((landRows ?? []).map((row) => ({ vdc: text(row?.vdc), ward: text(row?.ward), number: numberOf(row) })));

export const landRowKey = keyOf;

// A land row's VDC, ward or number edited: the parcel it was takes its
// tenant, remark and class along, unless another row still is that parcel
// or the new key is already another parcel's (or the number was emptied).
export function followParcel(state, oldKey, newKey) {
  if (!oldKey || !newKey || oldKey === newKey) return state;
  const keys = state.landRows.map(keyOf);
  if (keys.includes(oldKey) || keys.filter((k) => k === newKey).length > 1) return state;
  const move = (kittas) => (kittas.includes(newKey) ? kittas.filter((k) => k !== oldKey) : kittas.map((k) => (k === oldKey ? newKey : k)));
  const fbVirahValues = { ...state.fbVirahValues };
  if (Object.hasOwn(fbVirahValues, oldKey)) {
    fbVirahValues[newKey] ??= fbVirahValues[oldKey];
    delete fbVirahValues[oldKey];
  }
  return {
    ...state,
    mohiGroups: state.mohiGroups.map((g) => ({ ...g, kittas: move(g.kittas) })),
    fbRemarkGroups: state.fbRemarkGroups.map((g) => ({ ...g, kittas: move(g.kittas) })),
    fbVirahValues,
  };
}

// A class stored under a bare number (as lists were once kept) belongs to
// every parcel with that number that has none of its own.
function readClassValues(stored, parcels) {
  if (!isRecord(stored)) return {};
  const values = Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, text(v)]));
  for (const [ref, value] of Object.entries(values)) {
    if (parcelOf(ref).vdc !== null) continue;
    for (const key of readParcelRefs([ref], parcels)) if (!Object.hasOwn(values, key)) values[key] = value;
  }
  return values;
}

// Stored dispute ticks ("jhagada_chk_" + parcel key): one stored under a
// bare number ticks every parcel with that number.
export function storedDisputeTicks(inputs, parcels, prefix = 'jhagada_chk_') {
  const out = {};
  for (const [id, value] of Object.entries(inputs ?? {})) {
    if (!id.startsWith(prefix)) {
      out[id] = value;
      continue;
    }
    for (const key of readParcelRefs([id.slice(prefix.length)], parcels)) out[prefix + key] ??= value;
  }
  return out;
}

// The tenant or remark entries' parcels as the panel lists them.
export const parcelNames = (kittas, parcels) => kittas.map((key) => parcelName(key, parcels)).join(', ');

// ---- list edits -----------------------------------------------------------------

// staged: the applicant fields as typed. { error } when the name is empty.
export function addApplicant(applicants, staged) {
  const name = text(staged?.name).trim();
  if (!name) return { error: NAME_REQUIRED, applicants };
  const applicant = {
    name,
    ...Object.fromEntries(['addr', 'cit', 'dist', 'date', 'rel1N', 'rel2N'].map((k) => [k, text(staged[k]).trim()])),
    rel1T: staged.rel1T === 'पति' ? 'पति' : 'बाबु',
    rel2T: staged.rel2T === 'ससुरा' ? 'ससुरा' : 'बाजे',
  };
  return { applicants: [...applicants, applicant] };
}

// A tenant ({ name, kittas }) or a field-book remark ({ remark, kittas }).
export function addTaggedGroup(groups, { field, value, kittas, emptyMessage }) {
  const label = text(value).trim();
  if (!label) return { error: emptyMessage, groups };
  const numbers = texts(kittas);
  if (!numbers.length) return { error: PARCEL_REQUIRED, groups };
  return { groups: [...groups, { [field]: label, kittas: numbers }] };
}

// ---- phrases ------------------------------------------------------------------------

const piece = (value, bold = false) => ({ text: value, bold });

export const plainText = (pieces) => pieces.map((p) => p.text).join('');

// The Nepali list join over phrases made of pieces.
function joinPieces(items) {
  const out = [];
  items.forEach((item, i) => {
    if (i > 0) out.push(piece(i === items.length - 1 ? ' र ' : ', '));
    out.push(...item);
  });
  return out;
}

// Rows with a parcel number, grouped by VDC and, inside it, by ward, in order
// of first appearance; a number twice in one ward is named once.
export function landDescription(landRows) {
  const vdcs = [];
  for (const row of landRows ?? []) {
    const number = numberOf(row);
    if (!number) continue;
    const vdcName = text(row.vdc).trim() || VDC_BLANK;
    const wardName = text(row.ward).trim() || WARD_BLANK;
    let vdc = vdcs.find((v) => v.name === vdcName);
    if (!vdc) vdcs.push((vdc = { name: vdcName, wards: [] }));
    let ward = vdc.wards.find((w) => w.name === wardName);
    if (!ward) vdc.wards.push((ward = { name: wardName, numbers: [] }));
    if (!ward.numbers.includes(number)) ward.numbers.push(number);
  }
  if (!vdcs.length) return [piece(WIDE_BLANK)];
  return joinPieces(vdcs.map((vdc) => [
    piece('साबिक '), piece(vdc.name, true), piece(' गा.वि.स. '),
    ...joinPieces(vdc.wards.map((ward) => [
      piece('वडा नं. '), piece(ward.name, true), piece(' को कि.नं. '), piece(nepaliJoin(ward.numbers), true),
    ])),
  ]));
}

// The applicants added, else the name being typed; else the blank.
export function namePhrase(applicants, stagedName = '') {
  const added = (applicants ?? []).map((a) => text(a.name).trim()).filter(Boolean);
  const names = added.length ? added : [text(stagedName).trim()].filter(Boolean);
  if (!names.length) return [piece(NO_NAME_PHRASE)];
  if (names.length === 1) return [piece('निवेदक '), piece(names[0], true), piece(' हकदार हुन्')];
  return [piece('निवेदकहरू '), piece(nepaliJoin(names), true), piece(' हकदारहरू हुन्')];
}

// ---- the recommendation ----------------------------------------------------------

export function recommendationTemplate({ extraProof = '', namePhrase: names, landDescription: land, type }) {
  const proof = text(extraProof).trim() || 'छैन';
  return 'मिसिल साथ संलग्न फिल्डबुक, साबिक लगत, साबिक तिरोको दरपिठ रसिद, १ नं. र २ नं. अनुसूचिका फारम, '
    + `किटानी हकदार र हकभोग खुलेको स्थानीय निकायको सिफारिस, ${proof}, हकदाबी सम्बन्धि प्रकाशित ३५ दिने सार्वजनिक सूचना, `
    + 'सोको म्याद भुक्तान हुँदा कोही कसैको पनि नपरेको दाबी विरोध, कार्यालयको तर्फबाट बुझिएको स्थलगत सर्जमिन सिफारिसबाट समेत '
    + `${names} भन्ने कुरामा मतैक्य रहेको देखिएको हुँदा निजका नाउँमा ${land}${LAND_CLOSE} ${type} `
    + 'गरी श्रेष्ता पुर्जा कायम गरिदिन आवश्यक निर्णय सहित सिफारिस गरियो ।';
}

// Text with [start, end) replaced by `by`, taken literally.
const splice = (value, start, end, by) => value.slice(0, start) + by + value.slice(end);

// The name clause when the remembered phrase has been edited away: from the
// first "निवेदक" that starts one, the longest stretch up to "… हकदार[हरू] हुन[्]".
const NAME_CLAUSE = /निवेदक(?:हरू)? [\s\S]* हकदार(?:हरू)? हुन्?/;

function replaceName(value, remembered, next) {
  const at = remembered ? value.indexOf(remembered) : -1;
  if (at >= 0) {
    let end = at + remembered.length;
    // A phrase remembered without its virama must not leave one behind.
    if (remembered.endsWith('हुन') && value[end] === '्') end += 1;
    return splice(value, at, end, next);
  }
  const match = NAME_CLAUSE.exec(value);
  return match ? splice(value, match.index, match.index + match[0].length, next) : value;
}

// The land clause when the remembered description has been edited away: it
// starts at the first "साबिक " that is not the fixed wording's "साबिक लगत" or
// "साबिक तिरो…" and runs to the next " को जग्गा".
function landClause(value) {
  const opening = /साबिक (?!लगत|तिरो)/g;
  const start = opening.exec(value);
  if (!start) return null;
  const end = value.indexOf(LAND_CLOSE, start.index);
  return end < 0 ? null : { start: start.index, end };
}

function replaceLand(value, remembered, next) {
  const at = remembered ? value.indexOf(remembered + LAND_CLOSE) : -1;
  if (at >= 0) return splice(value, at, at + remembered.length, next);
  const clause = landClause(value);
  return clause ? splice(value, clause.start, clause.end, next) : value;
}

// The type word right after the land clause, else its first occurrence.
function replaceType(value, remembered, next) {
  const after = value.indexOf(`${LAND_CLOSE} ${remembered}`);
  const at = after >= 0 ? after + LAND_CLOSE.length + 1 : value.indexOf(remembered);
  return at >= 0 ? splice(value, at, at + remembered.length, next) : value;
}

/**
 * One pass of the recommendation sync.
 *   text        the recommendation box as it stands
 *   names, land the name phrase and land description now (plain text)
 *   type        the request type now; extraProof the text of `q5_extra`
 *   remembered  { name, land, type }: what was last put into the text
 * → { text, remembered, changed }: `changed` only when the text was filled
 *   or something in it replaced; the remembered phrases always become the
 *   present ones.
 */
export function syncRecommendation({ text: current = '', names, land, type, extraProof = '', remembered = {} }) {
  const now = { name: names, land, type };
  if (text(current).trim() === '') {
    return { text: recommendationTemplate({ extraProof, namePhrase: names, landDescription: land, type }), remembered: now, changed: true };
  }
  let value = text(current);
  const before = value;
  if (names !== remembered.name) value = replaceName(value, text(remembered.name), names);
  if (land !== remembered.land) value = replaceLand(value, text(remembered.land), land);
  if (type !== remembered.type && remembered.type && value.includes(remembered.type)) {
    value = replaceType(value, remembered.type, type);
  }
  return { text: value, remembered: now, changed: value !== before };
}

// Every "दर्ता" of items १० and २१ reads as the request type; one already
// written as "नामसारी दर्ता" is not doubled.
export function typeWording(value, type) {
  return text(value).split(/(?:नामसारी )?दर्ता/).join(type);
}

// ---- merged cells -------------------------------------------------------------------

/**
 * Row spans for a column merged over runs of consecutive rows for which
 * same(a, b) holds: the run's length on its first row, 0 on the others.
 */
export function runSpans(rows, same) {
  const spans = new Array(rows.length).fill(0);
  let start = 0;
  for (let i = 1; i <= rows.length; i += 1) {
    if (i < rows.length && same(rows[start], rows[i])) continue;
    if (start < rows.length) spans[start] = i - start;
    start = i;
  }
  return spans;
}

const trimmed = (value) => text(value).trim();
const sameVdc = (a, b) => trimmed(a.vdc) === trimmed(b.vdc);
const sameWard = (a, b) => sameVdc(a, b) && trimmed(a.ward) === trimmed(b.ward);
const sameKhalo = (a, b) => sameVdc(a, b) && trimmed(a.khalo) === trimmed(b.khalo);
const always = () => true;

// ---- the form -----------------------------------------------------------------------

// Lines of the form sit close, as the printed form has them.
const LINE = { before: '0', after: '0' };
const ANSWER = { ...LINE, left: '20px' };
const label = (title, options = {}) => paragraph(title, { ...LINE, bold: true, ...options });
// Typed line breaks stay line breaks on the sheet.
const answer = (value, { dash = true, left = '20px' } = {}) => paragraph([dash ? '- ' : '', text(value)], { ...LINE, left });
const TABLE = { valign: 'middle', padding: '5px', before: '4px', after: '8px' };
// span 0: the cell is covered by a row span above it.
const spanned = (value, span = 1) => (span === 0 ? null : cell(text(value), span > 1 ? { rowspan: span } : {}));
const cellsOf = (list) => list.filter(Boolean);

const subjectOf = (inputs) => (inputs.subject_opt === 'custom' ? text(inputs.subject_custom) : text(inputs.subject_opt));

function applicantsTable(applicants) {
  if (!applicants.length) return paragraph(run('निवेदक विवरण भरिएको छैन', { italic: true }), ANSWER);
  const rows = [];
  applicants.forEach((a, i) => {
    const prev = applicants[i - 1];
    const newParents = !prev || ['rel1T', 'rel2T', 'rel1N', 'rel2N'].some((k) => prev[k] !== a[k]);
    if (newParents) {
      rows.push(row(['क्र.स.', 'निवेदकको नाम', 'वतन', 'ना.प्र.नं./जिल्ला/मिति',
        a.rel1T === 'पति' ? 'पतिको नाम' : 'बाबुको नाम', a.rel2T === 'ससुरा' ? 'ससुराको नाम' : 'बाजेको नाम'], { bold: true }));
    }
    rows.push(row([String(i + 1), a.name, a.addr, `${a.cit}, ${a.dist}, ${a.date}`, a.rel1N, a.rel2N]));
  });
  return table(rows, { ...TABLE, widths: [7, 20, 15, 22, 18, 18] });
}

function heirsBlock(inputs, applicants, heirRows) {
  const owner = trimmed(inputs.old_owner_name);
  const ownerAddr = trimmed(inputs.old_owner_addr);
  const ownerText = owner ? (ownerAddr ? `${ownerAddr} बस्ने ${owner}` : owner) : '';
  const shown = heirRows.filter((r) => trimmed(r.rel) || trimmed(r.name));
  const rows = shown.map((r) => {
    const rem = trimmed(r.rem);
    return row([r.rel, rem ? `${r.name} - ${rem}` : r.name]);
  });
  if (shown.length && applicants.length) {
    rows.push(row(['स्वयम्', `${applicants.map((a) => a.name).join(', ')} - निवेदक`]));
  }
  const inner = { left: '20px' };
  return [
    paragraph([bold('क. साविक दर्तावालाको नाम थर वतनः-'), ` ${ownerText}`], { ...LINE, ...inner }),
    label('ख. हकदार प्रमाणः-', inner), answer(inputs.heir_proof, { left: '40px' }),
    label('ग. प्रमाणबाट देखिएको हकदारको विवरणः', inner),
    table([row(['नाता', 'नामथर'], { header: true }), ...rows], { ...TABLE, widths: [30, 70], headerRows: 1 }),
    label('घ. धैरै हकदार भई केहीका नाममा दर्ता गर्न माग भएकोमा क-कसको नाममा दर्ता हुनुपर्ने हो सो र अरू हकदारको मन्जुरी छ छैन ? भएको भए क-कसको खुलाउनेः- ', inner),
    answer(inputs.heir_consent, { left: '40px' }),
  ];
}

// "12,13" prints "12, 13".
const recordNumbers = (value) => text(value).replace(/,\s*/g, ', ');

function landTable(inputs, landRows) {
  const vdcSpans = runSpans(landRows, sameVdc);
  const wardSpans = runSpans(landRows, sameWard);
  const khaloSpans = runSpans(landRows, sameKhalo);
  const head = (value, options) => cell(value, { header: true, ...options });
  const rows = landRows.map((r, i) => row(cellsOf([
    spanned(r.vdc, vdcSpans[i]),
    i === 0 ? spanned(recordNumbers(inputs.land_rec_no), landRows.length) : null,
    spanned(r.khalo, khaloSpans[i]),
    spanned(r.prakriti),
    spanned(r.vdc, vdcSpans[i]),
    spanned(r.ward, wardSpans[i]),
    spanned(r.kit), spanned(r.area), spanned(r.virah),
  ])));
  return table([
    row([head('मौजा', { rowspan: 2 }), head('र.नं., हा.नं.\nर पोता नं.', { rowspan: 2 }), head('खलो', { rowspan: 2 }),
      head('राज गुठी, निजी गुठी विर्ता के हो?', { rowspan: 2 }), head('जग्गाको विवरण', { colspan: 5 })]),
    row(['पञ्चायत', 'वडा नं.', 'कि.नं.', 'क्षे.फ.', 'विरह'].map((h) => head(h))),
    ...rows,
  ], { ...TABLE, widths: [12, 12, 9, 15, 12, 9, 10, 11, 10], headerRows: 2 });
}

// A parcel is named by its key; a bare number (a list kept before parcels
// had keys) names every parcel with that number.
const names = (refs, key, number) => refs.includes(key) || refs.some((ref) => text(ref).trim() === number);
const firstHolding = (groups, key, number) => groups.find((g) => names(g.kittas, key, number));

// Item ९: what the field book and the other records show, one row per land row.
function recordsBlock(doc) {
  const { inputs, applicants, landRows, mohiGroups, fbRemarkGroups, fbVirahValues, disputed } = doc;
  const vdcSpans = runSpans(landRows, sameVdc);
  const allSpans = runSpans(landRows, always);
  const owner = inputs.req_type === TYPE_MUTATION ? text(inputs.old_owner_name) : text(applicants[0]?.name);
  const tenantsOn = inputs.mohi_opt === 'chha';
  const disputesOn = inputs.jhagada_opt === 'chha';
  const remarksOn = inputs.fb_opt === 'chha';
  const place = (r) => `${r.ward} / ${r.kit}`;
  const fieldBookRows = landRows.map((r, i) => {
    const key = keyOf(r);
    const number = numberOf(r);
    const tenant = tenantsOn && key ? firstHolding(mohiGroups, key, number)?.name : undefined;
    const remark = remarksOn && key ? firstHolding(fbRemarkGroups, key, number)?.remark : undefined;
    return row(cellsOf([spanned(r.vdc, vdcSpans[i]), spanned(place(r)), spanned(owner, allSpans[i]),
      spanned(tenant ?? 'छैन'), spanned(remark ?? 'छैन'), spanned('उल्लेख छैन'),
      spanned(disputesOn && key && names([...disputed], key, number) ? 'छ' : 'छैन'),
      spanned(key ? fbVirahValues[key] ?? fbVirahValues[number] ?? '' : '')]));
  });
  const proceedings = text(inputs.q7) === 'छैन' ? 'मिसिल संलग्न प्रमाणहरूमा देखिन्न' : 'देखिन्छ';
  const otherRows = landRows.map((r, i) => row(cellsOf([spanned(r.vdc, vdcSpans[i]), spanned(place(r)),
    spanned(inputs.moth_desc), spanned(inputs.rocca_desc), spanned(inputs.sabik_desc),
    spanned(proceedings, allSpans[i]), spanned('')])));
  const headRow = (labels) => row(labels, { header: true });
  const inner = { left: '20px' };
  return [
    label('९. कार्यालयको श्रेष्ता भिडाएको विवरणः-'),
    label('क. फिल्डबुकबाट देखिएकोः-', inner),
    table([headRow(['पञ्चायत', 'वडा नं./कि.नं.', 'जग्गाधनीको नाम थर', 'मोहीको नाम, थर',
      'कैफियत व्यहोरा', 'फिल्डबुक प्रमाणित गर्ने', 'झगडा जनाएको छ छैन', 'विरह/किसिम']), ...fieldBookRows],
    { ...TABLE, widths: [12, 12, 15, 14, 14, 11, 10, 12], headerRows: 1 }),
    label('ख. अन्य श्रेष्ता भिडाएकोः-', inner),
    table([headRow(['पञ्चायत', 'वडा नं./कि.नं.', 'मोठ श्रेष्ताबाट देखिएको विवरण', 'रोक्का छ/छैन?',
      'साविक लगत भिडेको छ/छैन', 'अरू कारबाही वा मुद्दा चलेको देखिन्छ/ देखिन्न', 'अन्य व्यहोरा']), ...otherRows],
    { ...TABLE, widths: [12, 12, 18, 12, 14, 18, 14], headerRows: 1 }),
    paragraph([bold('ग. लुजसीट भिडेको छ/छैन ? - '), text(inputs.loose_sheet)], { ...LINE, ...inner }),
  ];
}

// Where a phrase stands in the recommendation text: the names' first
// occurrence, the land description's first one before " को जग्गा".
function phraseAt(value, pieces, { before = '' } = {}) {
  const plain = plainText(pieces);
  if (!plain || !pieces.some((p) => p.bold)) return null;
  const at = value.indexOf(plain + before);
  return at < 0 ? null : { start: at, end: at + plain.length, pieces };
}

/** The recommendation text as runs, its names and parcels in bold where they stand. */
export function recommendationText(value, { names: namesPhrase = [], land = [] } = {}) {
  const found = [phraseAt(value, namesPhrase), phraseAt(value, land, { before: LAND_CLOSE })]
    .filter(Boolean).sort((a, b) => a.start - b.start)
    .filter((span, i, all) => i === 0 || span.start >= all[i - 1].end);
  const out = [];
  let from = 0;
  for (const span of found) {
    out.push(value.slice(from, span.start), span.pieces.map((p) => run(p.text, { bold: p.bold })));
    from = span.end;
  }
  return runsOf([out, value.slice(from)]);
}

function recommendationBlock(doc) {
  const value = text(doc.inputs.q22);
  return [
    label('२२. समितिको सिफारिसः-'),
    value.trim() === ''
      ? paragraph(run('[विवरण भरेर "सिफारिस तयार पार्नुहोस्" बटन थिच्नुहोस्]', { italic: true }), { ...ANSWER, colour: '#dc2626' })
      : paragraph(['- ', recommendationText(value, { names: doc.names, land: doc.land })], { ...ANSWER, align: 'justify' }),
  ];
}

const SIGNATURES = [
  ['भूमि प्रशासन कार्यालयको', 'वरिष्ठ कर्मचारी', 'सदस्य'],
  ['नापी कार्यालयको', 'प्रतिनिधि', 'सदस्य'],
  ['प्रमुख भूमि प्रशासन अधिकृत', 'अध्यक्ष'],
];

const signatureRow = () => table([SIGNATURES.map((lines) => cell(['.'.repeat(27), ...lines].join('\n'), { align: 'center' }))],
  { borders: false, widths: [34, 33, 33], before: '40px', className: 'signatures' });

// A4 with the office's margins, on every printed page and in the Word file.
export const PAGE = Object.freeze({
  paper: 'A4', margins: { top: 2.54, right: 1.27, bottom: 2.54, left: 3.175 }, fontSize: '14px',
});

/**
 * The whole form as a document model, top to bottom.
 * doc: the case's lists (normaliseState's shape) and `inputs`, with
 *   disputed  Set of the parcel numbers ticked as disputed
 *   names, land  the name phrase and land description as pieces
 */
export function formModel(doc) {
  const { inputs } = doc;
  const type = inputs.req_type === TYPE_MUTATION ? TYPE_MUTATION : TYPE_REGISTRATION;
  const extra = trimmed(inputs.q5_extra);
  const qa = (title, value, options) => [label(title), answer(value, options)];
  return documentModel({
    page: PAGE,
    blocks: [
      paragraph('जग्गादर्ताको लागि सिफारिस गर्दा भर्नु पर्ने फारम', { ...LINE, align: 'center', bold: true, size: '16px' }),
      label('मालपोत नियमावली २०३६ को नियम ४ख बमोजिमको जग्गादर्ता समितिको बैठकको निर्णय'),
      paragraph([bold('निवेदनको मिति र दर्ता नम्बरः'), ` ${text(inputs.date)} , ${text(inputs.reg_no)}`], LINE),
      paragraph([bold('निवेदनको विवरणः'), ` ${subjectOf(inputs)}`], LINE),
      label('१. निवेदकको विवरणः-'), applicantsTable(doc.applicants),
      label('२. हकदारले दर्ता नामसारी माग गरेकोमाः'), ...heirsBlock(inputs, doc.applicants, doc.heirRows),
      label('३. दर्ता माग भएको जग्गाको नापी अनुसारको विवरणः-'), landTable(inputs, doc.landRows),
      ...qa('४. ७ नं. फाँटवारीमा उक्त साविकको विवरण भिड्छ भिड्दैन ?', inputs.q4),
      ...qa('५. उक्त जग्गा दर्ताको लागि के कस्तो प्रमाण पेश भएको छ?',
        `फिल्डबुक, साबिक लगत, साबिक तिरोको रसिद, १ र २नं. अनुसूचि ${extra ? `, ${extra}` : ''} समेत ।`),
      ...qa('६. साविक लगतको जग्गा मध्ये कति दर्ता भयो र कति दर्ता हुन बाँकी छ भनी निवेदकले खुलाएको छ ?', inputs.q6),
      ...qa('७. पहिले निवेदन दिएको भए भएको कारवाहीको व्यहोरा ?', inputs.q7),
      ...qa('८. दर्ता माग भएको जग्गाको कुन साल सम्मको मालपोत बुझाएको छ र कुन साल देखिको मालपोत बुझाउन बाँकी छ भनी निवेदकले खुलाएको छ ? '
        + 'धरौटी रहेको भए कुन साल सम्मको धरौटी कहाँ रहेको प्रमाण के पेश छ ?', inputs.q8),
      ...recordsBlock(doc),
      ...qa('१४. फिल्डबुकमा देखिएको मोही बुझिएको भए मोहीको भनाइः', inputs.mohi_opt === 'chha' ? inputs.mohi_statement : 'छैन'),
      ...qa('१०. सम्बन्धित स्थानीय तहको सिफारिसको व्यहोरा', typeWording(inputs.q10, type)),
      ...qa('११. सर्जमिनको भनाइः', inputs.q11),
      ...qa('१२. स्थलगत नीरिक्षण गरिएकोमा स्थलगत नीरिक्षणबाट देखिएको जग्गाको स्थितिः-', inputs.q12),
      ...qa('१५. सार्वजनिक सूचनाको संक्षिप्त विवरण र दाबी परे नपरेकोः', inputs.q15),
      ...qa('१९. अन्य केही खुलाउनुपर्ने विवरण भए खुलाउने', inputs.q19),
      // Room below for the signature.
      label('२०. पेश भएको मिसिल संरक्षण कागजात सबुत प्रमाण तथा कार्यालयको श्रेष्ता समेत भिडेको उपयुक्त विवरण भरेको हो भनी सही गर्ने कर्मचारीः',
        { after: '48px' }),
      ...qa('२१. कार्यालयको रायः-', typeWording(inputs.q21, type), { dash: false }),
      ...recommendationBlock(doc),
      signatureRow(),
    ],
  });
}

export const formBlocks = (doc) => renderSheetBlocks(formModel(doc));
export const formHtml = (doc) => formBlocks(doc).join('');

// ---- Word export ----------------------------------------------------------------------

export const wordFileName = (applicants) => namedFile('दर्ता_सिफारिस_', applicants?.[0]?.name, 'निवेदक');
