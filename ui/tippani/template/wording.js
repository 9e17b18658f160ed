// The valuation memo (/tippani/template.html): the office's answer to the
// house-and-road recommendations of ward offices. A list of parcels with
// their rates and valuations, the recommendation letters they rest on, the
// paragraph that names those letters, the total in figures and words, the
// page's stored record and its Word file. Pure functions over plain data;
// the page only reads fields and draws what these return.
//
// Dataset rules used here (building blocks from valuation.js):
//   local level of a parcel  the last local level, in file order, with a link
//                            of that VDC holding the typed ward (any link of
//                            that name when no ward is typed); a ward no link
//                            holds gives none, so no municipality-wide rows
//   roads                    "specific" targets by oldWard, else currentWard
//   proposed rate            "specific" targets by oldWard only
//   ward lists               an empty typed ward matches any target; an empty
//                            list never holds a typed ward
//   recommendation row       the first concordance link holding the ward
//   former VDC names         of the office's district, Nepali collation

import {
  findDistrict, formerVdcNames, locateFormerWard, proposeRate, roadOptions, rowNamesParcel, rowPrice, valuationOf,
} from '../../lib/valuation/valuation.js';
import { rapdToRopani, rapdToSqm, sqmToRopani } from '../../lib/core/area.js';
import { formatNepaliNumber, numberToNepaliWords, toEnglish, toNepali, toNepaliDate } from '../../lib/core/nepali.js';
import { escapeHtml } from '../../lib/core/html.js';
import { isRecord } from '../../lib/records/records.js';

export const MEMO_KEY = 'valuation_persistence';
export const INITIAL_FY = '०८३/८४';
export const EMPTY_PARAGRAPH = 'सिफारिस पत्रको विवरण भर्नुहोस्...';
export const REQUIRED_MESSAGE = 'गा.वि.स. र कित्ता अनिवार्य छ';
export const RESET_QUESTION = 'के तपाईं भरिएको सबै विवरण मेटाउन चाहनुहुन्छ? यो फिर्ता हुने छैन।';
export const WORD_FILE_NAME = 'मुल्याङ्कन_रिपोर्ट.doc';
export const WORD_MIME = 'application/msword';
export const INITIAL_ROADS = Object.freeze(['नभएको', 'गोरेटो बाटो', 'कच्ची बाटो', 'पक्की बाटो']);
export const CLASS_SUGGESTIONS = Object.freeze(['आवासीय', 'कृषि', 'व्यवसायिक', 'नभएको']);
// What the footer shows before the document is first built.
export const INITIAL_TOTAL_WORDS = 'जम्मा : शुन्य रूपैँया मात्र';
export const INITIAL_TOTAL_FIGURE = '०.००';
export const NO_CLASS = 'नभएको';

const SQM_MARK = ' व.मि';
// The two lines of a traditional area (R-A-P-D, then square metres) are kept
// in one text, split at this mark when drawn.
const AREA_LINE_BREAK = '\n';

const isBlank = (value) => value === null || value === undefined || String(value).trim() === '';
const trimmed = (value) => (isBlank(value) ? '' : String(value).trim());

const ROAD_WARD_FIELDS = Object.freeze(['oldWard', 'currentWard']);
const RATE_WARD_FIELDS = Object.freeze(['oldWard']);

// ---------------------------------------------------------------------------
// Suggestions and the proposed rate

/** Former VDC names of the office's district; none when the district is not in the dataset. */
export function vdcSuggestions(dataset, district) {
  if (isBlank(district) || !findDistrict(dataset, district)) return [];
  return formerVdcNames(dataset, { district, order: 'ne' });
}

/**
 * The local level whose municipality-wide rows apply to a parcel: the last
 * one with a link of that VDC holding the ward, or with any link of that
 * name when no ward is typed; null when none does.
 */
export function memoLocalLevel(dataset, vdc, ward) {
  if (!dataset || isBlank(vdc)) return null;
  return locateFormerWard(dataset, trimmed(vdc), trimmed(ward), { last: true, emptyMatches: isBlank(ward) })?.local ?? null;
}

/**
 * The rate rows that apply to a parcel of a former VDC ward, in file order:
 * the "all" rows of its local level and the "specific" rows with a target of
 * that VDC whose ward list (the first non-empty of `wardFields`) holds the
 * ward, any such target when no ward is typed. `withoutLocal` also takes
 * "all" rows that name no local level.
 */
