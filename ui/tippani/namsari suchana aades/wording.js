// The mutation notice page (नामसारी-आदेश, सूचना र पत्र): the order, the
// public notice and the covering letter as pure functions of the page record,
// in the preview's wording and in the Word file's. The shared pieces (family
// descriptions, land text, copy-to renaming, document layout) are
// /lib/document/notice.js; this module holds the inheritance wording and its entries.
//
// The record is the page's stored one: { lands, applicants, deceasedList,
// inputs } with inputs as [{ id, val }] (an object by id is read too).
//
//   normaliseLists(lists)                   stored lists made safe to draw
//   noticeEntries(record, settings)         every value the wording names
//   commonStatement(entries, { form })      'preview' or 'export'
//   orderText(entries, { form })
//   documentHtml(view, record, offices, settings, { form })  one document, no letterhead
//   exportHeaderHtml(settings, { emblemSrc })
//   wordFile(record, offices, settings, { emblemSrc })  → { name, text, mime }
//   builtInNoticeOffices(settings), resetOffices(offices, settings)

import { BLANK_MARK, nepaliJoin, orBlank, toNepali, toNepaliDate } from '../../lib/core/nepali.js';
import { builtInOffices, letterAddressing, preservedMainAddress } from '../../lib/document/offices.js';
import { letterheadTableHtml } from '../../lib/document/letterhead.js';
import { EDITOR_DEFAULTS } from '../../lib/records/settings.js';
import { WORD_MIME } from '../../lib/document/word.js';
import { letterhead } from '../../lib/document/model.js';
import { tabbedDocuments, tabbedWordModel } from '../../lib/document/notice-model.js';
import { renderWordHtml } from '../../lib/document/render.js';
import {
  EXPORT_ORDER, EXPORT_PAPER_BLANK, NEWSPAPER, PREVIEW_ORDER, applicantTexts, landText, landWord,
  normaliseNoticeLists, renameCopyTo, stagedApplicants,
  substituteLiteral, valuesOf,
} from '../../lib/document/notice.js';

export { RESET_QUESTION } from '../../lib/document/notice.js';

export const RECORD_KEY = 'namsari_v4';
export const OFFICES_KEY = 'namsari_offices';
export const NO_OFFICE_MESSAGE = 'कुनै पनि कार्यालय छानिएको छैन !';
export const NEW_OFFICE_NAME = 'नयाँ कार्यालयको नाम';
export const FILE_PREFIX = 'नामसारी_सूचना_';

// This page's own letterhead when no office settings are stored: the
// letterhead lines of the settings editor's defaults.
const { gov, ministry, dept, office, addr, def_dist } = EDITOR_DEFAULTS;
export const FALLBACK_OFFICE = Object.freeze({ gov, ministry, dept, office, addr, def_dist });

export const DEFAULT_ORDER_TEXT = 'भूमि प्रशासन निर्देशिका, २०८१ को दफा १९९ को उपदफा १ख बमोजिम थप प्रमाण बुझ्नुपर्ने देखियो । अतः उल्लिखित कित्ता जग्गाको हकभोग कसले गरेको छ ? निवेदकको माग बमोजिम नामसारी गरिदिँदा कोही कसैको हकभोगमा प्रतिकूल असर पर्छ/पर्दैन? यस अघि कोही कसैले नामसारी सम्बन्धमा यस कार्यालयबाट कार्यवाही चलाएको छ/छैन? लगायतका उल्लिखित सम्पूर्ण व्यहोरा खुलाई हकदावी सम्बन्धमा ३५ दिने सार्वजानिक सूचना मुलुकी देवानी कार्यविधि संहिता, २०७४ को दफा २८२ बमोजिम राष्ट्रिय दैनिकमा समेत प्रकाशित गर्नू । सूचनाको म्यादभित्र दावि परे मिसिल सामेल गरि र नपरे म्याद भुक्तान भएपछि सूचना प्रकाशित भएको पत्रिका र सूचना टाँसको जानकारी समेत मिसिल सामेल गरी पेश गर्नू ।';
export const DEFAULT_NOTICE_TEXT = ' यो सुचना प्रकाशित गरिएको छ । अतः मृतक ज.ध.को स्याहार सम्भार काजकिरिया गर्ने कोही व्यक्ति वा अरू कानूनी हकवाला भए यो सूचना प्रकाशित भएको मितिले ३५ दिनभित्र आफूसँग भएको सबुत प्रमाणहरू संलग्न राखी आफैं वा वारेस मार्फत दावी/उजुरी गर्न आउनुहोला/हकदावी गर्नुहोला । म्याद नाघी आएको दावी/उजुरी उपर कुनै कार्यवाही नहुने र नियमानुसार भई जाने व्यहोरा समेत यसै सूचनाद्वारा जानकारी गराइन्छ ।';

const DEFAULT_PS = '०८३।८४';
const DEFAULT_UPADAFA = '१ख';
const PAPER_NAME_AT_RESET = 'पत्रिका';

const isPlainObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const text = (value) =>
  typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
const filled = (value) => text(value).trim() !== '';
const dateText = (value) => toNepaliDate(text(value), { separators: '.' });

// ---- the record's lists -----------------------------------------------------

// The shared lists, and the deceased as text.
export function normaliseLists(lists) {
  const l = normaliseNoticeLists(lists);
  const people = Array.isArray(l.deceasedList) ? l.deceasedList.filter(isPlainObject) : [];
  return { ...l, deceasedList: people.map((d) => ({ ...d, name: text(d.name), rel: text(d.rel), date: text(d.date) })) };
}

// ---- entries ----------------------------------------------------------------

function deceasedTexts(list) {
  const people = (Array.isArray(list) ? list : []).filter(isPlainObject)
    .map((d) => ({ name: text(d.name), rel: text(d.rel), date: text(d.date) }));
  if (!people.length) {
    return { deathReason: `आफ्नो ${BLANK_MARK} को मिति ${BLANK_MARK} मा मृत्यु भएकोले`, names: BLANK_MARK, ownerOf: 'निज जग्गाधनीको' };
  }
  const deaths = people.map((d) => `${orBlank(d.rel)} ${d.name}को मिति ${orBlank(dateText(d.date))} मा`);
  return {
    deathReason: `आफ्नो ${nepaliJoin(deaths)} मृत्यु भएकोले`,
    names: nepaliJoin(people.map((d) => d.name)),
    ownerOf: people.length > 1 ? 'निज जग्गाधनीहरूको' : 'निज जग्गाधनीको',
  };
}

export function noticeEntries(record, settings = FALLBACK_OFFICE) {
  const r = isPlainObject(record) ? record : {};
  const v = valuesOf(r.inputs);
  const applicants = applicantTexts(stagedApplicants(r.applicants, v));
  const deceased = deceasedTexts(r.deceasedList);
  const paper = text(v.in_paper);
  return {
    applicants,
    deceased,
    ps: orBlank(v.in_p_s, DEFAULT_PS),
    cn: orBlank(toNepali(text(v.in_c_n))),
    off: text(v.in_officer),
    dt: orBlank(dateText(v.in_date)),
    sd: orBlank(dateText(v.in_s_date)),
    mis: orBlank(toNepali(text(v.in_misil))),
    loc: orBlank(v.in_local),
    // The recommending ward prints in Devanagari digits like every other number.
    sa: orBlank(toNepali(text(v.in_s_auth))),
    sc: orBlank(toNepali(text(v.in_s_ch))),
    frk: filled(v.in_faraka) ? ` ${text(v.in_faraka)}` : '',
    paperShown: orBlank(paper, NEWSPAPER),
    paperExport: orBlank(paper, EXPORT_PAPER_BLANK),
    upadafa: orBlank(v.in_upadafa, DEFAULT_UPADAFA),
    defDist: text(settings?.def_dist),
    landText: landText(r.lands),
    landWord: landWord(r.lands),
    orderSource: text(v.in_aadesh_final),
    noticeSource: text(v.in_suchana_final),
  };
}

// ---- wording ----------------------------------------------------------------

export function commonStatement(e, { form = 'preview' } = {}) {
  const a = e.applicants;
  const d = e.deceased;
  const start = `यसमा ${a.district} जिल्ला ${a.address} बस्ने ${a.fullDesc}ले ${d.deathReason} ${d.ownerOf} नाममा दर्ता रहेको `
    + `${e.defDist} जिल्ला ${e.landText} ${e.landWord} नामसारी गरिपाउन निवेदन गरेकोमा ${d.ownerOf} शेषपछिका हकवाला `
    + `${a.names}को नाममा नामसारी गरिदिन ${e.loc} ${e.sa} नं. वडा कार्यालयको च.नं. ${e.sc} मिति ${e.sd} `;
  return form === 'export'
    ? `${start}को सिफारिसबाट लेखि आएको ।${e.frk}`
    : `${start}को सिफारिसबाट लेखि आएकोमा ${e.frk}`;
}

// The sub-section and the newspaper named in the order text: the first
// mention of each in the preview, every mention in the Word file.
export function orderText(e, { form = 'preview' } = {}) {
  const exporting = form === 'export';
  return substituteLiteral(e.orderSource, [
    [DEFAULT_UPADAFA, e.upadafa],
    [NEWSPAPER, exporting ? e.paperExport : e.paperShown],
  ], { all: exporting });
}

const wardOfficeName = (e) => `श्री ${e.loc} ${e.sa} नं. वडा कार्यालय,`;

