// The inheritance memo's valuation and fee engine: each parcel's minimum
// value from its area and the dataset's rate, the heirs' share, earlier
// purchase prices and houses, the total valuation (कुल थैली अंक) in figures
// and words, the service fee and capital-gains tax band from the revenue
// master data, the late-fee tick, and the memo's fee, house-road and
// valuation texts. Pure functions over the page's plain records.
//
// Money is whole rupees rounded up, judged on the exact value: areas, rates,
// shares and prices are carried as exact fractions (guthi.js), so 1-0-0-0 at
// 1,00,000 with a 7% share is 7,000, where binary arithmetic gives
// 7,000.000000000001 and would charge a rupee more.
//
// Exports:
//   MEMO_SQM_PER_ROPANI                    508.72, this memo's own figure
//   readNumber(text)                       a typed amount, 0 when unreadable
//   emptyAreaRecord()                      a parcel's valuation record, empty, rate ०
//   withAreaRecords(areas, parcels)        a record for every parcel that has none
//   withPercent(areas, percentText)        every record's share set to one value
//   vdcSuggestions(dataset)                former VDC names for l_vdc
//   localLevelOf(dataset, vdc, ward)       { name, wardNo } of a parcel, or null
//   roadSuggestions(dataset, vdc, ward)    road names, highest price first
//   lookupRate(dataset, { vdc, ward, road, cat }) rate per ropani, or null
//   areaInRopani(record), areaText(record, { decimalMark })
//   minimumValue(record, { shareApplies }), purchaseValue(price, record, { shareApplies })
//   valuationSummary({...})                rows, sums and the total T
//   totalText(n)                           a total in running text (Devanagari, "।")
//   amountInWords(n)                       Nepali words of a whole amount
//   serviceFeeAndTax(master, { province, relType, total, period })
//   lateTick(applicationDate, deathDate)   tick, untick, or null to leave it
//   houseEntryText, houseRoadText, feesText  runs of the document model
//   houseEntryListHtml                     the panel's list row (markup)
//   recommendationRowsFromParcels,
//   valuationParagraph, valuationTable, valuationBlocks   blocks of the document model

import { escapeHtml } from '../../lib/core/html.js';
import { bold as boldText, cell, joinNepali, paragraph, row, runsOf, table } from '../../lib/document/model.js';
import { BLANK_MARK, dateToDays, n2e, nepaliJoin, numberToNepaliWords, toLatinDigits, toNepali } from '../../lib/core/nepali.js';
import { formerVdcNames, locateFormerWard, rowNamesParcel, roadOptions, proposeRate, rowPrice } from '../../lib/valuation/valuation.js';
import { mutationMemoFees, masterProvinceName } from '../../lib/valuation/fees.js';
import { ZERO, exact, add, mul, div, compare, ceilWhole, toNumber } from '../../lib/core/exact.js';
import { isRecord, ownValue, setKey } from '../../lib/records/records.js';

// This memo has always divided square metres by 508.72, not by the 508.74
// of the area tools (area.js); its valuations, and the offices' files made
// with it, rest on that figure, so it is kept on purpose.
export const MEMO_SQM_PER_ROPANI = 508.72;

const SQM_PER_ROPANI = exact('508.72');
const HUNDRED = exact(100);
const PART_WEIGHTS = [['r', 1], ['a', 16], ['p', 64], ['d', 256]];
const FALLBACK_ROADS = Object.freeze(['गोरेटो बाटो', 'नभएको', 'कच्ची मोटर बाटो']);

const text = (value) => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '');
const isBlank = (value) => text(value).trim() === '';
const list = (value) => (Array.isArray(value) ? value : []);
const bold = (value) => `<b>${escapeHtml(value)}</b>`;
const boldRun = (value) => boldText(text(value));

// ---- reading numbers ----------------------------------------------------------

// Digits of either script, everything but digits and "." dropped. The point
// closing "रु." or "कि.नं." is dropped too: "रु. ५००" is 500, not 0.5.
export const readNumber = (value) => n2e(value);

const exactOf = (value) => exact(readNumber(value));

// ---- the parcels' valuation records ---------------------------------------------

export const emptyAreaRecord = () => ({ r: '', a: '', p: '', d: '', sqm: '', path: '', cat: '', rate: '०', percent: '१००' });

const recordOf = (areas, key) => {
  const record = ownValue(areas, key);
  return isRecord(record) ? record : emptyAreaRecord();
};

