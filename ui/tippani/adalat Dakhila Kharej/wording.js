// The court-decision mutation memo (अदालत दाखिला खारेज टिप्पणी): its wording
// as pure functions of the page's flat record, and the two ticks the page
// sets by itself at every regeneration (capital gains, late fee).
//
// The record is the page's stored one (`court_dakha_v1`): lists `applicants`,
// `owners`, `lands`, `haalKittas`, `houseEntries`, `recommendations`,
// `rokkaEntries`, `courtEntries`, `otherDocs`, `expenses`, the choices
// `post_rokka` and `classification_update`, and the fields by their names.
// Fields hold what was typed; digits turn Devanagari only here. Every value
// a user typed is escaped here; functions ending in Html give markup, the
// others plain text.
//
// The frame it shares with the gift-deed memo (readers, conversions, number
// line, cells, sheet and Word letterhead) is ../../lib/document/mutation-memo.js.
//
//   memoFileName(record), documentItems(record)        file name, valued items
//   landSummary(record), courtPhrase(record), freezePhraseHtml(record)
//   applicationParagraphHtml(record, { district }), recordParagraphHtml(record)
//   recommendationPhrase(record), valuationSentence(record), landTableHtml(record)
//   memoAmounts(record), mutationGroups(record), classificationGroups(record)
//   decisionParagraph(record), valuationSentenceHtml, decisionParagraphHtml
//   capitalGainsTick(record, master, { province }), autoLateFee(record), automaticInputs(record, { province })
//   revenueFillInputs(record, master, { province, levelName })  the revenue auto-fill
//   readCourtRecord(stored), courtRecord(state, inputs)   the stored record
//   courtSheetHtml(record, { district })
//   applicationRuns, recordRuns, landTable (the paragraphs and the land table as the model's runs and table)
//   courtModel(record, { lines, logo, district }) (the memo as a document model, the Word file's),
//   courtWordDocument(record, { lines, logo, district })

import { escapeHtml } from '../../lib/core/html.js';
import { BLANK_MARK, dateDifference, nepaliJoin, numberToNepaliWords, toNepali } from '../../lib/core/nepali.js';
import { courtFreezePhrase, letterText } from '../../lib/entries/blocks.js';
import { courtMemoGainsApply, courtMemoLevelKey, courtMemoRevenueFill, percentCharge } from '../../lib/valuation/fees.js';
import { wordFileName } from '../../lib/document/word.js';
import { bold as boldRun, cell as modelCell, row, table } from '../../lib/document/model.js';
import { renderWordHtml } from '../../lib/document/render.js';
import {
  DEFAULT_DISTRICT, LATE_FEE_PER_YEAR, applicantNames, applicantTables, applicantTablesHtml, entries, itemAreaText, memoBodyHtml,
  memoModel, memoSheetHtml, money, nep, nepDate, numberLine, readAmount, splitRows, td, text, texts, th, trimmed,
} from '../../lib/document/mutation-memo.js';
import { isRecord } from '../../lib/records/records.js';

export const RECORD_KEY = 'court_dakha_v1';
export const PROVINCE_KEY = 'persistent_province';
export const RESET_QUESTION = 'सबै मेट्न चाहनुहुन्छ?';
export const DEFAULT_CLASS_BASIS = 'मोठ फाँटबाट भिडी आए बमोजिम';
export const GAINS_THRESHOLD = 1000000;
// A letter answered within this many days owes no late fee.
export const LATE_AFTER_DAYS = 21;

const NO_HOLD = 'रोक्का नरहेको';
const UNKNOWN_VDC = 'अज्ञात';

const orBlank = (value) => (value === '' ? BLANK_MARK : value);
const bold = (html) => `<b>${html}</b>`;
const uniqueOf = (items) => [...new Set(items)];

const sumOf = (values) => values.reduce((total, v) => total + v, 0);
const byNumber = (a, b) => readAmount(a) - readAmount(b);

// ---- names and the valued items --------------------------------------------------

const lands = (record) => entries(record?.lands);

/**
 * What the decision, the amounts and the capital-gains tick count: each old
 * parcel's current-parcel rows when it has any, whether or not the split box
 * is ticked, else the parcel itself.
 */
export const documentItems = (record) => lands(record).flatMap((parcel) => {
  const rows = splitRows(record, parcel);
  return rows.length ? rows : [parcel];
});

const ownersOf = (record, item) => {
  const chosen = texts(item.selectedOwners);
  return chosen.length ? chosen : applicantNames(record);
};

// ---- file name -----------------------------------------------------------------------