export function memoRows(dataset, vdc, ward, { wardFields = RATE_WARD_FIELDS, withoutLocal = false } = {}) {
  if (!dataset || isBlank(vdc)) return [];
  const local = memoLocalLevel(dataset, vdc, ward);
  const rows = Array.isArray(dataset.valuations) ? dataset.valuations : [];
  const emptyMatches = isBlank(ward);
  return rows.filter((row) => {
    if (!isRecord(row)) return false;
    if (row.scope === 'all') {
      if (isBlank(row.lId)) return withoutLocal;
      return local !== null && String(row.lId) === String(local.id);
    }
    return rowNamesParcel(row, trimmed(vdc), trimmed(ward), { wardFields, emptyMatches });
  });
}

/**
 * Roads on offer for the parcel, highest price first. They replace the four
 * general kinds of road as soon as the dataset is there, even when it knows
 * no road for the parcel; without the dataset the four stay.
 */
export function roadSuggestions(dataset, vdc, ward) {
  if (!dataset) return [...INITIAL_ROADS];
  const rows = memoRows(dataset, vdc, ward, { wardFields: ROAD_WARD_FIELDS, withoutLocal: true });
  return roadOptions(rows).map(({ road }) => road);
}

/** The dataset's rate per ropani for the parcel's road and typed class, or null (leave the rate as it is). */
export function proposedRate(dataset, vdc, ward, road, typedClass) {
  if (isBlank(road)) return null;
  const row = proposeRate(memoRows(dataset, vdc, ward), trimmed(road), typedClass);
  return row ? rowPrice(row) : null;
}

/** Whether a typed class marks the land as classified (anything but empty or "नभएको"). */
export const marksClassified = (typedClass) => !isBlank(typedClass) && trimmed(typedClass) !== NO_CLASS;

// ---------------------------------------------------------------------------
// Recommendation rows and letter entries

/**
 * The recommendation row a former VDC ward calls for: its present local level
 * and ward ({ id, local, ward, chalaani: '', date: '' }), or null when there
 * is no ward or the concordance does not hold it.
 */
export function recommendationFor(dataset, vdc, ward) {
  if (!dataset || isBlank(vdc) || isBlank(ward)) return null;
  const place = locateFormerWard(dataset, trimmed(vdc), trimmed(ward));
  if (!place) return null;
  const local = trimmed(place.local?.name);
  const wardNo = trimmed(place.mapping?.wardNo);
  return { id: `${local}-${wardNo}`, local, ward: toNepali(wardNo), chalaani: '', date: '' };
}

/** The rows with `rec` appended, unless a row of that id is already there (then the same array). */
export function addRecommendation(recs, rec) {
  if (!rec || recs.some((row) => row.id === rec.id)) return recs;
  return [...recs, rec];
}

/** A typed letter number as kept: Devanagari digits. */
export const letterNumberText = (text) => toNepali(text ?? '');

/** A typed letter date as kept: Devanagari digits, "." becomes "।". */
export const letterDateText = (text) => toNepaliDate(text ?? '', { separators: '.' });

/** Letter entries of the rows whose number and date are both filled, in row order. */
export function letterEntries(recs) {
  return recs
    .filter((row) => !isBlank(row.chalaani) && !isBlank(row.date))
    .map((row) => ({ t1: row.local, t2: row.ward, t3: row.chalaani, t4: row.date }));
}

/** The memo's paragraph (plain text) from the letter entries. */
export function paragraphText(entries, classified) {
  if (!Array.isArray(entries) || entries.length === 0) return EMPTY_PARAGRAPH;
  const letters = entries.map((e) => `${e.t1} वडा नं. ${e.t2} को च.नं. ${e.t3} मिति ${e.t4}`).join(' र ');
  return `${letters} को घरबाटो सिफारिस${classified ? ' र जग्गाको वर्गिकरण समेत' : ''}`
    + 'को आधारमा तपशिलका कित्ता जग्गाहरूको न्युनतम मूल्याङ्कन निम्न बमोजिम हुने देखिन्छ ।';
}

// ---------------------------------------------------------------------------
// Parcel rows

// A typed number in either script; empty or unreadable counts as 0.
const readNumber = (value) => toEnglish(value ?? '', { ignoreCommas: true });