function letterParagraph(e) {
  const a = e.applicants;
  return `प्रस्तुत विषयमा यस कार्यालयबाट प्रकाशित ${a.district} जिल्ला ${a.address} बस्ने ${a.names}ले मृतक ज.ध. `
    + `${e.deceased.names}को नाममा रहेको जग्गा नामसारी गर्ने सम्बन्धमा प्रकाशित दिन ३५ (पैंतीस) को हकदावी/उजुरी सम्बन्धी `
    + 'सार्वजनीक सूचना थान-१ (एक) यसैसाथ संलग्न छ । उक्त सूचना तहाँ कार्यालयको सूचना पाटीमा टाँस गरी सोको जानकारी पठाइदिनुहुन अनुरोध गरिन्छ ।';
}

// ---- documents --------------------------------------------------------------

const FORMS = {
  preview: {
    orderTitle: (e) => `${e.off}बाट जारी भएको हकदावी सम्बन्धी आदेश`,
    orderHeadingSize: '16pt',
    subject: 'विषय: सूचना टाँस गरी जानकारी पठाइदिनुहुन सम्बन्धमा ।',
    addressEnd: '।',
    paper: (e) => e.paperShown,
    copyOrder: PREVIEW_ORDER,
    copyTo: { dots: 34, signaturePadding: '1.5em' },
  },
  export: {
    orderTitle: (e) => `${e.off}बाट जारी भएको आदेश`,
    orderHeadingSize: '14pt',
    subject: 'विषय: सूचना टाँस गरी जानकारी पठाइदिने सम्बन्धमा ।',
    addressEnd: '',
    paper: (e) => e.paperExport,
    copyOrder: EXPORT_ORDER,
    copyTo: { dots: 25, signaturePadding: '20px' },
  },
};

export const VIEWS = Object.freeze(['aadesh', 'suchana', 'chithi']);

// One document in the sheet's markup, or (documentBlocks) as blocks of the
// document model, from the same texts and sizes.
export const { documentHtml, documentBlocks } = tabbedDocuments(buildDocument);

function buildDocument(view, record, offices, settings, { form = 'preview', entries, build }) {
  const f = FORMS[form] ?? FORMS.preview;
  const e = entries ?? noticeEntries(record, settings);
  const statement = commonStatement(e, { form });
  if (view === 'suchana') {
    return build.notice({ dateLine: `मितिः ${e.dt}`, body: `${statement} ${e.noticeSource}` });
  }
  if (view === 'chithi') {
    const values = { paper: f.paper(e), local: e.loc, wardOffice: wardOfficeName(e) };
    const { main, copies } = letterAddressing(offices, { rename: (office) => renameCopyTo(office.name, values, f.copyOrder) });
    return build.letter({
      ps: e.ps, cn: e.cn, date: e.dt, subject: f.subject, addressee: main, addressEnd: f.addressEnd,
      paragraph: letterParagraph(e), copies, post: e.off, copyTo: { leftWidth: '65%', rightWidth: '35%', ...f.copyTo },
    });
  }
  return build.order({
    title: f.orderTitle(e), headingSize: f.orderHeadingSize, names: e.applicants.names, date: e.dt, misil: e.mis,
    body: `${statement} ${orderText(e, { form })}`,
  });
}

// ---- Word file --------------------------------------------------------------

// The Word file's letterhead: the sheet's three cells, so that the office
// lines stand centred over the text as they print.
const WORD_LETTERHEAD = Object.freeze({ emblemWidth: '80px', gap: '10px' });

export function exportHeaderHtml(settings, { emblemSrc = '' } = {}) {
  return letterheadTableHtml(settings, { emblemSrc, ...WORD_LETTERHEAD, attributes: true });
}

// The Word file is built afresh from the entries, never copied from the
// preview: the order, the notice and the letter in that order, each on its
// own page under the letterhead.
export function wordFile(record, offices, settings, { emblemSrc = '' } = {}) {
  const entries = noticeEntries(record, settings);
  const documents = VIEWS.map((view) => documentBlocks(view, record, offices, settings, { form: 'export', entries }));
  const first = stagedApplicants(record?.applicants, valuesOf(record?.inputs))[0];
  return {
    // The name as typed (not with "_" for blanks, as the memo pages write it).
    name: `${FILE_PREFIX}${first?.name.trim() || 'विवरण'}.doc`,
    mime: WORD_MIME,
    text: renderWordHtml(tabbedWordModel(documents, { letterhead: letterhead(settings, { emblemSrc, ...WORD_LETTERHEAD }) })),
  };
}

// ---- office list ------------------------------------------------------------

export function builtInNoticeOffices(settings = FALLBACK_OFFICE, { paperName } = {}) {
  return builtInOffices({ mainAddr: text(settings?.addr), district: text(settings?.def_dist), ...(paperName ? { paperName } : {}) });
}

// Reset keeps the district administration office's address and names the
// newspaper entry "पत्रिका".
export function resetOffices(offices, settings = FALLBACK_OFFICE) {
  const mainAddr = preservedMainAddress(offices, text(settings?.addr));
  return builtInNoticeOffices(settings, { paperName: PAPER_NAME_AT_RESET })
    .map((office) => (office.id === 1 ? { ...office, addr: mainAddr } : office));
}