export function memoFileName(record) {
  const name = wordFileName('', entries(record?.applicants)[0]?.name, '', { suffix: '' });
  return name ? `${name}_Dakhaa_Tippani.doc` : 'Dakhaa_Tippani.doc';
}

// ---- application paragraph ---------------------------------------------------------

/** "साविक स्याउले ३ को कि.नं. ५ र १२, ऐ. ४ को कि.नं. ७ का जग्गाहरू"; the blank mark with no parcel. */
export function landSummary(record) {
  const parcels = lands(record);
  if (!parcels.length) return BLANK_MARK;
  const vdcs = new Map();
  for (const parcel of parcels) {
    const vdc = trimmed(parcel.vdc) || UNKNOWN_VDC;
    const ward = trimmed(parcel.ward) || '०';
    if (!vdcs.has(vdc)) vdcs.set(vdc, new Map());
    const wards = vdcs.get(vdc);
    if (!wards.has(ward)) wards.set(ward, []);
    const kittas = wards.get(ward);
    const kitta = trimmed(parcel.kitta);
    if (!kittas.includes(kitta)) kittas.push(kitta);
  }
  const phrases = [...vdcs].map(([vdc, wards]) => [...wards.keys()].sort(byNumber).map((ward, i) => {
    const prefix = i === 0 ? `साविक ${vdc} ${toNepali(ward)}` : `ऐ. ${toNepali(ward)}`;
    const kittas = [...wards.get(ward)].sort(byNumber).map((k) => toNepali(k));
    return `${prefix} को कि.नं. ${nepaliJoin(kittas)}`;
  }).join(', '));
  return `${phrases.join(', ')}${parcels.length > 1 ? ' का जग्गाहरू' : ' को जग्गा'}`;
}

/** "{court}को च.नं. १२० र १२१ मिति २०८०।०१।०५ को पत्र"; the blank mark with no letter. */
export function courtPhrase(record) {
  const letters = entries(record?.courtEntries);
  if (!letters.length) return BLANK_MARK;
  const courts = new Map();
  for (const letter of letters) {
    const name = trimmed(letter.name);
    if (!courts.has(name)) courts.set(name, new Map());
    const dates = courts.get(name);
    const date = trimmed(letter.dt);
    if (!dates.has(date)) dates.set(date, []);
    dates.get(date).push(toNepali(trimmed(letter.ch)));
  }
  const dated = ([date, numbers]) => `च.नं. ${nepaliJoin(numbers)} मिति ${nepDate(date)}`;
  const phrases = [...courts].map(([name, dates]) => (dates.size === 1
    ? `${name}को ${dated([...dates][0])}`
    : `${name}को ${nepaliJoin([...dates].map(dated))}`));
  return `${nepaliJoin(phrases)} को पत्र`;
}

export function applicationParagraphHtml(record, { district = DEFAULT_DISTRICT } = {}) {
  const b = (value) => bold(escapeHtml(value));
  const owners = orBlank(nepaliJoin(texts(record?.owners).filter((o) => o.trim() !== '')));
  const caseType = orBlank(text(record?.case_type));
  const documents = orBlank(nepaliJoin(texts(record?.otherDocs).filter((d) => d.trim() !== '')));
  const danum = orBlank(nep(text(record?.danum)));
  const dadate = orBlank(nepDate(record?.dadate));
  return `उल्लिखित निवेदकले ${b(owners)}को नाममा जग्गाधनी श्रेस्ता कायम रहेको `
    + `<span class="global-dist">${escapeHtml(district)}</span> जिल्ला ${b(landSummary(record))} अदालतबाट भएको `
    + `${b(caseType)} मुद्दाको फैसला बमोजिम दा.खा. गरिदिन ${b(courtPhrase(record))}, ${b(documents)} `
    + `संलग्न राखी दाखिला खारेज गरिपाउन द.नं. ${b(danum)} मिति ${b(dadate)} मा निवेदन दिनुभएको ।`;
}

// ---- record paragraph ------------------------------------------------------------------

export const freezePhrase = (record) =>
  courtFreezePhrase(lands(record), entries(record?.rokkaEntries), { holdStatus: record?.r_status === 'yes' ? 'yes' : 'no' });

/** Bold; blue when nothing is held, red when it reports a hold. */
export function freezePhraseHtml(record) {
  const phrase = freezePhrase(record);
  return `<b style="color:${phrase === NO_HOLD ? 'blue' : 'red'};">${escapeHtml(phrase)}</b>`;
}

export const recordParagraphHtml = (record) =>
  `उल्लिखित कित्ता जग्गाहरू मोठ कायम रहेको र ${freezePhraseHtml(record)} व्यहोरा सम्बन्धीत फाँटबाट भिडि आएको ।`;

