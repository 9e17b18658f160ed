// The post-life gift-deed mutation memo (शेषपछिको बकसपत्र दाखिला खारेज
// टिप्पणी): its wording as pure functions of the page's flat record, and the
// late-fee tick the page sets by itself at every regeneration.
//
// The record is the page's stored one (`malpot_sheba_v3`): lists
// `applicants` (relation under `relType`), `owners`, `lands`, `rokkaEntries`
// (parcels under `kittaIds`), `recommendations`, `houseEntries`, the object
// `baseValuations` (old-parcel id → valuation) and the fields by their record
// names (`danum`, `ranum`, `deathOwner`, `is3Gen`, `svcPerc`, …). Fields hold
// what was typed; digits turn Devanagari only here. Functions ending in Html
// give markup with every typed value escaped; the others give plain text the
// page sets as text.
//
//   nep, nepDate, readAmount (as the court memo), money(v), words(v)
//   numberLine(record), memoFileName(record)
//   applicantTablesHtml(record)
//   landDetails(record), applicationParagraph(record, { district })
//   freezeText(record), recordParagraph(record)
//   valuationSentence(record), landTableHtml(record)
//   memoAmounts(record), decisionParagraph(record)
//   autoLateFee(record)
//   readGiftRecord(stored) → { state, inputs }, giftRecord(state, inputs)
//   giftSheetHtml(record, { district }), giftSheetBlocks(record, { district }) (the same as
//   blocks for the page core), landTable(record) (the land table as a model table),
//   giftModel(record, { settings, logo, district }) (the memo as a document model, the
//   Word file's), giftWordDocument(record, { settings, logo, district })

import { escapeHtml } from '../../lib/core/html.js';
import {
  BLANK_MARK, dateDifference, formatNepaliNumber, nepaliJoin, numberToNepaliWords, toNepali,
} from '../../lib/core/nepali.js';
import { freezePhrase, letterText } from '../../lib/entries/blocks.js';
import { isRecord } from '../../lib/records/records.js';
import { percentCharge } from '../../lib/valuation/fees.js';
import { wordFileName } from '../../lib/document/word.js';
import { bold, cell as modelCell, row, table } from '../../lib/document/model.js';
import { renderWordHtml } from '../../lib/document/render.js';
import { DEFAULT_GOV, LETTERHEAD_FALLBACK, officeSettings } from '../../lib/records/settings.js';
import {
  DEFAULT_DISTRICT, LATE_FEE_PER_YEAR, applicantTables, applicantTablesHtml as courtApplicantTables, entries, memoBodyHtml,
  memoModel, memoSheetBlocks, memoSheetHtml, nep, nepDate, numberLine as courtNumberLine, readAmount, td, text, texts, th, trimmed,
} from '../../lib/document/mutation-memo.js';

export { DEFAULT_DISTRICT, LATE_FEE_PER_YEAR, nep, nepDate, readAmount };

export const RECORD_KEY = 'malpot_sheba_v3';
export const RESET_QUESTION = 'सबै मेटाउन चाहनुहुन्छ?';
// Applying this many months or more after the death owes the late fee.
export const LATE_AFTER_MONTHS = 6;

const RUPEES = 'रूपैयाँ';
const DEED_BLANK = '....';

const orMark = (value, mark = BLANK_MARK) => (value === '' ? mark : value);
const sumOf = (values) => values.reduce((total, v) => total + v, 0);

// ---- conversions -------------------------------------------------------------------

/** Whole rupees (halves up), lakh grouping, Devanagari; "०" when empty or unreadable. */
export const money = (value) => formatNepaliNumber(readAmount(value));
/** Words without a currency; the templates add " रूपैयाँ". */
export const words = (value) => numberToNepaliWords(readAmount(value), { giftDeedSpelling: true });
/** "रू. १,५०० (एक हजार पाँच सय रूपैयाँ)" without the "रू. ". */
const amount = (value) => `${money(value)} (${words(Math.round(readAmount(value)))} ${RUPEES})`;

// ---- number line, file name, applicants --------------------------------------------------

export const numberLine = (record) => courtNumberLine({ in_misnum: record?.misnum, in_misdate: record?.misdate });

export function memoFileName(record) {
  return wordFileName('', entries(record?.applicants)[0]?.name, 'Tippani_Export', { suffix: '_Seba_Tippani.doc' });
}