export function withAreaRecords(areas, parcels) {
  const out = isRecord(areas) ? { ...areas } : {};
  for (const parcel of list(parcels)) {
    const key = parcel?.key;
    if (typeof key !== 'string' || isRecord(ownValue(out, key))) continue;
    setKey(out, key, emptyAreaRecord());
  }
  return out;
}

export function withPercent(areas, percentText) {
  const out = {};
  for (const [key, record] of Object.entries(isRecord(areas) ? areas : {})) {
    setKey(out, key, isRecord(record) ? { ...record, percent: text(percentText) } : record);
  }
  return out;
}

// ---- the valuation dataset ---------------------------------------------------------

export const vdcSuggestions = (dataset) => formerVdcNames(dataset, { order: 'codepoint' });

// The first local level, in file order, with a link of that VDC whose former
// wards hold the ward (an empty ward or ward list matches).
const placeOf = (dataset, vdc, ward) => locateFormerWard(dataset, vdc, text(ward).trim(), { emptyMatches: true });

export function localLevelOf(dataset, vdc, ward) {
  const place = placeOf(dataset, vdc, ward);
  if (!place) return null;
  return { name: text(place.local?.name), wardNo: toNepali(text(place.mapping?.wardNo)) };
}

function rowsForParcel(dataset, vdc, ward, wardFields, { textTargets = false } = {}) {
  const local = placeOf(dataset, vdc, ward)?.local ?? null;
  const w = text(ward).trim();
  return list(dataset?.valuations).filter((row) => {
    const municipalityWide = row?.scope === 'all' || (textTargets && typeof row?.targets === 'string');
    if (municipalityWide) return local !== null && String(row?.lId) === String(local.id);
    return rowNamesParcel(row, vdc, w, { wardFields, emptyMatches: true });
  });
}

export function roadSuggestions(dataset, vdc, ward) {
  const roads = roadOptions(rowsForParcel(dataset, vdc, ward, ['oldWard', 'currentWard'])).map((option) => option.road);
  return roads.length ? roads : [...FALLBACK_ROADS];
}

export function lookupRate(dataset, { vdc = '', ward = '', road = '', cat = '' } = {}) {
  if (isBlank(road)) return null;
  const rows = rowsForParcel(dataset, vdc, ward, ['oldWard', 'oldW', 'currentWard'], { textTargets: true });
  const row = proposeRate(rows, road, cat);
  const price = row ? rowPrice(row) : 0;
  return price > 0 ? price : null;
}

// ---- area and values ----------------------------------------------------------------

function ropaniExact(record) {
  const r = isRecord(record) ? record : {};
  if (!isBlank(r.sqm)) return div(exactOf(r.sqm), SQM_PER_ROPANI);
  return PART_WEIGHTS.reduce((sum, [field, weight]) => add(sum, div(exactOf(r[field]), exact(weight))), ZERO);
}

export const areaInRopani = (record) => toNumber(ropaniExact(record));

export function areaText(record, { decimalMark = '।' } = {}) {
  const r = isRecord(record) ? record : {};
  if (!isBlank(r.sqm)) return `${toNepali(text(r.sqm).trim()).split('.').join(decimalMark)} व.मि.`;
  return PART_WEIGHTS.map(([field]) => (isBlank(r[field]) ? '०' : toNepali(text(r[field]).trim()))).join('-');
}

const percentOf = (record) => exactOf(isRecord(record) ? record.percent : '');

function minimumExact(record, { shareApplies = false } = {}) {
  let value = mul(exactOf(record?.rate), ropaniExact(record));
  const pc = percentOf(record);
  if (shareApplies && compare(pc, ZERO) > 0 && compare(pc, HUNDRED) < 0) value = div(mul(value, pc), HUNDRED);
  return value;
}

export const minimumValue = (record, options = {}) => ceilWhole(minimumExact(record, options));

// A share of 0 makes the purchase value 0 and one above 100 raises it: the
// share is applied as typed, unlike the minimum value's.
export function purchaseValue(priceText, record, { shareApplies = false } = {}) {
  let value = exactOf(priceText);
  if (shareApplies) value = div(mul(value, percentOf(record)), HUNDRED);
  return ceilWhole(value);
}