/** A typed rate per ropani, digits in either script, commas allowed; 0 when unreadable or below zero. */
export function readPrice(value) {
  const price = readNumber(value);
  return Number.isFinite(price) && price > 0 ? price : 0;
}

// Square metres with two decimals, Devanagari digits, no grouping.
const sqmText = (sqm) => toNepali((Number.isFinite(sqm) ? sqm : 0).toFixed(2));

/**
 * The area of a parcel from the form's fields: { areaStr, totalRopani, area },
 * where `area` is what valuationOf takes. `areaType` 'sqm' reads `sqm`, anything
 * else the four parts (`ropani`, `aana`, `paisa`, `dam`).
 */
export function parcelArea({ areaType, ropani, aana, paisa, dam, sqm }) {
  if (areaType === 'sqm') {
    const value = readNumber(sqm);
    return { areaStr: `${toNepali(value)}${SQM_MARK}`, totalRopani: sqmToRopani(value), area: { sqm: value } };
  }
  const parts = [ropani, aana, paisa, dam].map(readNumber);
  const sqmValue = rapdToSqm(...parts);
  return {
    areaStr: `${parts.map((part) => toNepali(part)).join('-')}${AREA_LINE_BREAK}(${sqmText(sqmValue)}${SQM_MARK})`,
    totalRopani: rapdToRopani(...parts),
    area: { ropani: parts[0], aana: parts[1], paisa: parts[2], daam: parts[3] },
  };
}

/**
 * Valuation in whole rupees: area in ropani times the rate, rounded up, worked
 * on exact decimals. `area` as parcelArea gives it; a square-metre area counts
 * only above zero.
 */
export function parcelValuation(area, price) {
  if (area && 'sqm' in area) return area.sqm > 0 ? valuationOf({ sqm: area.sqm }, price) : 0;
  return valuationOf({ ...area, sqm: 0 }, price);
}

/**
 * The parcel row the form describes, or null when the VDC or parcel number
 * is missing. `fields`: vdc, ward, kitta, areaType, ropani, aana, paisa, dam,
 * sqm, road, category, price (all as typed).
 */
export function parcelRow(fields) {
  const vdc = trimmed(fields.vdc);
  const kitta = trimmed(fields.kitta);
  if (vdc === '' || kitta === '') return null;
  const price = readPrice(fields.price);
  const { areaStr, totalRopani, area } = parcelArea(fields);
  return {
    vdc,
    ward: toNepali(trimmed(fields.ward)),
    kitta: toNepali(kitta),
    areaStr,
    totalRopani,
    road: trimmed(fields.road),
    cat: trimmed(fields.category),
    price,
    minValue: parcelValuation(area, price),
  };
}

/** The lines an area text is drawn in: the main one, then any smaller one below it. */
export const areaLines = (areaStr) => String(areaStr ?? '').split(AREA_LINE_BREAK);

/** Sum of the rows' valuations (unreadable ones count 0). */
export function memoTotal(rows) {
  return rows.reduce((sum, row) => sum + (Number(row.minValue) || 0), 0);
}

/** The total in words as the memo's footer writes it. */
export const totalWords = (total) => numberToNepaliWords(total, { wrap: 'total' });

// ---------------------------------------------------------------------------
// The stored record

/**
 * An empty page record. Beside the recommendation rows, letter entries,
 * parcels and fiscal year it keeps whether the land is marked classified, so
 * that a reload does not silently drop that phrase from the paragraph.
 */
export const emptyMemo = () => ({ activeRecs: [], upper: [], lower: [], fy: INITIAL_FY, classified: false });

const isListOfRecords = (value) => value === undefined || (Array.isArray(value) && value.every(isRecord));

/**
 * Whether a parsed value can be the page record: an object whose lists, when
 * present, are lists of objects. Anything else is kept aside, not half-read.
 */
export const isMemoRecord = (value) => isRecord(value)
  && isListOfRecords(value.activeRecs) && isListOfRecords(value.upper) && isListOfRecords(value.lower)
  && (value.fy === undefined || typeof value.fy === 'string' || typeof value.fy === 'number')
  && (value.classified === undefined || typeof value.classified === 'boolean');

const text = (value) => (typeof value === 'string' ? value : (typeof value === 'number' ? String(value) : ''));
const number = (value) => {
  const n = typeof value === 'number' ? value : readNumber(value);
  return Number.isFinite(n) ? n : 0;
};