// ---- valuation sentence ---------------------------------------------------------------------

const hasClass = (record) => lands(record).some((parcel) => trimmed(parcel.class)
  || splitRows(record, parcel).some((row) => trimmed(row.class)));

/** Empty when no recommendation row has a letter number. */
export function recommendationPhrase(record) {
  const rows = entries(record?.recommendations).filter((row) => trimmed(row.chanum));
  if (!rows.length) return '';
  const groups = new Map();
  for (const row of rows) {
    const name = trimmed(row.localName);
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push(row);
  }
  const letter = (row) => `${toNepali(trimmed(row.newWard))} नं. वडा कार्यालयको च.नं. ${toNepali(trimmed(row.chanum))} मिति ${nepDate(trimmed(row.date))}`;
  const phrases = [...groups].map(([name, group]) =>
    nepaliJoin(group.map((row, i) => (i === 0 ? `${name} ${letter(row)}` : `ऐ. ${letter(row)}`))));
  return `${nepaliJoin(phrases)} को घरबाटो सिफारिस${hasClass(record) ? ' र वर्गीकरण' : ''}को आधारमा `;
}

export function valuationSentence(record) {
  const recommendation = recommendationPhrase(record);
  if (record?.has_kk === true) {
    // Without a recommendation the survey letter is named once, not a second time after the split.
    const connector = recommendation ? `  तथा ${recommendation} ` : ' ';
    return `नापी कार्यालयको च.नं. ${orBlank(nep(text(record.napi_ch)))} मिति ${orBlank(nepDate(record.napi_dt))} `
      + `को पत्रबाट देहाय बमोजिम कित्ताकाट भई आएको${connector}देहाय बमोजिम न्युनत्तम मुल्याङकन कायम हुने ।`;
  }
  if (recommendation) return `${recommendation}देहाय बमोजिम न्युनत्तम मुल्याङ्कन कायम हुने ।`;
  return 'माग भएका जग्गाहरूको न्युनत्तम मुल्याङ्कन देहाय बमोजिम कायम हुने ।';
}

// ---- land table ------------------------------------------------------------------------------

const OWNER_TD = 'border:1px solid black; padding:4px; text-align:left; padding-left:5px;';

const areaCell = itemAreaText;
const valuationOf = (item) => readAmount(item.valuation);
const valuationCell = (item) => nep(valuationOf(item)) || '-';
// A current parcel whose number is not typed yet prints the blank mark, as every empty value does.
const kittaText = (item) => orBlank(toNepali(trimmed(item.kitta)));

const SPLIT_HEAD = `<tr>${th('सि.नं.', { rows: 2 })}${th('साविक विवरण', { span: 3 })}${th('हाल कायम हुने विवरण', { span: 4 })}</tr>`
  + `<tr>${['गा.वि.स./वडा', 'कि.नं.', 'क्षे.फ.', 'कि.नं.', 'क्षे.फ.', 'जग्गाधनी', 'न्युनत्तम मुल्याङ्कन'].map((l) => th(l)).join('')}</tr>`;
const PLAIN_HEAD = `<tr>${['सि.नं.', 'साविक गा.वि.स./वडा', 'कि.नं.', 'क्षेत्रफल', 'दाखा हुने जग्गाधनी', 'न्युनत्तम मुल्याङ्कन'].map((l) => th(l)).join('')}</tr>`;

/**
 * The parcels as the memo prints them: with the split box ticked, each old
 * parcel beside its current parcels; without it, the old parcels alone
 * (the decision still goes by the current parcels). Totals only when
 * something is valued.
 */