export function valuationSummary({
  parcels = [], areas = {}, purchasePrices = {}, bulk = '', houseEntries = [], addHouse = false, shareApplies = false,
} = {}) {
  const rows = list(parcels).map(({ key, vdc, ward, kitta }) => {
    const record = recordOf(areas, key);
    const mv = minimumValue(record, { shareApplies });
    const pv = purchaseValue(ownValue(purchasePrices, key) ?? '', record, { shareApplies });
    return { key, vdc, ward, kitta, mv, pv, kept: Math.max(mv, pv), above: pv > mv };
  });
  const mvSum = rows.reduce((sum, row) => sum + row.mv, 0);
  const keptSum = rows.reduce((sum, row) => sum + row.kept, 0);
  // Typed amounts may carry decimals; they are added exactly.
  const bulkExact = exactOf(bulk);
  const houses = addHouse ? list(houseEntries).reduce((sum, entry) => add(sum, exactOf(entry?.price)), ZERO) : ZERO;
  const base = compare(bulkExact, exact(keptSum)) > 0 ? bulkExact : exact(keptSum);
  return {
    rows, mvSum, keptSum, bulk: toNumber(bulkExact), houseSum: toNumber(houses), total: toNumber(add(base, houses)),
  };
}

// ---- words, fees and the late tick ------------------------------------------------------

export const totalText = (n) => toNepali(n).split('.').join('।');

export const amountInWords = (n) => numberToNepaliWords(n, { arba: true });

export function serviceFeeAndTax(master, { province, relType = 'inside', total = 0, period = 'old' } = {}) {
  const result = mutationMemoFees(master, {
    province: masterProvinceName(province), generation: relType === 'outside' ? 'outside' : 'inside', total, period,
  });
  return result && { fee: result.serviceFee, tax: result.tax };
}

// A month counts as 32 days here, as the office has always counted it.
const LATE_AFTER_DAYS = 36;

export function lateTick(applicationDate, deathDate) {
  const applied = dateToDays(applicationDate, { monthLength: 32 });
  const died = dateToDays(deathDate, { monthLength: 32 });
  if (!(applied > 0 && died > 0)) return null;
  return applied - died >= LATE_AFTER_DAYS;
}

// ---- house entries and house-road recommendations ------------------------------------------

const houseCount = (entry) => {
  const n = Number(toLatinDigits(text(entry?.count)).trim());
  return Number.isInteger(n) && n > 0 ? n : 1;
};

const kittaNumbers = (entry) => list(entry?.ks).map((k) => toNepali(text(k)));

// The memo's pieces below are runs of the document model (bold marked, text
// kept as typed); houseEntryListHtml is markup for the panel's list.
export function houseEntryText(entry) {
  const numbers = joinNepali(kittaNumbers(entry).map((n) => boldRun(n)));
  const price = boldRun(toNepali(text(entry?.price)));
  const count = houseCount(entry);
  return count === 1
    ? runsOf(['कि.नं. ', numbers, ' मा भएको घरको मुल्य रू. ', price])
    : runsOf(['कि.नं. ', numbers, ' मा भएका ', boldRun(toNepali(count)), ' वटा घरहरूको मुल्य रू. ', price]);
}

export function houseEntryListHtml(entry) {
  return `कि.नं. ${bold(kittaNumbers(entry).join(', '))} मा ${bold(toNepali(houseCount(entry)))}`
    + ` वटा घरको मूल्य रू. ${bold(toNepali(text(entry?.price)))}`;
}

const orMark = (value) => (isBlank(value) ? BLANK_MARK : text(value));

export function houseRoadText(hrRecs) {
  const rows = list(hrRecs).filter(isRecord);
  if (!rows.length) return runsOf(`${BLANK_MARK} ${BLANK_MARK} नं. वडा कार्यालयको च.नं. ${BLANK_MARK} मिति ${BLANK_MARK} को घरबाटो सिफारिस`);
  const pieces = rows.map((row, i) => {
    const loc = text(row.loc).trim();
    const same = loc !== '' && i > 0 && loc === text(rows[i - 1].loc).trim();
    const local = same ? 'ऐ.' : orMark(row.loc);
    return [boldRun(`${local} ${orMark(row.ward)}`), ' नं. वडा कार्यालयको च.नं. ', boldRun(orMark(row.sc)), ' मिति ', boldRun(orMark(row.sd))];
  });
  return runsOf([joinNepali(pieces), ' को घरबाटो सिफारिस']);
}

export function recommendationRowsFromParcels(dataset, groups, hrRecs) {
  const rows = list(hrRecs).map((row) => (isRecord(row) ? { ...row } : row));
  const present = (loc, ward) => rows.some((row) => isRecord(row)
    && text(row.loc).trim() === loc && text(row.ward).trim() === ward);
  for (const group of list(groups)) {
    if (!isRecord(group)) continue;
    const level = localLevelOf(dataset, group.vdc, group.ward);
    if (!level || present(level.name.trim(), level.wardNo)) continue;
    rows.push({ loc: level.name, ward: level.wardNo, sc: '', sd: '' });
  }
  return rows;
}