/** The page record with every field in its expected type (a record from isMemoRecord, or anything). */
export function normaliseMemo(value) {
  if (!isMemoRecord(value)) return emptyMemo();
  const list = (items) => (Array.isArray(items) ? items : []);
  return {
    activeRecs: list(value.activeRecs).map((row) => ({
      id: text(row.id), local: text(row.local), ward: text(row.ward), chalaani: text(row.chalaani), date: text(row.date),
    })),
    upper: list(value.upper).map((e) => ({ t1: text(e.t1), t2: text(e.t2), t3: text(e.t3), t4: text(e.t4) })),
    lower: list(value.lower).map((row) => ({
      vdc: text(row.vdc),
      ward: text(row.ward),
      kitta: text(row.kitta),
      areaStr: text(row.areaStr),
      totalRopani: number(row.totalRopani),
      road: text(row.road),
      cat: text(row.cat),
      price: number(row.price),
      minValue: number(row.minValue),
    })),
    fy: value.fy === undefined ? INITIAL_FY : text(value.fy),
    classified: value.classified === true,
  };
}

// The page's codec: the three lists are the state, the fiscal year and the
// classification tick its fields.
export const valuationMemoCodec = {
  isValid: isMemoRecord,
  read: (stored) => {
    const { activeRecs, upper, lower, fy, classified } = normaliseMemo(stored);
    return { state: { activeRecs, upper, lower }, inputs: { fy, is_classified: classified } };
  },
  write: (state, inputs) => ({ ...state, fy: inputs.fy, classified: inputs.is_classified === true }),
};

// ---------------------------------------------------------------------------
// The table and the Word file

const areaHtml = (areaStr) => {
  const [first, ...rest] = areaLines(areaStr);
  return escapeHtml(first) + rest.map((line) => `<br><small>${escapeHtml(line)}</small>`).join('');
};

/**
 * Body rows of the parcel table as HTML, user text escaped. With `actions`
 * each row ends in a "✕" button carrying its index in data-index.
 */
export function parcelRowsHtml(rows, district, { actions = false, cellAttributes = '' } = {}) {
  return rows.map((row, index) => {
    const cells = [
      toNepali(index + 1),
      escapeHtml(district),
      escapeHtml(row.vdc),
      escapeHtml(row.ward),
      escapeHtml(row.kitta),
      areaHtml(row.areaStr),
      escapeHtml(row.road),
      escapeHtml(row.cat),
      formatNepaliNumber(row.price),
      formatNepaliNumber(row.minValue),
    ].map((cell) => `<td${cellAttributes}>${cell}</td>`);
    if (actions) {
      cells.push(`<td class="no-print"><button type="button" class="del-parcel" data-index="${index}" aria-label="मेटाउनुहोस्">✕</button></td>`);
    }
    return `<tr>${cells.join('')}</tr>`;
  }).join('');
}

export const TABLE_HEADINGS = Object.freeze([
  'क्र.सं.', 'जिल्ला', 'साविक गा.वि.स.', 'वडा', 'कि.नं.', 'क्षेत्रफल', 'घरबाटो', 'वर्गिकरण', 'मूल्य प्रति रोपनी', 'न्युनतम मूल्य',
]);

// The columns' shares of the Word table as the printout lays them out.
// Writer shares columns without widths out evenly, which wraps the longer
// heads and the area that the printout keeps on one line.
const WORD_COLUMN_WIDTHS = Object.freeze([6, 8, 16, 5, 7, 11, 10, 10, 15, 12]);
const WORD_CELL_STYLE = 'font-size:12.5pt;line-height:1.2';

/** The figure and the words of the footer for the rows. */
export function memoFooter(rows) {
  const total = memoTotal(rows);
  return { words: totalWords(total), figure: formatNepaliNumber(total) };
}

/**
 * The document on screen as its blocks: the letterhead's place (drawn by the
 * shared letterhead script), the paragraph, and the table with one "✕" per
 * row. With no parcel the footer reads as on a page never built.
 */
export function sheetBlocks({ paragraph, rows, district }) {
  const { words, figure } = rows.length ? memoFooter(rows) : { words: INITIAL_TOTAL_WORDS, figure: INITIAL_TOTAL_FIGURE };
  const head = [...TABLE_HEADINGS.map((h) => `<th>${h}</th>`), '<th class="no-print">Action</th>'].join('');
  return [
    '<div id="common-header-container"></div>',
    `<p id="out_paragraph">${escapeHtml(paragraph)}</p>`,
    `<table id="memo_table"><thead><tr>${head}</tr></thead>`
      + `<tbody id="memo_body">${parcelRowsHtml(rows, district, { actions: true })}</tbody>`
      + `<tfoot><tr><td colspan="9" id="total_words">${escapeHtml(words)}</td><td id="total_figure">${figure}</td>`
      + '<td class="no-print"></td></tr></tfoot></table>',
  ];
}