export function landTableHtml(record) {
  const split = record?.has_kk === true;
  const owners = (item) => escapeHtml(nepaliJoin(ownersOf(record, item)));
  const printed = [];
  const body = lands(record).map((parcel, index) => {
    const serial = toNepali(index + 1);
    const old = [serial, `${trimmed(parcel.vdc)} ${toNepali(trimmed(parcel.ward))}`, kittaText(parcel), areaCell(parcel)]
      .map((value) => escapeHtml(value));
    const rows = split ? splitRows(record, parcel) : [];
    if (!rows.length) {
      printed.push(parcel);
      const again = split ? [escapeHtml(kittaText(parcel)), escapeHtml(areaCell(parcel))] : [];
      return `<tr>${[...old, ...again, owners(parcel)].map((html) => td(html)).join('')}${td(valuationCell(parcel))}</tr>`;
    }
    return rows.map((row, i) => {
      printed.push(row);
      const lead = i === 0 ? old.map((html) => td(html, { rows: rows.length })).join('') : '';
      return `<tr>${lead}${td(escapeHtml(kittaText(row)))}${td(escapeHtml(areaCell(row)))}`
        + `${td(owners(row), { style: OWNER_TD })}${td(valuationCell(row))}</tr>`;
    }).join('');
  }).join('');
  const columns = split ? 8 : 6;
  const sum = sumOf(printed.map(valuationOf));
  const totals = sum > 0
    ? `<tr>${td(bold('जम्मा न्युनत्तम मुल्यः'), { span: columns - 1, style: 'border:1px solid black; padding:4px; text-align:right;' })}`
      + `${td(bold(nep(sum)))}</tr>`
      + `<tr>${td(bold(`अक्षरेपि: ${numberToNepaliWords(sum, { wrap: 'rupees' })} मात्र ।`), { span: columns })}</tr>`
    : '';
  return `<table class="doc-table" style="width:100%; border-collapse:collapse; margin-bottom:10px;">`
    + `${split ? SPLIT_HEAD : PLAIN_HEAD}${body}${totals}</table>`;
}

// ---- decision paragraph -------------------------------------------------------------------------

const houses = (record) => entries(record?.houseEntries)
  .map((house) => ({ kitta: text(house.kitta), value: readAmount(house.price) }))
  .filter((house) => house.value > 0);

/** Every figure of the revenue clause, and the base the capital-gains tick is judged on. */
export function memoAmounts(record) {
  const r = isRecord(record) ? record : {};
  const land = sumOf(documentItems(r).map(valuationOf));
  const house = sumOf(houses(r).map((h) => h.value));
  const total = land + house;
  const deed = readAmount(r.v_muchulka);
  const base = Math.max(deed, total);
  const serviceRate = readAmount(r.svc_perc_val);
  const expenses = sumOf(entries(r.expenses).map((item) => readAmount(item.amount)));
  const taxable = r.claim_expense_chk === true ? Math.max(0, base - expenses) : base;
  const taxRate = readAmount(r.profit_tax_perc);
  const lateYears = Math.trunc(readAmount(r.late_fee_years));
  return {
    land, house, total, deed, base, serviceRate,
    percentFee: percentCharge(base, serviceRate),
    fixedFee: readAmount(r.svc_fixed_val),
    expenses, taxable, taxRate,
    tax: percentCharge(taxable, taxRate),
    lateYears, lateFee: lateYears * LATE_FEE_PER_YEAR,
  };
}

/**
 * Rows grouped by the names they go to: `mutation` when any name is an
 * applicant's, `remaining` (they stay with the owners) otherwise. Each
 * group: { names, kittas } in order of first appearance, kittas in
 * Devanagari digits, once each.
 */
export function mutationGroups(record) {
  const applicants = new Set(applicantNames(record));
  const mutation = [];
  const remaining = [];
  for (const item of documentItems(record)) {
    const names = uniqueOf(ownersOf(record, item).map((n) => n.trim()).filter(Boolean));
    const key = nepaliJoin(names).trim() || BLANK_MARK;
    const groups = names.some((n) => applicants.has(n)) ? mutation : remaining;
    let group = groups.find((g) => g.names === key);
    if (!group) {
      group = { names: key, kittas: [] };
      groups.push(group);
    }
    const kitta = kittaText(item);
    if (!group.kittas.includes(kitta)) group.kittas.push(kitta);
  }
  return { mutation, remaining };
}

/** [{ className, kittas }] of the old parcels chosen for classification that have a class. */
export function classificationGroups(record) {
  const chosen = new Set(texts(record?.classification_update?.selectedKittas).map((k) => k.trim()));
  const groups = [];
  for (const parcel of lands(record)) {
    if (!chosen.has(trimmed(parcel.kitta))) continue;
    const rows = splitRows(record, parcel);
    const className = trimmed((rows.length ? rows[0] : parcel).class);
    if (!className) continue;
    let group = groups.find((g) => g.className === className);
    if (!group) {
      group = { className, kittas: [] };
      groups.push(group);
    }
    group.kittas.push(toNepali(trimmed(parcel.kitta)));
  }
  return groups;
}