// ---- the fee text -------------------------------------------------------------------------

function valuationSentence(summary) {
  const total = boldRun(totalText(summary.total));
  const words = boldRun(amountInWords(summary.total));
  const tail = ['आधारमा कायम भएको कुल थैली अंक रू. ', total, ' अक्षेरेपी ', words, ' रूपैयाँको '];
  if (summary.bulk > summary.keptSum) return [', साविक जम्मा खरिद मुल्य समेतको ', tail];
  const above = list(summary.rows).filter((row) => row.above);
  if (above.length) {
    const numbers = joinNepali(above.map((row) => boldRun(toNepali(text(row.kitta)))));
    const landWord = above.length > 1 ? 'का जग्गाहरूको' : 'को जग्गाको';
    return [', कि.नं. ', numbers, ` ${landWord} खरिद मुल्य समेतको `, tail];
  }
  return ['समेतको ', tail];
}

export function feesText({
  province = '', feeS = '', late = false, feeL = '', tax = 0, recHouse = false,
  summary = null, houseEntries = [], addHouse = false,
} = {}) {
  const parts = [[`${text(province)}को आर्थिक ऐन बमोजिमको सेवा शुल्क रू. `, boldRun(feeS)]];
  if (late) parts.push(['विलम्ब शुल्क रू. ', boldRun(feeL)]);
  if (Number(tax) > 0) parts.push(['पुँजीगत लाभकर रू. ', boldRun(toNepali(tax))]);
  const fees = joinNepali(parts);
  if (!recHouse || !summary) return fees;
  const houses = addHouse ? list(houseEntries).filter(isRecord) : [];
  const housesText = houses.length ? [joinNepali(houses.map(houseEntryText)), ' '] : '';
  return runsOf([housesText, valuationSentence(summary), fees]);
}

// ---- the valuation block of the memo ----------------------------------------------------------

const CONFIRMED = 'भनि रजिष्ट्रेशन फाँटबाट भिडी आएको';

export function valuationParagraph({ hrRecs = [], confirmed = false } = {}) {
  return paragraph([houseRoadText(hrRecs), `को आधारमा देहाय बमोजिम न्युनत्तम मुल्याङ्कन कायम हुने ${confirmed ? CONFIRMED : ''} ।`]);
}

const dash = (value) => (isBlank(value) ? '-' : text(value));
const HEAD_SHADE = '#e5e7eb';

export function valuationTable({ parcels = [], areas = {}, shareApplies = false } = {}) {
  const entries = list(parcels).map((parcel) => {
    const record = recordOf(areas, parcel?.key);
    return { parcel, record, pc: shareApplies ? toNumber(percentOf(record)) : 100 };
  });
  const percents = [...new Set(entries.map((entry) => entry.pc))].sort((a, b) => b - a);
  let serial = 0;
  let mvSum = 0;
  const body = percents.flatMap((pc) => {
    const heading = shareApplies && pc < 100 ? `न्युनत्तम मुल्य (${toNepali(pc)}% जग्गाको)` : 'न्युनत्तम मुल्य';
    const head = row(['क्र.सं.', 'गा.वि.स.', 'कि.नं.', 'क्षेत्रफल', 'बाटो / वर्गिकरण', heading]
      .map((h) => cell(h, { background: HEAD_SHADE })), { bold: true });
    const rows = entries.filter((entry) => entry.pc === pc).map(({ parcel, record }) => {
      serial += 1;
      const mv = minimumValue(record, { shareApplies });
      mvSum += mv;
      return row([
        toNepali(serial),
        `${text(parcel.vdc)}-${text(parcel.ward)}`,
        text(parcel.kitta),
        areaText(record, { decimalMark: '.' }),
        `${dash(record.path)}/${dash(record.cat)}`,
        cell(toNepali(mv), { align: 'right' }),
      ]);
    });
    return [head, ...rows];
  });
  const foot = row([cell('कुल न्युनत्तम मुल्याङ्कन', { colspan: 5 }), cell(toNepali(mvSum), { align: 'right' })], { bold: true });
  return table([...body, foot], { widths: [8, 22, 12, 18, 20, 20], size: '11pt' });
}

export const valuationBlocks = ({ hrRecs = [], confirmed = false, parcels = [], areas = {}, shareApplies = false } = {}) =>
  [valuationParagraph({ hrRecs, confirmed }), valuationTable({ parcels, areas, shareApplies })];