// Cell padding and type size come from the sheet's and the Word file's style sheets, which differ.
const CELL = 'border:1px solid black; text-align:center;';

export const applicantTablesHtml = (record) =>
  courtApplicantTables(record, { relField: 'relType', blankRelative: '', cellStyle: 'border:1px solid black;' });

const lands = (record) => entries(record?.lands);
const applicantNames = (record) => entries(record?.applicants).map((a) => trimmed(a.name)).filter(Boolean);
const kittaNumbers = (parcels) => nepaliJoin(parcels.map((p) => toNepali(trimmed(p.kitta))));

// ---- application paragraph ------------------------------------------------------------------

/** "साविक स्याउले वडा नं. ३ को कि.नं. ५ र १२, साविक … " in order of entry; the blank mark with no parcel. */
export function landDetails(record) {
  const groups = new Map();
  for (const parcel of lands(record)) {
    const key = `साविक ${trimmed(parcel.vdc)} वडा नं. ${toNepali(trimmed(parcel.ward))}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(parcel);
  }
  if (!groups.size) return BLANK_MARK;
  return [...groups].map(([key, parcels]) => `${key} को कि.नं. ${kittaNumbers(parcels)}`).join(', ');
}

export function applicationParagraph(record, { district = DEFAULT_DISTRICT } = {}) {
  const r = isRecord(record) ? record : {};
  const owners = orMark(nepaliJoin(texts(r.owners).filter((o) => o.trim() !== '')));
  const grammar = lands(r).length > 1 ? 'का जग्गाहरू' : 'को जग्गा';
  const deed = `र.नं. ${orMark(nep(trimmed(r.ranum)), DEED_BLANK)} मिति ${orMark(nepDate(trimmed(r.paritDate)), DEED_BLANK)}`;
  return `उल्लिखित निवेदकले ${owners}को नाममा जग्गाधनी श्रेस्ता कायम रहेको ${district} जिल्ला ${landDetails(r)} ${grammar} `
    + `${deed} को पारित शेषपछिको बकसपत्र लिखत बमोजिम दाखिला खारेज गरिपाउन द.नं. ${orMark(nep(trimmed(r.danum)))} `
    + `मिति ${orMark(nepDate(trimmed(r.dadate)))} मा निवेदन गर्नुभएको ।`;
}

// ---- record paragraph --------------------------------------------------------------------------

/** From every freeze entry; the hold-status radio only stages new entries. */
export const freezeText = (record) =>
  freezePhrase(lands(record), entries(record?.rokkaEntries), { idsField: 'kittaIds', none: 'रोक्का नरहेको व्यहोरा' });

export const recordParagraph = (record) => `उल्लिखित कित्ता जग्गाहरू मोठ कायम रहेको, ${freezeText(record)} मोठ तथा कम्प्युटर `
  + 'फाँटबाट र उल्लिखित लिखत तामेली सदर भएको व्यहोरा तामेली फाँटबाट भिडि आएको ।';

// ---- valuation sentence and land table ---------------------------------------------------------------

export function valuationSentence(record) {
  const rows = entries(record?.recommendations).filter((row) => trimmed(row.chanum));
  let basis = 'माग भएका जग्गाहरूको मुल्याङ्कन';
  if (rows.length) {
    const letters = rows.map((row) => `${orMark(trimmed(row.localName))} वडा नं. ${orMark(toNepali(trimmed(row.newWard)), '..')} `
      + `कार्यालयको च.नं. ${toNepali(trimmed(row.chanum))} मिति ${orMark(nepDate(trimmed(row.date)))} को घरबाटो सिफारिस`);
    basis = `${nepaliJoin(letters)}${lands(record).some((p) => trimmed(p.class)) ? ' र वर्गीकरण' : ''}`;
  }
  return `${basis} को आधारमा देहाय बमोजिम मुल्याङ्कन कायम हुने ।`;
}

const valuationOf = (record, parcel) => {
  const valuations = isRecord(record?.baseValuations) ? record.baseValuations : {};
  return Object.hasOwn(valuations, String(parcel.id)) ? readAmount(valuations[String(parcel.id)]) : 0;
};

const HEAD = ['सि.नं.', 'साविक गा.वि.स./वडा', 'कि.नं.', 'क्षेत्रफल', 'बाटोको प्रकार / वर्गीकरण', 'थैली'];
const ROAD_TD = `${CELL} text-align:left; font-size:12px;`;
const cell = (html, options = {}) => td(html, { style: CELL, ...options });

/** Every old parcel, then always the total and its words. */
export function landTableHtml(record) {
  const parcels = lands(record);
  const body = parcels.map((parcel, index) => {
    const plainCells = [toNepali(index + 1), `${trimmed(parcel.vdc)} ${toNepali(trimmed(parcel.ward))}`,
      toNepali(trimmed(parcel.kitta)), orMark(text(parcel.area).trim(), '०')].map((value) => cell(escapeHtml(value)));
    const road = `${orMark(trimmed(parcel.road))} / ${orMark(trimmed(parcel.class))}`;
    return `<tr>${plainCells.join('')}${td(escapeHtml(road), { style: ROAD_TD })}`
      + `${cell(`<b>${money(valuationOf(record, parcel))}</b>`)}</tr>`;
  }).join('');
  const total = sumOf(parcels.map((parcel) => valuationOf(record, parcel)));
  const totals = `<tr>${cell('<b>जम्मा न्युनत्तम मुल्याङ्कन:</b>', { span: 5, style: `${CELL} text-align:right;` })}`
    + `${cell(`<b>${money(total)}</b>`)}</tr>`
    + `<tr>${cell(`<b>अक्षरेपि: ${escapeHtml(words(Math.round(total)))} मात्र ।</b>`, { span: 6 })}</tr>`;
  return '<table class="doc-table" style="width:100%; border-collapse:collapse; margin-bottom:10px;">'
    + `<tr>${HEAD.map((label) => th(label, { style: CELL })).join('')}</tr>${body}${totals}</table>`;
}

// ---- decision paragraph ---------------------------------------------------------------------------

/** The figures of the decision: totals in rupees, fees raised to a whole rupee. */
export function memoAmounts(record) {
  const r = isRecord(record) ? record : {};
  const land = sumOf(lands(r).map((parcel) => valuationOf(r, parcel)));
  const house = sumOf(entries(r.houseEntries).map((h) => readAmount(h.price)));
  const total = land + house;
  const serviceRate = readAmount(r.svcPerc);
  const taxRate = readAmount(r.profitPerc);
  const lateYears = readAmount(r.bilambaYears);
  return {
    land, house, total, serviceRate,
    fee: percentCharge(total, serviceRate),
    taxed: r.is3Gen === true && r.hasProfit === true,
    taxRate, tax: percentCharge(total, taxRate),
    late: r.hasBilamba === true && lateYears > 0,
    lateYears, lateFee: lateYears * LATE_FEE_PER_YEAR,
  };
}

function housePart(record) {
  const houses = entries(record?.houseEntries);
  if (!houses.length) return '';
  const phrases = houses.map((h) => {
    const count = readAmount(h.count);
    const countText = count > 1 ? `${toNepali(count)} वटा` : 'एउटा';
    return `कि.नं. ${orMark(toNepali(trimmed(h.kitta)), '...')} मा रहेको ${countText} घरको मूल्य रू ${amount(h.price)}`;
  });
  return `${nepaliJoin(phrases)} समेत गरि हुन आउने `;
}

/** The decision as plain text. */
export function decisionParagraph(record) {
  const r = isRecord(record) ? record : {};
  const a = memoAmounts(r);
  const owner = trimmed(r.deathOwner);
  const deathDate = trimmed(r.deathDate);
  const deathPart = owner && deathDate ? `${owner}को मिति ${nepDate(deathDate)} मा मृत्यु भएको तथा ` : '';
  const extra = trimmed(r.decisionExtra);
  let out = `यसमा ${deathPart} अन्य उल्लिखित प्रमाणहरू ${extra ? ` तथा ${extra}` : ''}को आधारमा `;
  const released = entries(r.rokkaEntries).filter((e) => e.selectedForFukuwa === true);
  if (r.need_fukuwa === true && released.length) {
    out += `${nepaliJoin(released.map(letterText))} को पत्रले रोक्का रहेका जग्गाहरू फुकुवा गरि `;
  }
  const deedKind = r.is3Gen === true ? 'राजिनामा' : 'अंशवण्डा';
  out += `${housePart(r)}कुल थैली रू. ${amount(a.total)} को ${deedKind} सरह ${toNepali(trimmed(r.svcPerc))}% ले हुने `
    + `रू. ${amount(a.fee)} सेवा शुल्क`;
  if (a.taxed) out += `, ${toNepali(trimmed(r.profitPerc))}% ले हुने रू. ${amount(a.tax)} लाभकर`;
  if (a.late) {
    out += ` र ${toNepali(a.lateYears)} वर्षको मुलुकी देवानी संहिता २०७४ को दफा ४२९(४) बमोजिम विलम्व शुल्क `
      + `रू. ${amount(a.lateFee)}`;
  }
  return `${out} असुल भई कि.नं. ${kittaNumbers(lands(r))} निवेदक ${nepaliJoin(applicantNames(r))}को नाममा `
    + 'दा.खा. हुन निर्णयार्थ पेश ।';
}

// ---- automatic late fee ------------------------------------------------------------------------------

/**
 * From the death to the registration date, months and days borrowed as on
 * paper:
 *   { applicable: true, years: '१' } from six months on (a part year counts whole);
 *   { applicable: false, years: '' } below;
 *   null when a date is empty or not three numbers: the page leaves the tick
 *   and the years as the user set them.
 */
export function autoLateFee(record) {
  const from = trimmed(record?.deathDate);
  const to = trimmed(record?.dadate);
  if (!from || !to) return null;
  const difference = dateDifference(from, to);
  if (!difference) return null;
  const { years, months, days } = difference;
  if (years * 12 + months < LATE_AFTER_MONTHS) return { applicable: false, years: '' };
  return { applicable: true, years: toNepali(years + (months > 0 || days > 0 ? 1 : 0)) };
}

// ---- the page record -------------------------------------------------------------------------------------

export const DEFAULT_PROFIT_PERC = '7.5';
export const DEFAULT_SVC_PERC = '0.3';

const LIST_FIELDS = ['applicants', 'lands', 'rokkaEntries', 'recommendations', 'houseEntries'];
// Record field → the input it mirrors. The area system and the hold-status
// radio are not kept: every load starts at their defaults.
const TEXT_FIELDS = {
  danum: 'in_danum', dadate: 'in_dadate', misnum: 'in_misnum', misdate: 'in_misdate', ranum: 'in_ranum',
  paritDate: 'in_parit_date', deathOwner: 'dead_owner_select', deathDate: 'death_date', profitPerc: 'profit_perc',
  svcPerc: 'svc_perc', bilambaYears: 'bilamba_years', decisionExtra: 'decision_extra',
};
const TICK_FIELDS = { is3Gen: 'is_3_gen', hasBilamba: 'has_bilamba', hasProfit: 'has_profit', need_fukuwa: 'need_fukuwa' };
// The page's fields by id, for the snapshot it stores.
export const RECORD_INPUTS = Object.freeze([...Object.values(TEXT_FIELDS), ...Object.values(TICK_FIELDS)]);

export const isGiftRecord = isRecord;

export const emptyCase = () => ({
  applicants: [], owners: [], lands: [], rokkaEntries: [], baseValuations: {}, recommendations: [], houseEntries: [],
});

const isStoredValuation = (value) => (typeof value === 'number' && Number.isFinite(value)) || typeof value === 'string';

/** A stored record (possibly old or hand-edited) as the page's lists and its inputs by id. */
export function readGiftRecord(stored) {
  const r = isRecord(stored) ? stored : {};
  const state = emptyCase();
  for (const key of LIST_FIELDS) state[key] = entries(r[key]);
  state.owners = texts(r.owners);
  if (isRecord(r.baseValuations)) {
    state.baseValuations = Object.fromEntries(Object.entries(r.baseValuations).filter(([, value]) => isStoredValuation(value)));
  }
  const inputs = {};
  for (const [field, id] of Object.entries(TEXT_FIELDS)) inputs[id] = text(r[field]);
  for (const [field, id] of Object.entries(TICK_FIELDS)) inputs[id] = r[field] === true;
  if (!inputs.profit_perc.trim()) inputs.profit_perc = DEFAULT_PROFIT_PERC;
  if (!inputs.svc_perc.trim()) inputs.svc_perc = DEFAULT_SVC_PERC;
  return { state, inputs };
}

/** The flat record stored under `malpot_sheba_v3` from the lists and the inputs. */
export function giftRecord(state, inputs) {
  const record = {};
  for (const key of [...LIST_FIELDS, 'owners', 'baseValuations']) record[key] = state[key];
  for (const [field, id] of Object.entries(TEXT_FIELDS)) record[field] = text(inputs[id]);
  for (const [field, id] of Object.entries(TICK_FIELDS)) record[field] = inputs[id] === true;
  return record;
}

// ---- the sheet and the Word file ------------------------------------------------------------------------

// Everything of the body but the land table.
const giftParts = (record, { district = DEFAULT_DISTRICT } = {}) => ({
  applicants: applicantTablesHtml(record),
  application: escapeHtml(applicationParagraph(record, { district })),
  record: escapeHtml(recordParagraph(record)),
  valuation: escapeHtml(valuationSentence(record)),
  decision: escapeHtml(decisionParagraph(record)),
});

const giftBodyHtml = (record, options = {}) => memoBodyHtml({ ...giftParts(record, options), landTable: landTableHtml(record) });

/** The preview below the letterhead. */
export const giftSheetHtml = (record, { district } = {}) => memoSheetHtml(numberLine(record), giftBodyHtml(record, { district }));

/**
 * The same preview as blocks: the land table (a row for every old parcel,
 * two hundred on a large case) is built again only when the parcels or their
 * valuations have changed, not on a keystroke in a box of the memo.
 */
export const giftSheetBlocks = (record, { district } = {}) => memoSheetBlocks(numberLine(record), {
  ...giftParts(record, { district }),
  landTable: {
    key: 'land-table',
    // What the table reads, as text: the dialogs edit parcels in place.
    deps: [JSON.stringify([record?.lands ?? null, record?.baseValuations ?? null])],
    html: () => landTableHtml(record),
  },
});

// The Word file's margins: half an inch, and room to bind on the left.
const WORD_PAGE = { margins: { top: 1.27, right: 1.27, bottom: 1.27, left: 3.175 }, fontSize: '14pt' };
const TABLE_SIZE = '12pt';

/**
 * The land table as a model table: as landTableHtml, its head repeated on a
 * new page. Its columns are as wide as their text, as on the sheet, so the
 * heads wrap alike in the print and the file.
 */
export function landTable(record) {
  const parcels = lands(record);
  const centred = (content, options = {}) => modelCell(content, { align: 'center', ...options });
  const body = parcels.map((parcel, index) => [
    ...[toNepali(index + 1), `${trimmed(parcel.vdc)} ${toNepali(trimmed(parcel.ward))}`, toNepali(trimmed(parcel.kitta)),
      orMark(text(parcel.area).trim(), '०')].map((value) => centred(value)),
    modelCell(`${orMark(trimmed(parcel.road))} / ${orMark(trimmed(parcel.class))}`, { align: 'left' }),
    centred(bold(money(valuationOf(record, parcel)))),
  ]);
  const total = sumOf(parcels.map((parcel) => valuationOf(record, parcel)));
  return table([
    row(HEAD.map((label) => centred(label)), { header: true }),
    ...body,
    [modelCell(bold('जम्मा न्युनत्तम मुल्याङ्कन:'), { colspan: 5, align: 'right' }), centred(bold(money(total)))],
    [centred(bold(`अक्षरेपि: ${words(Math.round(total))} मात्र ।`), { colspan: 6 })],
  ], { headerRows: 1, size: TABLE_SIZE });
}

/**
 * The memo as one document model: the letterhead from the settings record
 * (with none stored, the default one the sheet shows), then the memo.
 */
export function giftModel(record, { settings = null, logo = '', district = DEFAULT_DISTRICT } = {}) {
  const office = officeSettings(settings, LETTERHEAD_FALLBACK);
  return memoModel({
    office: { ...office, gov: office.gov || DEFAULT_GOV },
    logo,
    numbers: numberLine(record),
    applicants: applicantTables(record, { relField: 'relType', blankRelative: '', size: TABLE_SIZE }),
    application: applicationParagraph(record, { district }),
    record: recordParagraph(record),
    valuation: valuationSentence(record),
    landTable: landTable(record),
    decision: decisionParagraph(record),
    page: WORD_PAGE,
  });
}

/** The Word file's text (the byte-order mark first), drawn from the memo's model. */
export const giftWordDocument = (record, options = {}) => renderWordHtml(giftModel(record, options), { title: 'टिप्पणी र आदेश' });
