// The correction notice page (संसोधन- आदेश,सूचना र पत्र): the officer's order,
// the 35-day public notice and the covering letter that come before a record
// is corrected, as pure functions of the page record, in the preview's
// wording and in the Word file's. The shared pieces (family descriptions,
// land text, copy-to renaming, document layout) are /lib/document/notice.js; this
// module holds the correction statement and the page's sizes and entries.
//
// The record is the page's stored one: { lands, applicants, inputs } with
// inputs as [{ id, val }] (an object by id is read too).
//
//   normaliseLists(lists)                   stored lists made safe to draw
//   correctionEntries(record, settings)     every value the wording names
//   commonStatement(entries)                the same in preview and Word file
//   orderText(entries, { form })            'preview' or 'export'
//   contactLines(settings)                  telephone and e-mail under the letterhead
//   previewLetterhead                       letterhead table options of the sheet
//   documentHtml(view, record, offices, settings, { form })  one document, no letterhead
//   exportHeaderHtml(settings, { emblemSrc })
//   wordFile(record, offices, settings, { emblemSrc })  → { name, text, mime }
//   builtInCorrectionOffices(settings), resetOffices(offices, settings)

import { orBlank, toNepali, toNepaliDate } from '../../lib/core/nepali.js';
import { builtInOffices, letterAddressing, preservedMainAddress } from '../../lib/document/offices.js';
import { letterheadTableHtml } from '../../lib/document/letterhead.js';
import { WORD_MIME } from '../../lib/document/word.js';
import { letterhead } from '../../lib/document/model.js';
import { tabbedDocuments, tabbedWordModel } from '../../lib/document/notice-model.js';
import { renderWordHtml } from '../../lib/document/render.js';
import {
  EXPORT_ORDER, EXPORT_PAPER_BLANK, NEWSPAPER, applicantTexts, landText, landWord, normaliseNoticeLists,
  renameCopyTo, stagedApplicants,
  substituteLiteral, valuesOf,
} from '../../lib/document/notice.js';

export { RESET_QUESTION } from '../../lib/document/notice.js';

export const RECORD_KEY = 'sanshodhan_final_v1';
export const OFFICES_KEY = 'sanshodhan_offices';
export const NO_OFFICE_MESSAGE = 'कुनै कार्यालय छानिएको छैन !';
export const NEW_OFFICE_NAME = 'नयाँ कार्यालय';
export const FILE_PREFIX = 'संशोधन_सूचना_';
export const WORD_FAILED_MESSAGE = 'वर्ड फाइल बनाउन सकिएन। त्रुटि: ';
export const DEFAULT_DISTRICT = 'सिन्धुपाल्चोक';

// The letterhead when no office settings are stored: the level of
// government alone, so that a page never prints some other office's name.
export const FALLBACK_OFFICE = Object.freeze({ gov: 'नेपाल सरकार', def_dist: DEFAULT_DISTRICT });

// The addressee list's addresses when no office settings are stored.
export const OFFICE_LIST_FALLBACK = Object.freeze({ addr: 'चौतारा, सिन्धुपाल्चोक', def_dist: DEFAULT_DISTRICT });

export const DEFAULT_ORDER_TEXT = 'थप प्रमाण बुझ्नुपर्ने देखियो । अतः उल्लिखित कित्ता जग्गाको हकभोग कसले गरेको छ ? निवेदकको माग बमोजिम संशोधन गरिदिँदा कोही कसैको हकभोगमा प्रतिकूल असर पर्छ/पर्दैन? लगायतका उल्लिखित सम्पूर्ण व्यहोरा खुलाई हकदावी सम्बन्धमा ३५ दिने सार्वजानिक सूचना राष्ट्रिय दैनिकमा समेत प्रकाशित गर्नू । सूचनाको म्यादभित्र दावि परे मिसिल सामेल गरि र नपरे म्याद भुक्तान भएपछि सूचना प्रकाशित भएको पत्रिका र सूचना टाँसको जानकारी समेत मिसिल सामेल गरी पेश गर्नू ।';
export const DEFAULT_NOTICE_TEXT = 'यो सूचना प्रकाशित गरिएको छ । उल्लिखित जग्गाको अन्य कोही कानुनी हकवाला भए वा उल्लिखित व्यहोरा झुट्टा भए यो सूचना प्रकाशित भएको मितिले ३५ दिनभित्र आफूसँग भएको सबुत प्रमाणहरू संलग्न राखी आफैं वा वारेस मार्फत दावी/उजुरी गर्न आउनुहोला/हकदावी गर्नुहोला । म्याद नाघी आएको दावी/उजुरी उपर कुनै कार्यवाही नहुने र नियमानुसार भई जाने व्यहोरा समेत यसै सूचनाद्वारा जानकारी गराइन्छ ।';