function feeItems(r, a) {
  const items = [];
  if (r.svc_perc_mode === true) items.push(`${nep(a.serviceRate)}% ले हुने रू. ${money(a.percentFee)} सेवा शुल्क`);
  else if (r.svc_fixed_mode === true) items.push(`रू. ${money(a.fixedFee)} सेवा शुल्क`);
  if (r.has_profit_tax === true) {
    const basis = trimmed(r.expense_doc_input) || 'प्रमाण';
    const expensePart = r.claim_expense_chk === true
      ? `${basis} अनुसारको खर्च रू. ${money(a.expenses)} कट्टा गरि बाँकी हुन आउने रू. ${money(a.taxable)} को `
      : '';
    items.push(`${expensePart}${nep(a.taxRate)}% ले हुने रू. ${money(a.tax)} लाभकर`);
  }
  if (r.late_fee_applicable === true && a.lateYears > 0) {
    items.push(`मुलुकी देवानी कार्यविधी संहिताको दफा २३९(३) बमोजिम ${toNepali(a.lateYears)} वर्षको रू. ${money(a.lateFee)} विलम्व शुल्क`);
  }
  return items;
}

function revenueClause(r) {
  const a = memoAmounts(r);
  const houseList = houses(r);
  const housePart = houseList.length
    ? `${nepaliJoin(houseList.map((h) => `कि.नं. ${toNepali(h.kitta)} मा भएको घरको मूल्य रू ${money(h.value)}`))} समेतले कायम `
    : '';
  const basePart = a.deed > 0 ? `र मुचुल्काको थैली रू. ${money(a.deed)} मध्ये ठूलो थैली रू. ${money(a.base)} को ` : 'को ';
  return `${housePart}थैली रू. ${money(a.total)} ${basePart}${nepaliJoin(feeItems(r, a))} असुल भई `;
}

function mutationClause(record) {
  const { mutation, remaining } = mutationGroups(record);
  const part = (groups, ending) => `${nepaliJoin(groups.map((g) => `कि.नं. ${nepaliJoin(g.kittas)} ${g.names}को`))} ${ending}`;
  const parts = [];
  if (mutation.length) parts.push(part(mutation, 'नाममा दा.खा. हुन'));
  if (remaining.length) parts.push(part(remaining, 'नाममा बाँकी रहन'));
  return nepaliJoin(parts);
}

/** The decision paragraph as plain text (the page sets it as text or escapes it). */
export function decisionParagraph(record) {
  const r = isRecord(record) ? record : {};
  const extra = trimmed(r.decision_extra);
  let out = `यसमा उल्लिखित प्रमाणहरू${extra ? ` साथै ${extra} लगायतका आधारमा ` : 'का आधारमा '}`;
  const released = entries(r.rokkaEntries).filter((e) => e.isRokka === true && e.selectedForFukuwa === true);
  if (r.need_fukuwa === true && released.length) {
    out += `${nepaliJoin(released.map(letterText))} को पत्रले रोक्का रहेका जग्गाहरू फुकुवा गरि `;
  }
  if (r.rev_applicable === true) out += revenueClause(r);
  out += mutationClause(r);
  const hold = isRecord(r.post_rokka) ? r.post_rokka : {};
  const holdKittas = texts(hold.kittas).filter((k) => k.trim() !== '');
  if (hold.enabled === true && holdKittas.length) {
    const suffix = holdKittas.length > 1 ? ' का जग्गाहरू ' : ' को जग्गा ';
    out += ` तथा कि.नं. ${nepaliJoin(holdKittas.map((k) => toNepali(k)))}${suffix}${trimmed(hold.purpose)} रोक्का राख्न`;
  }
  const classification = isRecord(r.classification_update) ? r.classification_update : {};
  const classes = classificationGroups(r);
  if (classification.enabled === true && classes.length) {
    const basis = typeof classification.basis === 'string' ? classification.basis : DEFAULT_CLASS_BASIS;
    const parts = classes.map((g) => `कि.नं. ${nepaliJoin(g.kittas)} लाई ${g.className} क्षेत्र`);
    // A basis that already ends in its postposition ("… बमोजिम") takes no second one.
    const according = /(बमोजिम|अनुसार)$/.test(basis.trim()) ? '' : ' अनुसार';
    out += ` साथै ${basis.trim()}${according} ${nepaliJoin(parts)} जनाउन`;
  }
  return `${out} आवश्यक निर्णयार्थ पेश ।`;
}

// ---- the two automatic ticks -------------------------------------------------------------------------

/**
 * What each automatic value is worked out from. The page applies an
 * automatic value only when these change, so that a value the clerk set by
 * hand stays until then; the record keeps them (`auto`) so that a reload
 * does not count as a change.
 */
export const automaticInputs = (record, { province = '' } = {}) => ({
  gains: JSON.stringify([memoAmounts(record).base, text(record?.trans_title), province]),
  late: JSON.stringify([trimmed(entries(record?.courtEntries)[0]?.dt), trimmed(record?.dadate)]),
});

