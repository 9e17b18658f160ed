// The mutation memo's frame, shared by the court-decision and the gift-deed
// memos: the readers of a stored flat record that may hold anything, the
// page's conversions, the applicant tables, the number line, the table cells,
// the sheet (title, number line, paragraphs, land table, decision) and the
// whole memo as a document model (the Word file's). Each memo writes its own
// paragraphs into it. Every value a user typed is escaped here; functions
// ending in Html give markup, the model keeps it as text.
//
//   text(v), trimmed(v), entries(v), texts(v)          readers of stored values
//   nep(v), nepDate(v), readAmount(v), money(v)        the memos' conversions
//   applicantNames(record), splitRows(record, parcel)  names; a parcel's current parcels
//   itemAreaText(item)                                 an area as the land table prints it
//   applicantTablesHtml(record, { relField, blankRelative, cellStyle })
//   numberLine(record), numberLineHtml(numbers, style)
//   TD, td(html, { style, span, rows }), th(label, …)   the memo tables' cells
//   memoBodyHtml(parts), memoSheetHtml(numbers, body), memoSheetBlocks(numbers, parts)
//   applicantTables(record, { relField, blankRelative, size })  the applicant tables as model tables
//   memoModel({ office, logo, numbers, applicants, application, record, valuation,
//               landTable, decision, page, numberSize })   the memo as a document model

import { escapeHtml } from '../core/html.js';
import { BLANK_MARK, formatMoneyWithWords, toEnglish, toNepali, toNepaliDate } from '../core/nepali.js';
import { AREA_SYSTEMS, applicantTablesHtml as blockApplicantTables, parcelArea } from '../entries/blocks.js';
import { isRecord } from '../records/records.js';
import { bold, cell, documentModel, heading, letterhead, numberLine as numberLineBlock, paragraph, table } from './model.js';

// The office's district when its settings name none.
export const DEFAULT_DISTRICT = 'सिन्धुपाल्चोक';
// Rupees a year owed for a mutation applied for late.
export const LATE_FEE_PER_YEAR = 500;

// Readers of a stored record that may hold anything.
export const text = (value) =>
  typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
export const trimmed = (value) => text(value).trim();
export const entries = (value) => (Array.isArray(value) ? value.filter(isRecord) : []);
export const texts = (value) => (Array.isArray(value) ? value.map(text) : []);
const orBlank = (value) => (value === '' ? BLANK_MARK : value);
const own = (object, key) => (isRecord(object) && Object.hasOwn(object, key) ? object[key] : undefined);

// ---- conversions ---------------------------------------------------------------

/** Devanagari digits; the number 0 prints nothing (a zero valuation becomes "-"). */
export const nep = (value) => toNepali(value, { zeroAsEmpty: true });
export const nepDate = (value) => toNepaliDate(text(value));
/** A typed amount, rate or area; grouping commas are not decimal stops ("15,00,000" is 1500000). */
export const readAmount = (value) => toEnglish(value, { ignoreCommas: true });
/** "१,५०,००० (एक लाख पचास हजार रूपैँया)" */
export const money = (value) => formatMoneyWithWords(value);

// ---- names and parcels ------------------------------------------------------------

export const applicantNames = (record) => entries(record?.applicants).map((a) => trimmed(a.name)).filter(Boolean);

/** The current-parcel rows of an old parcel (none when it was not split). */
export const splitRows = (record, parcel) => entries(own(record?.haalKittas, String(parcel.id)));

/** "{sqm} व.मि." when the square metres are above zero, else "{r}-{a}-{p}-{d}"; also the valuation dialog's area cell. */
export const itemAreaText = (item) => (readAmount(item.sqm) > 0 ? parcelArea(item, AREA_SYSTEMS.metric) : parcelArea(item, AREA_SYSTEMS.traditional));

// ---- number line and tables -------------------------------------------------------

/** The two ends of the number line, plain text: { number: "मि.नं. …", date: "मितिः …" }. */
export const numberLine = (record) => ({
  number: `मि.नं. ${orBlank(nep(trimmed(record?.in_misnum)))}`,
  date: `मितिः ${orBlank(nepDate(trimmed(record?.in_misdate)))}`,
});

const CELL = 'border:1px solid black; padding:2px 4px; line-height:1.3; font-size:13pt;';

// The gift-deed memo keeps its relation under `relType`, prints empty relatives
// empty and leaves the cells' padding and type size to its style sheets.
export const applicantTablesHtml = (record, { relField = 'rel_type', blankRelative = '...', cellStyle = CELL } = {}) =>
  blockApplicantTables(entries(record?.applicants), {
    relField, blankRelative, cellStyle, headStyle: ' font-weight:bold; background:#eeeeee;',
  });

export const TD = 'border:1px solid black; padding:4px; text-align:center;';
export const td = (html, { style = TD, span = 0, rows = 0 } = {}) =>
  `<td${span ? ` colspan="${span}"` : ''}${rows ? ` rowspan="${rows}"` : ''} style="${style}">${html}</td>`;