// The letter number's prefix printed when the hidden field was emptied.
const DEFAULT_PS = '२०८२।०८३';
// What the date and the recommending ward become as they are typed.
export const TYPED_SEPARATORS = './,-';
const WARD_BLANK = '...';
const PAPER_NAME = 'पत्रिका';

const isPlainObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const text = (value) =>
  typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';

// ---- the record's lists -----------------------------------------------------

// Stored lists made safe to draw (this page has no list of its own).
export const normaliseLists = normaliseNoticeLists;

// ---- entries ----------------------------------------------------------------

export function correctionEntries(record, settings = FALLBACK_OFFICE) {
  const r = isPlainObject(record) ? record : {};
  const v = valuesOf(r.inputs);
  // A stored settings record with its district left empty still names a
  // district in the land description.
  const landDistrict = orBlank(settings?.def_dist, DEFAULT_DISTRICT);
  const applicants = applicantTexts(stagedApplicants(r.applicants, v), { districtFallback: landDistrict });
  const paper = text(v.in_paper);
  return {
    applicants,
    applicantLabel: applicants.count > 1 ? 'निवेदकहरू' : 'निवेदक',
    ps: orBlank(v.in_p_s, DEFAULT_PS),
    cn: orBlank(toNepali(text(v.in_c_n))),
    off: text(v.in_officer),
    // Typing already formats the date; a value stored some other way is
    // formatted the same here.
    dt: orBlank(toNepaliDate(text(v.in_date), { separators: TYPED_SEPARATORS })),
    mis: orBlank(toNepali(text(v.in_misil))),
    owner: orBlank(v.in_owner_name),
    shortDesc: orBlank(v.in_short_desc),
    fullDesc: orBlank(v.in_full_desc),
    local: orBlank(v.in_local),
    ward: orBlank(toNepaliDate(text(v.in_s_ward), { separators: TYPED_SEPARATORS }), WARD_BLANK),
    paperShown: orBlank(paper, NEWSPAPER),
    paperExport: orBlank(paper, EXPORT_PAPER_BLANK),
    landDistrict,
    landText: landText(r.lands),
    landWord: landWord(r.lands, { count: 'groups', one: 'को जग्गामा', many: 'का जग्गाहरूमा' }),
    orderSource: text(v.in_aadesh_final),
    noticeSource: text(v.in_suchana_final),
  };
}

// ---- wording ----------------------------------------------------------------

export function commonStatement(e) {
  const a = e.applicants;
  return `यसमा ${a.district} जिल्ला ${a.address} बस्ने ${a.fullDesc}ले ${e.owner}को नाममा दर्ता रहेको `
    + `${e.landDistrict} जिल्ला ${e.landText} ${e.landWord} ${e.shortDesc} संशोधन गर्न निवेदन दिनुभएकोमा ${e.fullDesc}`;
}

// Every mention of the generic newspaper names the case's paper.
export function orderText(e, { form = 'preview' } = {}) {
  return substituteLiteral(e.orderSource, [[NEWSPAPER, form === 'export' ? e.paperExport : e.paperShown]], { all: true });
}

function letterParagraph(e) {
  const a = e.applicants;
  return `प्रस्तुत विषयमा यस कार्यालयबाट प्रकाशित ${a.district} जिल्ला ${a.address} बस्ने ${a.names}ले ज.ध. ${e.owner}को `
    + `नाममा रहेको जग्गामा ${e.shortDesc} संशोधन गर्ने सम्बन्धमा प्रकाशित ३५ दिने सूचना थान-१ संलग्न छ । `
    + 'उक्त सूचना तहाँ कार्यालयको सूचना पाटीमा टाँस गरी जानकारी पठाइदिनुहुन अनुरोध छ ।';
}

// ---- letterhead -------------------------------------------------------------

// Printed only when set; the telephone in Devanagari digits.
export function contactLines(settings) {
  const phone = text(settings?.phone).trim();
  const email = text(settings?.email).trim();
  return [phone && `फोन: ${toNepali(phone)}`, email && `Email: ${email}`].filter(Boolean);
}

export const previewLetterhead = Object.freeze({
  emblemWidth: '90px', cellAlign: 'middle', lineHeight: '1.2', rightLines: contactLines,
});