/**
 * Capital gains apply from a base of 1,000,000 on a title whose rates have
 * capital-gains rows; a manual tick does not outlive the next regeneration.
 */
export const capitalGainsTick = (record, master, { province = '' } = {}) =>
  courtMemoGainsApply(master, { province, title: text(record?.trans_title), base: memoAmounts(record).base });

/**
 * What the transaction title fills into the revenue panel, as input id →
 * value: revenue ticked; the fee mode and rate of the first fee band (a rate
 * below 25 is a percentage; none or 0 leaves the fee fields alone); the
 * capital-gains tick and rate. null when the master data has no rates for
 * the province and title: the panel stays as it is. The rate column follows
 * the kind of local level `levelName` names.
 */
export function revenueFillInputs(record, master, { province = '', levelName = '' } = {}) {
  const fill = courtMemoRevenueFill(master, {
    province, title: text(record?.trans_title), levelKey: courtMemoLevelKey(levelName),
    period: record?.ownership_period === 'old' ? 'old' : 'new',
  });
  if (!fill) return null;
  const inputs = { rev_applicable: true };
  if (fill.service) {
    const percent = fill.service.mode === 'percent';
    const shown = toNepali(fill.service.rate);
    Object.assign(inputs, {
      svc_perc_mode: percent, svc_fixed_mode: !percent, svc_perc_val: percent ? shown : '', svc_fixed_val: percent ? '' : shown,
    });
  }
  Object.assign(inputs, fill.gains
    ? { has_profit_tax: true, profit_tax_perc: toNepali(fill.gains.rate) }
    : { has_profit_tax: false, profit_tax_perc: '' });
  return inputs;
}

/**
 * The late fee from the first court letter to the registration date:
 *   { applicable: false, years: '' } when either date is empty (the page
 *   also disables the years) or the gap is 21 days or less;
 *   { applicable: true, years: 'N' } above it (ASCII digits, at least 1,
 *   a part year counting whole);
 *   null when a date is not three numbers: the page leaves both as they are.
 */
export function autoLateFee(record) {
  const from = trimmed(entries(record?.courtEntries)[0]?.dt);
  const to = trimmed(record?.dadate);
  if (!from || !to) return { applicable: false, years: '' };
  const difference = dateDifference(from, to);
  if (!difference) return null;
  const { years, months, days } = difference;
  const gap = years * 360 + months * 30 + days;
  if (gap <= LATE_AFTER_DAYS) return { applicable: false, years: '' };
  return { applicable: true, years: String(Math.max(1, years + (months > 0 || days > 0 ? 1 : 0))) };
}

// ---- the plain texts as markup -----------------------------------------------------------------------

export const valuationSentenceHtml = (record) => escapeHtml(valuationSentence(record));
export const decisionParagraphHtml = (record) => escapeHtml(decisionParagraph(record));

// ---- the page record ------------------------------------------------------------------------------------

const LIST_FIELDS = ['applicants', 'owners', 'lands', 'houseEntries', 'recommendations', 'rokkaEntries', 'courtEntries', 'otherDocs', 'expenses'];
// Record field → the input it mirrors.
const TEXT_FIELDS = {
  danum: 'in_danum', dadate: 'in_dadate', in_misnum: 'in_misnum', in_misdate: 'in_misdate', napi_ch: 'napi_ch',
  napi_dt: 'napi_dt', trans_title: 'in_trans_title', case_type: 'case_type_input', decision_extra: 'decision_extra',
  late_fee_years: 'late_fee_years', v_muchulka: 'v_muchulka', svc_perc_val: 'svc_perc_val', svc_fixed_val: 'svc_fixed_val',
  profit_tax_perc: 'profit_tax_perc', expense_doc_input: 'expense_doc_input',
};
// claim_expense_chk is kept too: restored unticked, a claimed deduction would
// silently vanish and the printed tax rise.
const TICK_FIELDS = ['has_kk', 'rev_applicable', 'need_fukuwa', 'late_fee_applicable', 'has_profit_tax', 'svc_perc_mode',
  'svc_fixed_mode', 'claim_expense_chk'];

export const isCourtRecord = isRecord;

/** The lists of a new case: two expense items, nothing else. */
export const emptyCase = () => ({
  applicants: [], owners: [], lands: [], haalKittas: {}, houseEntries: [], recommendations: [], rokkaEntries: [],
  courtEntries: [], otherDocs: [],
  expenses: [{ title: 'खरिद मूल्य', amount: '' }, { title: 'रजिष्ट्रेशन दस्तुर', amount: '' }],
  post_rokka: { enabled: false, kittas: [], purpose: '' },
  classification_update: { enabled: false, basis: DEFAULT_CLASS_BASIS, selectedKittas: [] },
});