const LETTERHEAD_STYLE = {
  gov: 'font-size:10pt;line-height:12pt',
  ministry: 'font-size:11pt;line-height:13pt',
  dept: 'font-size:13pt;line-height:15pt',
  office: 'font-size:17pt;line-height:20pt',
  addr: 'font-size:12pt;line-height:14pt',
};

/**
 * The Word file's HTML (without the byte-order mark the file starts with).
 * `lines`: the letterhead's lines [{ field, text }] (settings.letterheadLines);
 * `logo`: the emblem's data address; `paragraph`: the memo's text; `rows`:
 * the parcel rows; `district`: the office's district.
 */
export function wordDocumentHtml({ lines, logo, paragraph, rows, district }) {
  const { words, figure } = memoFooter(rows);
  // Word does not pass a cell's colour on to its paragraphs reliably, so each line carries its own.
  const letterhead = lines.map(({ field, text: line }) => `<p align="center" style="margin:0;padding:0;color:#ff0000;${LETTERHEAD_STYLE[field] ?? ''}">`
    + `<b>${escapeHtml(line)}</b></p>`).join('');
  // Writer leaves the style sheet's cell rules out of table cells: each
  // cell carries its own size.
  const cell = ` style="${WORD_CELL_STYLE}"`;
  const head = TABLE_HEADINGS.map((h, i) => `<th width="${WORD_COLUMN_WIDTHS[i]}%" style="width:${WORD_COLUMN_WIDTHS[i]}%;${WORD_CELL_STYLE}">${h}</th>`).join('');
  const cols = WORD_COLUMN_WIDTHS.map((w) => `<col width="${w}%">`).join('');
  return `<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word" xmlns="http://www.w3.org/TR/REC-html40">
<head><meta charset="utf-8"><title>न्युनतम मुल्याङकन रिपोर्ट</title>
<style>
@page { size: 8.5in 11in; margin: 0.5in 0.5in 0.5in 1.25in; }
@page WordSection1 { size: 8.5in 11in; margin: 0.5in 0.5in 0.5in 1.25in; }
div.WordSection1 { page: WordSection1; }
body { font-family: 'Mukta', 'Arial Unicode MS'; font-size: 14pt; }
.memo-table { border-collapse: collapse; width: 100%; }
.memo-table th, .memo-table td { border: 1pt solid black; padding: 2pt; text-align: center; font-size: 12.5pt; line-height: 1.2; }
</style></head>
<body><div class="WordSection1">
<table width="100%" border="0" cellspacing="0" cellpadding="0" style="width:100%;border-collapse:collapse"><tr>
<td width="15%" style="width:15%;vertical-align:middle"><img src="${escapeHtml(logo ?? '')}" width="75" height="75" alt=""></td>
<td width="70%" align="center" style="width:70%;text-align:center;color:#ff0000;vertical-align:middle">${letterhead}</td>
<td width="15%" style="width:15%"></td>
</tr></table>
<table width="100%" border="0" cellspacing="0" cellpadding="0" style="width:100%;border-collapse:collapse;margin:0 0 12pt 0"><tr>
<td width="100%" style="border-top:1.5pt solid black;border-bottom:0.5pt solid black;margin:0 0 12pt 0;padding:0;height:2pt;font-size:1pt;line-height:2pt;mso-line-height-rule:exactly">&nbsp;</td>
</tr></table>
<p style="text-align:justify;line-height:1.3;margin:0 0 8pt 0">${escapeHtml(paragraph)}</p>
<table class="memo-table" width="100%" border="1" cellspacing="0" cellpadding="2">${cols}<thead><tr>${head}</tr></thead>
<tbody>${parcelRowsHtml(rows, district, { cellAttributes: cell })}</tbody>
<tfoot><tr><td colspan="9" align="right" style="text-align:right;${WORD_CELL_STYLE}">${escapeHtml(words)}</td><td${cell}>${figure}</td></tr></tfoot>
</table>
</div></body></html>`;
}