const WORD_LETTERHEAD = Object.freeze({
  emblemWidth: '', sideWidth: '15%', middleWidth: '70%', bold: { addr: false }, lineTag: 'p',
  rightLines: contactLines, rule: '2.5pt double black', gap: '10px',
});

export function exportHeaderHtml(settings, { emblemSrc = '' } = {}) {
  return letterheadTableHtml(settings, { emblemSrc, ...WORD_LETTERHEAD, attributes: true });
}

// ---- documents --------------------------------------------------------------

const SUBJECT = 'विषय: सूचना टाँस गरी जानकारी पठाइदिने सम्बन्धमा ।';

const FORMS = {
  preview: {
    paper: (e) => e.paperShown,
    order: { headingSize: '18pt', fontSize: '16pt', gapAfterNames: false },
    notice: { headingSize: '18pt', dateSize: '16pt', fontSize: '16pt', indent: '50px' },
    letter: {
      fontSize: '16pt', indent: '50px',
      copyTo: { leftWidth: '63%', rightWidth: '37%', dots: 35, signaturePadding: '1em' },
    },
  },
  export: {
    paper: (e) => e.paperExport,
    order: { headingSize: '16pt', fontSize: '14pt', gapAfterNames: true, bodyLineHeight: '1.6' },
    notice: { headingSize: '16pt', dateSize: '14pt', fontSize: '14pt', indent: '50pt', lineHeight: '1.6' },
    letter: {
      fontSize: '14pt', subjectMargin: '20px', indent: '50pt', lineHeight: '1.5',
      copyTo: { leftWidth: '65%', rightWidth: '35%', dots: 25, signaturePadding: '20px' },
    },
  },
};

export const VIEWS = Object.freeze(['aadesh', 'suchana', 'chithi']);

// One document in the sheet's markup, or (documentBlocks) as blocks of the
// document model, from the same texts and sizes.
export const { documentHtml, documentBlocks } = tabbedDocuments(buildDocument);

function buildDocument(view, record, offices, settings, { form = 'preview', entries, build }) {
  const f = FORMS[form] ?? FORMS.preview;
  const e = entries ?? correctionEntries(record, settings);
  const statement = commonStatement(e);
  if (view === 'suchana') {
    return build.notice({ ...f.notice, dateLine: `मिति: ${e.dt}`, body: `${statement} ${e.noticeSource}` });
  }
  if (view === 'chithi') {
    const values = { paper: f.paper(e), local: e.local, wardOffice: `श्री ${e.local} वडा नं. ${e.ward} को वडा कार्यालय,` };
    const { main, copies } = letterAddressing(offices, { rename: (office) => renameCopyTo(office.name, values, EXPORT_ORDER) });
    return build.letter({
      ...f.letter, ps: e.ps, cn: e.cn, date: e.dt, subject: SUBJECT, addressee: main,
      paragraph: letterParagraph(e), copies, post: e.off,
    });
  }
  return build.order({
    ...f.order, title: `${e.off}बाट जारी भएको आदेश`, label: e.applicantLabel, names: e.applicants.names,
    date: e.dt, misil: e.mis, body: `${statement} ${orderText(e, { form })}`,
  });
}

// ---- Word file --------------------------------------------------------------

// Built afresh from the entries, never copied from the preview: the order,
// the notice and the letter in that order, each on its own page under the
// letterhead.
export function wordFile(record, offices, settings, { emblemSrc = '' } = {}) {
  const entries = correctionEntries(record, settings);
  const documents = VIEWS.map((view) => documentBlocks(view, record, offices, settings, { form: 'export', entries }));
  const first = stagedApplicants(record?.applicants, valuesOf(record?.inputs))[0];
  return {
    name: `${FILE_PREFIX}${first?.name.trim() || 'विवरण'}.doc`,
    mime: WORD_MIME,
    text: renderWordHtml(tabbedWordModel(documents, { letterhead: letterhead(settings, { emblemSrc, ...WORD_LETTERHEAD }) })),
  };
}

// ---- office list ------------------------------------------------------------

// The six built-ins, the newspaper entry named "पत्रिका".
export function builtInCorrectionOffices(settings = OFFICE_LIST_FALLBACK) {
  return builtInOffices({ mainAddr: text(settings?.addr), district: text(settings?.def_dist), paperName: PAPER_NAME });
}

// Reset keeps the district administration office's address.
export function resetOffices(offices, settings = OFFICE_LIST_FALLBACK) {
  const mainAddr = preservedMainAddress(offices, text(settings?.addr));
  return builtInCorrectionOffices(settings).map((office) => (office.id === 1 ? { ...office, addr: mainAddr } : office));
}