/** A stored record (possibly old or hand-edited) as the page's lists and its inputs by id. */
export function readCourtRecord(stored) {
  const r = isRecord(stored) ? stored : {};
  const state = emptyCase();
  for (const key of LIST_FIELDS) {
    if (!Array.isArray(r[key])) continue;
    state[key] = key === 'owners' || key === 'otherDocs' ? texts(r[key]) : entries(r[key]);
  }
  if (isRecord(r.haalKittas)) {
    state.haalKittas = Object.fromEntries(Object.entries(r.haalKittas).map(([id, rows]) => [id, entries(rows)]));
  }
  const hold = isRecord(r.post_rokka) ? r.post_rokka : {};
  state.post_rokka = { enabled: hold.enabled === true, kittas: texts(hold.kittas), purpose: text(hold.purpose) };
  const classes = isRecord(r.classification_update) ? r.classification_update : {};
  state.classification_update = {
    enabled: classes.enabled === true,
    basis: typeof classes.basis === 'string' ? classes.basis : DEFAULT_CLASS_BASIS,
    selectedKittas: texts(classes.selectedKittas),
  };
  const auto = isRecord(r.auto) ? r.auto : {};
  state.auto = Object.fromEntries(['gains', 'late'].filter((k) => typeof auto[k] === 'string').map((k) => [k, auto[k]]));
  const inputs = {};
  for (const [field, id] of Object.entries(TEXT_FIELDS)) inputs[id] = text(r[field]);
  for (const id of TICK_FIELDS) inputs[id] = r[id] === true;
  inputs.r_status = r.r_status === 'yes' ? 'yes' : 'no';
  inputs.ownership_period = r.ownership_period === 'old' ? 'old' : 'new';
  inputs.post_rokka_enable = state.post_rokka.enabled;
  inputs.post_rokka_purpose = state.post_rokka.purpose;
  inputs.class_update_enable = state.classification_update.enabled;
  inputs.class_update_basis = state.classification_update.basis;
  return { state, inputs };
}

/** The flat record stored under `court_dakha_v1` from the lists and the inputs. */
export function courtRecord(state, inputs) {
  const record = {};
  for (const key of [...LIST_FIELDS, 'haalKittas']) record[key] = state[key];
  if (isRecord(state.auto) && Object.keys(state.auto).length) record.auto = state.auto;
  record.post_rokka = {
    ...state.post_rokka, enabled: inputs.post_rokka_enable === true, purpose: text(inputs.post_rokka_purpose),
  };
  record.classification_update = {
    ...state.classification_update, enabled: inputs.class_update_enable === true, basis: text(inputs.class_update_basis),
  };
  for (const [field, id] of Object.entries(TEXT_FIELDS)) record[field] = text(inputs[id]);
  for (const id of TICK_FIELDS) record[id] = inputs[id] === true;
  record.r_status = inputs.r_status === 'yes' ? 'yes' : 'no';
  record.ownership_period = inputs.ownership_period === 'old' ? 'old' : 'new';
  return record;
}

// ---- the sheet and the Word file ------------------------------------------------------------------------

/** Everything under the number line: applicant tables to the decision. */
export const courtBodyHtml = (record, { district = DEFAULT_DISTRICT } = {}) => memoBodyHtml({
  applicants: applicantTablesHtml(record),
  application: applicationParagraphHtml(record, { district }),
  record: recordParagraphHtml(record),
  valuation: valuationSentenceHtml(record),
  landTable: landTableHtml(record),
  decision: decisionParagraphHtml(record),
});

export const courtSheetHtml = (record, { district } = {}) => memoSheetHtml(numberLine(record), courtBodyHtml(record, { district }));

// ---- the memo as a document model (the Word file) -----------------------------------------------

// The Word file's margins: half an inch, and room to bind on the left.
const WORD_PAGE = { margins: { top: 1.27, right: 1.27, bottom: 1.27, left: 3.048 }, fontSize: '14pt' };
const TABLE_SIZE = '13pt';