export const th = (label, { span = 0, rows = 0, style = TD } = {}) =>
  `<th${span ? ` colspan="${span}"` : ''}${rows ? ` rowspan="${rows}"` : ''} style="${style}">${label}</th>`;

// ---- the sheet -------------------------------------------------------------------

/** The number line ({ number, date } as numberLine gives them) as a two-cell table. */
export const numberLineHtml = ({ number, date }, style) =>
  `<table class="number-line" style="width:100%; border-collapse:collapse; ${style}"><tr>`
  + `<td style="text-align:left;">${escapeHtml(number)}</td><td style="text-align:right;">${escapeHtml(date)}</td></tr></table>`;

/** Applicant tables to the decision; every part is markup with the typed values escaped. */
const memoHeadHtml = ({ applicants, application, record, valuation, salutationStyle = '' }) =>
  `${applicants}<p${salutationStyle ? ` style="${salutationStyle}"` : ''}>श्रीमान्,</p>`
  + `<p id="out_application">${application}</p><p id="out_record">${record}</p>`
  + `<p id="out_intro_napi">${valuation}</p>`;
const decisionBlockHtml = (decision) => `<p id="out_decision">${decision}</p>`;

export const memoBodyHtml = (parts) => `${memoHeadHtml(parts)}${parts.landTable}${decisionBlockHtml(parts.decision)}`;

const SHEET_TITLE = '<div style="text-align:center; font-weight:bold; font-size:19px; text-decoration:underline;">टिप्पणी र आदेश</div>';

/** The preview below the letterhead: title, number line, body. */
const sheetHeadHtml = (numbers) =>
  `${SHEET_TITLE}${numberLineHtml(numbers, 'font-weight:bold; font-size:14px; border-bottom:1px solid #9ca3af; margin-bottom:10px;')}`;
export const memoSheetHtml = (numbers, bodyHtml) => `${sheetHeadHtml(numbers)}${bodyHtml}`;

/**
 * The same preview as blocks for the page core: everything down to
 * the valuation sentence, the land table, the decision. `parts.landTable`
 * may be a block { key, deps, html() }, rebuilt only when its deps change.
 */
export const memoSheetBlocks = (numbers, parts) =>
  [`${sheetHeadHtml(numbers)}${memoHeadHtml(parts)}`, parts.landTable, decisionBlockHtml(parts.decision)];

// ---- the memo as a document model ---------------------------------------------------

const APPLICANT_GROUPS = [
  { rel: 'father', labels: ['बाबुको नाम', 'बाजेको नाम'] },
  { rel: 'husband', labels: ['पतिको नाम', 'ससुराको नाम'] },
];
const HEAD_CELL = { align: 'center', bold: true, header: true, background: '#eeeeee' };

/** The applicants as the sheet lists them (one table for those named by their father, one by their husband), as model tables. */
export function applicantTables(record, { relField = 'rel_type', blankRelative = '...', size } = {}) {
  const apps = entries(record?.applicants);
  const relative = (value) => (trimmed(value) === '' ? blankRelative : text(value));
  let serial = 0;
  return APPLICANT_GROUPS.map(({ rel, labels }) => {
    const rows = apps.filter((a) => (a[relField] === 'husband' ? 'husband' : 'father') === rel);
    if (!rows.length) return null;
    const head = ['क्र.सं.', 'निवेदकको नाम', ...labels, 'स्थायी ठेगाना'].map((label) => cell(label, HEAD_CELL));
    const body = rows.map((a) => {
      serial += 1;
      return [cell(toNepali(serial), { align: 'center' }), cell(bold(text(a.name))), relative(a.f), relative(a.gf),
        `${text(a.addr)}, ${text(a.dist)}`];
    });
    return table([head, ...body], { widths: [8, 26, 21, 21, 24], headerRows: 1, size });
  }).filter(Boolean);
}

/**
 * The whole memo, letterhead to decision, as one document model.
 * office: the letterhead's lines ({ gov, ministry, dept, office, addr });
 * numbers: { number, date } as numberLine gives them; applicants: model
 * tables; application, record, valuation, decision: paragraph content (runs);
 * landTable: a model table; page: the model's page settings.
 */
export function memoModel({
  office, logo = '', numbers, applicants = [], application, record, valuation, landTable, decision,
  page = {}, numberSize = '13pt',
}) {
  const body = (content) => paragraph(content, { align: 'justify', after: '5pt' });
  return documentModel({
    page,
    blocks: [
      letterhead(office ?? {}, { emblemSrc: logo, emblemWidth: '75px' }),
      heading('टिप्पणी र आदेश', { size: '18pt', after: '6pt' }),
      numberLineBlock(numbers.number, numbers.date, { size: numberSize, bold: true, after: '6pt' }),
      ...applicants,
      paragraph('श्रीमान्,', { before: '12pt', after: '5pt' }),
      body(application), body(record), body(valuation),
      landTable,
      body(decision),
    ],
  });
}
