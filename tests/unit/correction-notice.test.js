import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  correctionEntries, commonStatement, orderText, documentHtml, wordFile, contactLines, exportHeaderHtml,
  builtInCorrectionOffices, resetOffices, normaliseLists, DEFAULT_ORDER_TEXT, DEFAULT_NOTICE_TEXT, FALLBACK_OFFICE,
  OFFICE_LIST_FALLBACK, VIEWS,
} from '../../ui/tippani/sansodhan/wording.js';
import { officeSummaryHtml } from '../../ui/lib/document/offices.js';

const son = (name, f = 'हरि', gf = 'राम') => ({ name, relType: 'son', dist: 'काभ्रे', addr: 'धुलिखेल', f, gf });
const pairs = (values) => Object.entries(values).map(([id, val]) => ({ id, val }));
const textOf = (html) => html.replace(/<br>/g, '\n').replace(/<[^>]+>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');
const defaults = { in_p_s: '२०८३।०८४', in_officer: 'भूमि प्रशासन अधिकृत', in_paper: 'राष्ट्रिय दैनिक',
  in_aadesh_final: DEFAULT_ORDER_TEXT, in_suchana_final: DEFAULT_NOTICE_TEXT };
const record = (values = {}, lists = {}) => ({ lands: [], applicants: [], ...lists, inputs: pairs({ ...defaults, ...values }) });
const offices = builtInCorrectionOffices(OFFICE_LIST_FALLBACK);
const letter = (r, form = 'preview') => textOf(documentHtml('chithi', r, offices, FALLBACK_OFFICE, { form }));

describe('correction statement', () => {
  it('with no entries keeps every blank mark in place, the district from the office settings', () => {
    const e = correctionEntries(record(), FALLBACK_OFFICE);
    assert.equal(commonStatement(e), 'यसमा सिन्धुपाल्चोक जिल्ला ....... बस्ने ....... को नाति ....... को छोरा .......ले .......को नाममा '
      + 'दर्ता रहेको सिन्धुपाल्चोक जिल्ला साविक ....... वडा नं. ....... को कि.नं. ....... को जग्गामा ....... संशोधन गर्न '
      + 'निवेदन दिनुभएकोमा .......');
    assert.deepEqual([e.cn, e.dt, e.mis, e.local, e.ward, e.ps, e.applicantLabel], ['.......', '.......', '.......', '.......', '...', '२०८३।०८४', 'निवेदक']);
    assert.equal(correctionEntries(record({ in_p_s: ' ' })).ps, '२०८२।०८३');
  });

  it('names the stored district, and the built-in one when a stored record leaves it empty', () => {
    assert.equal(correctionEntries(record(), { def_dist: 'काभ्रे' }).landDistrict, 'काभ्रे');
    assert.equal(correctionEntries(record(), { def_dist: '' }).landDistrict, 'सिन्धुपाल्चोक');
  });

  const landWords = [
    ['two parcel groups', [{ vdc: 'चौतारा', ward: '5', kittas: ['१०१'] }, { vdc: 'इर्खु', ward: '2', kittas: ['७'] }], 'का जग्गाहरूमा'],
    ['one group of three numbers', [{ vdc: 'चौतारा', ward: '5', kittas: ['१', '२', '३'] }], 'को जग्गामा'],
    ['one parcel', [{ vdc: 'चौतारा', ward: '5', kittas: ['१'] }], 'को जग्गामा'],
  ];
  for (const [title, lands, word] of landWords) {
    it(`${title} → "${word}"`, () => {
      const e = correctionEntries(record({}, { lands }));
      assert.equal(e.landWord, word);
      assert.ok(commonStatement(e).includes(`${e.landText} ${word} `));
    });
  }

  it('a full case: applicants, owner, correction and the order text with its newspaper', () => {
    const r = record({
      in_c_n: '45', in_date: '२०८२।०१।०४', in_misil: '12', in_owner_name: 'हरि थापा', in_short_desc: 'थर',
      in_full_desc: 'पुर्जामा थापा र नागरिकतामा मगर भई फरक परेकोले', in_local: 'मेलम्ची नगरपालिका', in_s_ward: '5',
    }, { applicants: [son('A'), son('B')], lands: [{ vdc: 'चौतारा', ward: '5', kittas: ['१०१'] }] });
    const e = correctionEntries(r);
    assert.equal(e.applicantLabel, 'निवेदकहरू');
    assert.equal(commonStatement(e), 'यसमा काभ्रे जिल्ला धुलिखेल बस्ने रामको नाति हरिको छोरा A र Bले हरि थापाको नाममा दर्ता रहेको '
      + 'सिन्धुपाल्चोक जिल्ला साविक चौतारा वडा नं. ५ को कि.नं. १०१ को जग्गामा थर संशोधन गर्न निवेदन दिनुभएकोमा '
      + 'पुर्जामा थापा र नागरिकतामा मगर भई फरक परेकोले');
    const order = textOf(documentHtml('aadesh', r, offices, FALLBACK_OFFICE));
    assert.ok(order.startsWith('भूमि प्रशासन अधिकृतबाट जारी भएको आदेश'), order);
    assert.ok(order.includes('निवेदकहरू:\nA र B\nमिति: २०८२।०१।०४\nमि.नं.: १२'), order);
    assert.ok(order.includes(`फरक परेकोले ${DEFAULT_ORDER_TEXT}`), order);
    // the Word file keeps an empty line between the names and the date
    assert.ok(textOf(documentHtml('aadesh', r, offices, FALLBACK_OFFICE, { form: 'export' })).includes('A र B\n\nमिति:'));
    const notice = textOf(documentHtml('suchana', r, offices, FALLBACK_OFFICE));
    assert.ok(notice.includes(`मिति: २०८२।०१।०४${commonStatement(e)} ${DEFAULT_NOTICE_TEXT}`), notice);
    const text = letter(r);
    for (const part of [
      'पत्र सङ्ख्या: २०८३।०८४\nचलानी नं: ४५', 'विषय: सूचना टाँस गरी जानकारी पठाइदिने सम्बन्धमा ।',
      'श्री जिल्ला प्रशासन कार्यालय,\nचौतारा, सिन्धुपाल्चोक',
      'प्रकाशित काभ्रे जिल्ला धुलिखेल बस्ने A र Bले ज.ध. हरि थापाको नाममा रहेको जग्गामा थर संशोधन गर्ने सम्बन्धमा',
      `${'.'.repeat(35)}\nभूमि प्रशासन अधिकृत`,
    ]) assert.ok(text.includes(part), `${part}\n in ${text}`);
  });
});

describe('correction copy-to lines and newspaper', () => {
  const base = { in_local: 'मेलम्ची नगरपालिका', in_s_ward: '5' };

  it('the ward office is the recommending local level\'s ward, its number in Devanagari, in preview and Word file', () => {
    for (const form of ['preview', 'export']) {
      const text = letter(record(base), form);
      assert.ok(text.includes('श्री मेलम्ची नगरपालिका वडा नं. ५ को वडा कार्यालय, सिन्धुपाल्चोक: सूचना टाँस'), text);
      assert.ok(text.includes('श्री मेलम्ची नगरपालिका, सिन्धुपाल्चोक'), text);
    }
    assert.ok(letter(record({})).includes('श्री ....... वडा नं. ... को वडा कार्यालय,'));
  });

  const papers = [
    // paper typed, form, in the order text, on the newspaper's copy line
    ['राष्ट्रिय दैनिक', 'preview', 'राष्ट्रिय दैनिकमा समेत', `श्री ${'.'.repeat(28)} राष्ट्रिय दैनिक: सेवा शुल्क`],
    ['राष्ट्रिय दैनिक', 'export', 'राष्ट्रिय दैनिकमा समेत', `श्री ${'.'.repeat(28)} राष्ट्रिय दैनिक: सेवा शुल्क`],
    ['गोरखापत्र', 'preview', 'गोरखापत्रमा समेत', 'श्री गोरखापत्र: सेवा शुल्क'],
    ['गोरखापत्र', 'export', 'गोरखापत्रमा समेत', 'श्री गोरखापत्र: सेवा शुल्क'],
    ['', 'preview', 'राष्ट्रिय दैनिकमा समेत', `श्री ${'.'.repeat(28)} राष्ट्रिय दैनिक: सेवा शुल्क`],
    ['', 'export', '.........मा समेत', 'श्री .........: सेवा शुल्क'],
    ['$&', 'preview', '$&मा समेत', 'श्री $&: सेवा शुल्क'],
  ];
  for (const [paper, form, inOrder, copyLine] of papers) {
    it(`the paper "${paper}" in the ${form}: "${inOrder}" and "${copyLine}"`, () => {
      const r = record({ ...base, in_paper: paper });
      assert.ok(orderText(correctionEntries(r), { form }).includes(inOrder));
      assert.ok(letter(r, form).includes(copyLine), letter(r, form));
    });
  }

  it('replaces every mention of the generic newspaper in an edited order text', () => {
    const e = correctionEntries(record({ in_paper: 'कान्तिपुर', in_aadesh_final: 'राष्ट्रिय दैनिक र राष्ट्रिय दैनिक' }));
    assert.equal(orderText(e), 'कान्तिपुर र कान्तिपुर');
  });
});

describe('correction letterhead and Word file', () => {
  it('prints the telephone in Devanagari and the e-mail, each only when set', () => {
    assert.deepEqual(contactLines({ phone: '01-4455', email: 'a@b.np' }), ['फोन: ०१-४४५५', 'Email: a@b.np']);
    assert.deepEqual(contactLines({ phone: ' ', email: 'a@b.np' }), ['Email: a@b.np']);
    assert.deepEqual(contactLines({}), []);
  });

  it('the Word header: three cells 15/70/15, the address not bold, the contact lines and a 2.5 pt double rule', () => {
    const html = exportHeaderHtml({ gov: 'नेपाल सरकार', office: 'कार्यालय', addr: 'चौतारा', phone: '01-4455' }, { emblemSrc: 'data:image/png;base64,AA' });
    assert.match(html, /border-bottom:2\.5pt double black;/);
    assert.match(html, /width:15%;[^"]*"><img src="data:image\/png;base64,AA" alt=""><\/td>/);
    assert.match(html, /width:70%;[^"]*text-align:center; color:#ff0000;/);
    assert.match(html, /font-size:11pt; font-weight:normal;">चौतारा<\/p>/);
    assert.match(html, /text-align:right; font-size:9pt; color:black;">फोन: ०१-४४५५<\/td>/);
    assert.equal(html.match(/<td/g).length, 3);
  });

  it('holds the three documents in order, each under the letterhead, the bordered order table with padding 10, named after the first applicant', () => {
    const r = record({ in_app_name: 'सीता' }, {});
    const file = wordFile(r, offices, { gov: 'नेपाल सरकार', phone: '01-4455' });
    assert.equal(file.name, 'संशोधन_सूचना_सीता.doc');
    assert.equal(file.mime, 'application/msword');
    assert.equal(file.text.match(/<table class="doc-letterhead" width="100%"/g).length, 3);
    const at = ['class="doc-letterhead"', 'फोन: ०१-४४५५', 'बाट जारी भएको आदेश', 'हकदावी सम्बन्धी ३५ दिने सार्वजनिक सूचना', 'विषय: सूचना टाँस']
      .map((part) => file.text.indexOf(part));
    assert.deepEqual([...at].sort((a, b) => a - b), at);
    assert.ok(at.every((i) => i >= 0), at.join());
    assert.match(file.text, /<table class="doc-table" width="100%" border="1" cellspacing="0"/);
    assert.match(file.text, /<td colspan="1"|<td width="25%" align="left" valign="top" style="[^"]*padding:10px;/);
    assert.equal(wordFile(record(), offices, FALLBACK_OFFICE).name, 'संशोधन_सूचना_विवरण.doc');
  });

  it('escapes what was typed in every document', () => {
    const r = record({ in_owner_name: '<img src=x>', in_local: '<b>x</b>' }, { applicants: [son('<script>')] });
    for (const view of VIEWS) {
      const html = documentHtml(view, r, offices, FALLBACK_OFFICE);
      assert.ok(!/<img src=x>|<script>|<b>x<\/b>/.test(html), html);
    }
  });
});

describe('correction office list', () => {
  it('has the six built-ins with "पत्रिका" last, and Reset keeps the district administration address', () => {
    assert.deepEqual(offices.map((o) => [o.id, o.addr]), [
      [1, 'चौतारा, सिन्धुपाल्चोक'], [2, 'सिन्धुपाल्चोक'], [3, 'सिन्धुपाल्चोक'], [4, 'सिन्धुपाल्चोक'], [5, 'सिन्धुपाल्चोक'], [6, ''],
    ]);
    assert.equal(offices[5].name, 'पत्रिका');
    const edited = offices.filter((o) => o.id !== 4).map((o) => (o.id === 1 ? { ...o, addr: 'धुलिखेल' } : o));
    assert.deepEqual(resetOffices(edited, OFFICE_LIST_FALLBACK).map((o) => o.addr), ['धुलिखेल', ...offices.slice(1).map((o) => o.addr)]);
  });

  it('the summary line drops the first "श्री " and the first comma of each name', () => {
    assert.equal(officeSummaryHtml(offices.slice(0, 2), { dropFirstComma: true, emptyMessage: 'x' }),
      '<b>छानिएका:</b> जिल्ला प्रशासन कार्यालय, जिल्ला समन्वय समितीको कार्यालय');
    assert.equal(officeSummaryHtml([], { dropFirstComma: true, emptyMessage: 'कुनै कार्यालय छानिएको छैन !' }),
      '<span style="color:red;">कुनै कार्यालय छानिएको छैन !</span>');
  });

  it('stored lists are made safe to draw, unknown keys kept', () => {
    assert.deepEqual(normaliseLists({ lands: [1, { vdc: 3, kittas: ['१', 2] }, { kittas: [] }], applicants: [null], x: 1 }),
      { lands: [{ vdc: '3', ward: '', kittas: ['१', '2'] }], applicants: [], x: 1 });
  });
});