/** The application paragraph as runs, its typed values in bold (as applicationParagraphHtml). */
export function applicationRuns(record, { district = DEFAULT_DISTRICT } = {}) {
  const owners = orBlank(nepaliJoin(texts(record?.owners).filter((o) => o.trim() !== '')));
  const documents = orBlank(nepaliJoin(texts(record?.otherDocs).filter((d) => d.trim() !== '')));
  return [
    'उल्लिखित निवेदकले ', boldRun(owners), `को नाममा जग्गाधनी श्रेस्ता कायम रहेको ${district} जिल्ला `,
    boldRun(landSummary(record)), ' अदालतबाट भएको ', boldRun(orBlank(text(record?.case_type))),
    ' मुद्दाको फैसला बमोजिम दा.खा. गरिदिन ', boldRun(courtPhrase(record)), ', ', boldRun(documents),
    ' संलग्न राखी दाखिला खारेज गरिपाउन द.नं. ', boldRun(orBlank(nep(text(record?.danum)))),
    ' मिति ', boldRun(orBlank(nepDate(record?.dadate))), ' मा निवेदन दिनुभएको ।',
  ];
}

/** The record paragraph as runs: the hold phrase bold, blue when nothing is held, red when it reports a hold. */
export function recordRuns(record) {
  const phrase = freezePhrase(record);
  return ['उल्लिखित कित्ता जग्गाहरू मोठ कायम रहेको र ', boldRun(phrase, { colour: phrase === NO_HOLD ? 'blue' : 'red' }),
    ' व्यहोरा सम्बन्धीत फाँटबाट भिडि आएको ।'];
}

/**
 * The land table as a model table (as landTableHtml), its head repeated on a
 * new page; its columns as wide as their text, as on the sheet, so the heads
 * wrap alike in the print and the file.
 */
export function landTable(record) {
  const split = record?.has_kk === true;
  const centred = (content, options = {}) => modelCell(content, { align: 'center', ...options });
  const owners = (item) => nepaliJoin(ownersOf(record, item));
  const printed = [];
  const body = lands(record).flatMap((parcel, index) => {
    const old = [toNepali(index + 1), `${trimmed(parcel.vdc)} ${toNepali(trimmed(parcel.ward))}`, kittaText(parcel), areaCell(parcel)];
    const rows = split ? splitRows(record, parcel) : [];
    if (!rows.length) {
      printed.push(parcel);
      const again = split ? [kittaText(parcel), areaCell(parcel)] : [];
      return [[...old, ...again, owners(parcel), valuationCell(parcel)].map((value) => centred(value))];
    }
    return rows.map((item, i) => {
      printed.push(item);
      const lead = i === 0 ? old.map((value) => centred(value, { rowspan: rows.length })) : [];
      return [...lead, centred(kittaText(item)), centred(areaCell(item)), modelCell(owners(item), { align: 'left' }),
        centred(valuationCell(item))];
    });
  });
  const columns = split ? 8 : 6;
  const head = split
    ? [row([centred('सि.नं.', { rowspan: 2 }), centred('साविक विवरण', { colspan: 3 }), centred('हाल कायम हुने विवरण', { colspan: 4 })], { header: true }),
      row(['गा.वि.स./वडा', 'कि.नं.', 'क्षे.फ.', 'कि.नं.', 'क्षे.फ.', 'जग्गाधनी', 'न्युनत्तम मुल्याङ्कन'].map((l) => centred(l)), { header: true })]
    : [row(['सि.नं.', 'साविक गा.वि.स./वडा', 'कि.नं.', 'क्षेत्रफल', 'दाखा हुने जग्गाधनी', 'न्युनत्तम मुल्याङ्कन'].map((l) => centred(l)), { header: true })];
  const sum = sumOf(printed.map(valuationOf));
  const totals = sum > 0
    ? [[modelCell(boldRun('जम्मा न्युनत्तम मुल्यः'), { colspan: columns - 1, align: 'right' }), centred(boldRun(nep(sum)))],
      [centred(boldRun(`अक्षरेपि: ${numberToNepaliWords(sum, { wrap: 'rupees' })} मात्र ।`), { colspan: columns })]]
    : [];
  return table([...head, ...body, ...totals], { headerRows: head.length, size: TABLE_SIZE });
}

/** The memo as one document model: the letterhead from the office settings' lines, then the memo. */
export const courtModel = (record, { lines = [], logo = '', district = DEFAULT_DISTRICT } = {}) => memoModel({
  office: lines,
  logo,
  numbers: numberLine(record),
  numberSize: '14pt',
  applicants: applicantTables(record, { size: TABLE_SIZE }),
  application: applicationRuns(record, { district }),
  record: recordRuns(record),
  valuation: valuationSentence(record),
  landTable: landTable(record),
  decision: decisionParagraph(record),
  page: WORD_PAGE,
});

/** The Word file's text (the byte-order mark first), drawn from the memo's model. */
export const courtWordDocument = (record, options = {}) => renderWordHtml(courtModel(record, options), { title: 'टिप्पणी र आदेश' });
