import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  landSummary, courtPhrase, freezePhraseHtml, applicationParagraphHtml,
  recommendationPhrase, valuationSentence, landTableHtml, memoAmounts, mutationGroups, decisionParagraph,
  decisionParagraphHtml, capitalGainsTick, autoLateFee, automaticInputs, memoFileName,
  readCourtRecord, courtRecord, courtWordDocument, courtModel, landTable, revenueFillInputs, DEFAULT_CLASS_BASIS,
} from '../../ui/tippani/adalat Dakhila Kharej/wording.js';
import { nep, readAmount, money, applicantTablesHtml, numberLine } from '../../ui/lib/document/mutation-memo.js';
import { readFileSync } from 'node:fs';

const plain = (html) => html.replace(/<\/?(b|span)\b[^>]*>/g, '').replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
  .replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();
// Rows of a table as lists of cell texts, with their colspan/rowspan noted.
const cells = (html) => [...html.matchAll(/<tr>(.*?)<\/tr>/g)].map(([, row]) =>
  [...row.matchAll(/<t[dh]([^>]*)>(.*?)<\/t[dh]>/g)].map(([, attrs, cell]) => {
    const span = /colspan="(\d+)"/.exec(attrs)?.[1];
    const rows = /rowspan="(\d+)"/.exec(attrs)?.[1];
    return `${plain(cell)}${span ? ` [c${span}]` : ''}${rows ? ` [r${rows}]` : ''}`;
  }));

const parcel = (id, kitta, over = {}) => ({ id, vdc: 'स्याउले', ward: '3', kitta, r: '', a: '', p: '', d: '', sqm: '', selectedOwners: [], ...over });
const ram = { id: 1, name: 'राम', f: 'हरि', gf: 'गोपाल', dist: 'सिन्धुपाल्चोक', addr: 'चौतारा', rel_type: 'father' };

describe('conversions', () => {
  it('reads grouping commas as grouping, prints zero as nothing and money with its words', () => {
    assert.equal(readAmount('15,00,000'), 1500000);
    assert.equal(readAmount('१५,००,०००'), 1500000);
    assert.equal(readAmount('4.5'), 4.5);
    assert.equal(readAmount(''), 0);
    assert.equal(nep(0), '');
    assert.equal(nep(4.5), '४.५');
    assert.equal(money(1234567), '१२,३४,५६७ (बाह्र लाख चौँतीस हजार पाँच सय सडसट्ठी रूपैँया)');
    assert.equal(money(0), '० (शुन्य रूपैँया)');
  });
});

describe('number line and file name', () => {
  it('prints the file number and date, or blank marks', () => {
    assert.deepEqual(numberLine({ in_misnum: '45', in_misdate: '2080/01/05' }), { number: 'मि.नं. ४५', date: 'मितिः २०८०।०१।०५' });
    assert.deepEqual(numberLine({}), { number: 'मि.नं. .......', date: 'मितिः .......' });
  });

  it('names the Word file after the first applicant', () => {
    assert.equal(memoFileName({ applicants: [{ name: ' राम  बहादुर ' }, { name: 'सीता' }] }), 'राम_बहादुर_Dakhaa_Tippani.doc');
    assert.equal(memoFileName({ applicants: [{ name: ' ' }] }), 'Dakhaa_Tippani.doc');
    assert.equal(memoFileName({}), 'Dakhaa_Tippani.doc');
  });
});

describe('applicant tables', () => {
  it('numbers both relations straight through and prints empty relatives as "..."', () => {
    const html = applicantTablesHtml({ applicants: [
      ram, { id: 2, name: 'सीता', f: '', gf: '', dist: 'काभ्रे', addr: 'धुलिखेल', rel_type: 'husband' },
      { id: 3, name: '<b>', f: 'x', gf: 'y', dist: 'd', addr: 'a', rel_type: 'father' },
    ] });
    assert.deepEqual(cells(html), [
      ['क्र.सं.', 'निवेदकको नाम', 'बाबुको नाम', 'बाजेको नाम', 'स्थायी ठेगाना'],
      ['१', 'राम', 'हरि', 'गोपाल', 'चौतारा, सिन्धुपाल्चोक'],
      ['२', '<b>', 'x', 'y', 'a, d'],
      ['क्र.सं.', 'निवेदकको नाम', 'पतिको नाम', 'ससुराको नाम', 'स्थायी ठेगाना'],
      ['३', 'सीता', '...', '...', 'धुलिखेल, काभ्रे'],
    ]);
    assert.equal(applicantTablesHtml({ applicants: [] }), '');
  });
});

describe('application paragraph', () => {
  it('summarises the parcels by VDC and ward, sorted as numbers', () => {
    for (const [name, lands, expected] of [
      ['two wards', [parcel(1, '12'), parcel(2, '5'), parcel(3, '7', { ward: '4' })],
        'साविक स्याउले ३ को कि.नं. ५ र १२, ऐ. ४ को कि.नं. ७ का जग्गाहरू'],
      ['wards as numbers, not as text', [parcel(1, '1', { ward: '10' }), parcel(2, '2', { ward: '9' })],
        'साविक स्याउले ९ को कि.नं. २, ऐ. १० को कि.नं. १ का जग्गाहरू'],
      ['one parcel', [parcel(1, '12')], 'साविक स्याउले ३ को कि.नं. १२ को जग्गा'],
      ['a shared number still counts two parcels', [parcel(1, '12'), parcel(2, '12')], 'साविक स्याउले ३ को कि.नं. १२ का जग्गाहरू'],
      ['two VDCs, an empty VDC and ward', [parcel(1, '1'), parcel(2, '2', { vdc: ' ', ward: '' })],
        'साविक स्याउले ३ को कि.नं. १, साविक अज्ञात ० को कि.नं. २ का जग्गाहरू'],
      ['none', [], '.......'],
    ]) assert.equal(landSummary({ lands }), expected, name);
  });

  it('names the court letters by court and date', () => {
    const letter = (name, ch, dt) => ({ name, ch, dt });
    for (const [name, courtEntries, expected] of [
      ['one court, one date', [letter('जिल्ला अदालत', '120', '2080-01-05'), letter('जिल्ला अदालत', '121', '2080-01-05')],
        'जिल्ला अदालतको च.नं. १२० र १२१ मिति २०८०।०१।०५ को पत्र'],
      ['one court, two dates', [letter('क', '1', '2080-01-05'), letter('क', '2', '2080/02/01')],
        'कको च.नं. १ मिति २०८०।०१।०५ र च.नं. २ मिति २०८०।०२।०१ को पत्र'],
      ['two courts', [letter('क', '1', '2080-01-05'), letter('ख', '2', '2080-01-05')],
        'कको च.नं. १ मिति २०८०।०१।०५ र खको च.नं. २ मिति २०८०।०१।०५ को पत्र'],
      ['none', [], '.......'],
    ]) assert.equal(courtPhrase({ courtEntries }), expected, name);
  });

  it('puts blank marks for what is missing and escapes what was typed', () => {
    const empty = plain(applicationParagraphHtml({}));
    assert.equal(empty, 'उल्लिखित निवेदकले .......को नाममा जग्गाधनी श्रेस्ता कायम रहेको सिन्धुपाल्चोक जिल्ला ....... अदालतबाट भएको ....... '
      + 'मुद्दाको फैसला बमोजिम दा.खा. गरिदिन ......., ....... संलग्न राखी दाखिला खारेज गरिपाउन द.नं. ....... मिति ....... मा निवेदन दिनुभएको ।');
    const html = applicationParagraphHtml({ owners: ['<i>x</i>'], case_type: 'दर्ताफारी', danum: '12', dadate: '2080.01.05' }, { district: 'काभ्रे' });
    assert.ok(html.includes('<b>&lt;i&gt;x&lt;/i&gt;</b>को नाममा'));
    assert.ok(html.includes('<span class="global-dist">काभ्रे</span> जिल्ला'));
    assert.ok(plain(html).includes('द.नं. १२ मिति २०८०।०१।०५ मा'));
  });
});

describe('freeze phrase', () => {
  const lands = [parcel(1, '10'), parcel(2, '11'), parcel(3, '12')];
  const hold = (ids, auth, over = {}) => ({ ids, auth, chanum: '5', date: '2080-01-01', isRokka: true, ...over });
  it('is blue with no hold, red when it reports one', () => {
    for (const [name, record, expected, colour] of [
      ['radio on no hold, entries kept', { lands, r_status: 'no', rokkaEntries: [hold([1], 'क')] }, 'रोक्का नरहेको', 'blue'],
      ['two authorities and a free parcel', { lands, r_status: 'yes', rokkaEntries: [hold([1], 'क'), hold([2], 'ख')] },
        'कि.नं. १० कको च.नं. ५ मिति २०८०।०१।०१ को, कि.नं. ११ खको च.नं. ५ मिति २०८०।०१।०१ को पत्रले रोक्का रहेको, कि.नं. १२ रोक्का नरहेको', 'red'],
    ]) {
      const html = freezePhraseHtml(record);
      assert.equal(plain(html), expected, name);
      assert.ok(html.includes(`color:${colour}`), name);
    }
  });
});

describe('valuation sentence', () => {
  const recs = [
    { localName: 'चौतारा नगरपालिका', newWard: '1', chanum: '10', date: '2080-01-01' },
    { localName: 'चौतारा नगरपालिका', newWard: '2', chanum: '11', date: '2080-01-02' },
    { localName: 'इन्द्रावती गाउँपालिका', newWard: '3', chanum: ' ', date: '' },
  ];
  it('groups the recommendations by local level and names the classification when a class is typed', () => {
    assert.equal(recommendationPhrase({ recommendations: recs }),
      'चौतारा नगरपालिका १ नं. वडा कार्यालयको च.नं. १० मिति २०८०।०१।०१ र ऐ. २ नं. वडा कार्यालयको च.नं. ११ मिति २०८०।०१।०२ को घरबाटो सिफारिसको आधारमा ');
    const classed = { recommendations: recs.slice(0, 1), lands: [parcel(1, '5')], haalKittas: { 1: [{ kitta: '6', class: 'कृषि' }] } };
    assert.ok(recommendationPhrase(classed).endsWith('सिफारिस र वर्गीकरणको आधारमा '));
    assert.equal(recommendationPhrase({ recommendations: recs.slice(2) }), '');
  });

  it('reads by the split box and the recommendations', () => {
    const rec = 'चौतारा नगरपालिका १ नं. वडा कार्यालयको च.नं. १० मिति २०८०।०१।०१ को घरबाटो सिफारिसको आधारमा ';
    for (const [name, record, expected] of [
      ['split with a recommendation', { has_kk: true, napi_ch: '7', napi_dt: '2080-02-02', recommendations: recs.slice(0, 1) },
        `नापी कार्यालयको च.नं. ७ मिति २०८०।०२।०२ को पत्रबाट देहाय बमोजिम कित्ताकाट भई आएको  तथा ${rec} देहाय बमोजिम न्युनत्तम मुल्याङकन कायम हुने ।`],
      ['split without', { has_kk: true },
        'नापी कार्यालयको च.नं. ....... मिति ....... को पत्रबाट देहाय बमोजिम कित्ताकाट भई आएको देहाय बमोजिम न्युनत्तम मुल्याङकन कायम हुने ।'],
      ['not split, a recommendation', { recommendations: recs.slice(0, 1) }, `${rec}देहाय बमोजिम न्युनत्तम मुल्याङ्कन कायम हुने ।`],
      ['neither', {}, 'माग भएका जग्गाहरूको न्युनत्तम मुल्याङ्कन देहाय बमोजिम कायम हुने ।'],
    ]) assert.equal(valuationSentence(record), expected, name);
  });
});

describe('land table', () => {
  const record = {
    applicants: [ram],
    lands: [
      parcel(1, '101', { r: '2', valuation: 100000 }),
      parcel(2, '102', { sqm: '254.37', valuation: 0, selectedOwners: ['श्याम'] }),
    ],
    haalKittas: { 1: [
      { kitta: '201', r: '1', a: '8', selectedOwners: ['राम'], valuation: 75000 },
      { kitta: '202', a: '8', selectedOwners: ['श्याम'], valuation: '25,000' },
    ] },
  };
  it('with the split box: two heads, the old parcel spanning its rows, "-" for no valuation, totals', () => {
    const html = landTableHtml({ ...record, has_kk: true });
    assert.deepEqual(cells(html), [
      ['सि.नं. [r2]', 'साविक विवरण [c3]', 'हाल कायम हुने विवरण [c4]'],
      ['गा.वि.स./वडा', 'कि.नं.', 'क्षे.फ.', 'कि.नं.', 'क्षे.फ.', 'जग्गाधनी', 'न्युनत्तम मुल्याङ्कन'],
      ['१ [r2]', 'स्याउले ३ [r2]', '१०१ [r2]', '२-०-०-० [r2]', '२०१', '१-८-०-०', 'राम', '७५०००'],
      ['२०२', '०-८-०-०', 'श्याम', '२५०००'],
      ['२', 'स्याउले ३', '१०२', '२५४.३७ व.मि.', '१०२', '२५४.३७ व.मि.', 'श्याम', '-'],
      ['जम्मा न्युनत्तम मुल्यः [c7]', '१०००००'],
      ['अक्षरेपि: एक लाख रूपैँया मात्र । [c8]'],
    ]);
    assert.ok(/<td[^>]*text-align:left; padding-left:5px;[^>]*>राम<\/td>/.test(html), 'split owners left-aligned');
  });

  it('without it: the old parcels, their own valuations, all applicants when no owner is chosen', () => {
    assert.deepEqual(cells(landTableHtml(record)), [
      ['सि.नं.', 'साविक गा.वि.स./वडा', 'कि.नं.', 'क्षेत्रफल', 'दाखा हुने जग्गाधनी', 'न्युनत्तम मुल्याङ्कन'],
      ['१', 'स्याउले ३', '१०१', '२-०-०-०', 'राम', '१०००००'],
      ['२', 'स्याउले ३', '१०२', '२५४.३७ व.मि.', 'श्याम', '-'],
      ['जम्मा न्युनत्तम मुल्यः [c5]', '१०००००'],
      ['अक्षरेपि: एक लाख रूपैँया मात्र । [c6]'],
    ]);
    assert.equal(cells(landTableHtml({})).length, 1, 'only the head when empty');
  });
});

// One old parcel 101 valued 1,50,000 going to राम, revenue ticked.
const base = (over = {}) => ({
  applicants: [ram], lands: [parcel(1, '101', { valuation: 150000 })], rev_applicable: true, ...over,
});

describe('decision paragraph', () => {
  it('reads each clause as the case asks', () => {
    const fixed = { svc_fixed_mode: true, svc_fixed_val: '5000' };
    for (const [name, record, expected] of [
      ['the revenue example', base(fixed),
        'यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. १,५०,००० (एक लाख पचास हजार रूपैँया) को रू. ५,००० (पाँच हजार रूपैँया) सेवा शुल्क असुल भई कि.नं. १०१ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'],
      ['an empty page', {}, 'यसमा उल्लिखित प्रमाणहरूका आधारमा  आवश्यक निर्णयार्थ पेश ।'],
      ['revenue with no fee item', base(), 'यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. १,५०,००० (एक लाख पचास हजार रूपैँया) को  असुल भई कि.नं. १०१ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'],
      ['a zero percentage', base({ svc_perc_mode: true, svc_perc_val: '0' }),
        'यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. १,५०,००० (एक लाख पचास हजार रूपैँया) को % ले हुने रू. ० (शुन्य रूपैँया) सेवा शुल्क असुल भई कि.नं. १०१ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'],
      ['deed value above the valuation, percentage fee on it', base({ v_muchulka: '2,00,000', svc_perc_mode: true, svc_perc_val: '4.5' }),
        'यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. १,५०,००० (एक लाख पचास हजार रूपैँया) र मुचुल्काको थैली रू. २,००,००० (दुई लाख रूपैँया) मध्ये ठूलो थैली रू. २,००,००० (दुई लाख रूपैँया) को ४.५% ले हुने रू. ९,००० (नौ हजार रूपैँया) सेवा शुल्क असुल भई कि.नं. १०१ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'],
      ['late fee of two years', base({ late_fee_applicable: true, late_fee_years: '2' }),
        'यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. १,५०,००० (एक लाख पचास हजार रूपैँया) को मुलुकी देवानी कार्यविधी संहिताको दफा २३९(३) बमोजिम २ वर्षको रू. १,००० (एक हजार रूपैँया) विलम्व शुल्क असुल भई कि.नं. १०१ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'],
      ['owners without an applicant', { applicants: [ram], lands: [parcel(1, '101', { selectedOwners: ['श्याम'] })] },
        'यसमा उल्लिखित प्रमाणहरूका आधारमा कि.नं. १०१ श्यामको नाममा बाँकी रहन आवश्यक निर्णयार्थ पेश ।'],
      ['further evidence, release, new hold and classification', {
        applicants: [ram], lands: [parcel(1, '101', { class: 'आवासीय' }), parcel(2, '102', { class: 'कृषि' })],
        decision_extra: ' मुचुल्का ', need_fukuwa: true,
        rokkaEntries: [{ ids: [1], auth: 'क', chanum: '5', date: '2080-01-01', isRokka: true, selectedForFukuwa: true },
          { ids: [2], auth: 'ख', chanum: '6', date: '2080-01-01', isRokka: true, selectedForFukuwa: false }],
        post_rokka: { enabled: true, kittas: ['101'], purpose: 'फुकुवा हुनेगरी' },
        classification_update: { enabled: true, basis: 'मोठ फाँटबाट भिडीआए बमोजिम', selectedKittas: ['101', '102'] },
      }, 'यसमा उल्लिखित प्रमाणहरू साथै मुचुल्का लगायतका आधारमा कको च.नं. ५ मिति २०८०।०१।०१ को पत्रले रोक्का रहेका जग्गाहरू फुकुवा गरि '
        + 'कि.नं. १०१ र १०२ रामको नाममा दा.खा. हुन तथा कि.नं. १०१ को जग्गा फुकुवा हुनेगरी रोक्का राख्न '
        + 'साथै मोठ फाँटबाट भिडीआए बमोजिम कि.नं. १०१ लाई आवासीय क्षेत्र र कि.नं. १०२ लाई कृषि क्षेत्र जनाउन आवश्यक निर्णयार्थ पेश ।'],
    ]) assert.equal(decisionParagraph(record), expected, name);
  });

  it('gives the classification basis one postposition', () => {
    const classed = (basis) => decisionParagraph({
      applicants: [ram], lands: [parcel(1, '101', { class: 'कृषि' })],
      classification_update: { enabled: true, basis, selectedKittas: ['101'] },
    });
    for (const [basis, expected] of [
      [DEFAULT_CLASS_BASIS, 'साथै मोठ फाँटबाट भिडी आए बमोजिम कि.नं. १०१ लाई कृषि क्षेत्र जनाउन'],
      ['नापी नक्सा ', 'साथै नापी नक्सा अनुसार कि.नं. १०१ लाई कृषि क्षेत्र जनाउन'],
      ['निर्णय अनुसार', 'साथै निर्णय अनुसार कि.नं. १०१ लाई कृषि क्षेत्र जनाउन'],
    ]) assert.ok(classed(basis).includes(expected), classed(basis));
  });

  it('charges capital gains on the base less the claimed expenses, never below 0', () => {
    const gains = { has_profit_tax: true, profit_tax_perc: '5', claim_expense_chk: true, expense_doc_input: '',
      expenses: [{ title: 'खरिद मूल्य', amount: '1,00,000' }, { title: 'रजिष्ट्रेशन दस्तुर', amount: '' }] };
    assert.ok(decisionParagraph(base(gains)).includes('को प्रमाण अनुसारको खर्च रू. १,००,००० (एक लाख रूपैँया) कट्टा गरि बाँकी हुन आउने रू. ५०,००० (पचास हजार रूपैँया) को ५% ले हुने रू. २,५०० (दुई हजार पाँच सय रूपैँया) लाभकर असुल भई'));
    const over = base({ ...gains, expenses: [{ title: 'x', amount: '2,00,000' }] });
    assert.equal(memoAmounts(over).taxable, 0);
    assert.ok(decisionParagraph(over).includes('बाँकी हुन आउने रू. ० (शुन्य रूपैँया) को ५% ले हुने रू. ० (शुन्य रूपैँया) लाभकर'));
    assert.equal(memoAmounts(base({ ...gains, claim_expense_chk: false })).taxable, 150000);
  });

  it('counts houses above zero into the total', () => {
    const record = base({ houseEntries: [{ kitta: '101', count: '१', price: '50,000' }, { kitta: '101', count: '१', price: '' }] });
    assert.deepEqual([memoAmounts(record).house, memoAmounts(record).total], [50000, 200000]);
    assert.ok(decisionParagraph(record).startsWith('यसमा उल्लिखित प्रमाणहरूका आधारमा कि.नं. १०१ मा भएको घरको मूल्य रू ५०,००० (पचास हजार रूपैँया) समेतले कायम थैली रू. २,००,०००'));
  });

  it('goes by the current parcels even when the split box is unticked', () => {
    const record = {
      applicants: [ram, { ...ram, id: 2, name: 'सीता' }], owners: ['श्याम'], has_kk: false,
      lands: [parcel(1, '101', { valuation: 1 }), parcel(2, '102')],
      haalKittas: { 1: [{ kitta: '201', selectedOwners: ['राम'], valuation: 600000 }, { kitta: '202', selectedOwners: ['श्याम', ' '], valuation: 400000 }] },
    };
    assert.deepEqual(mutationGroups(record), {
      mutation: [{ names: 'राम', kittas: ['२०१'] }, { names: 'राम र सीता', kittas: ['१०२'] }],
      remaining: [{ names: 'श्याम', kittas: ['२०२'] }],
    });
    assert.equal(decisionParagraph(record),
      'यसमा उल्लिखित प्रमाणहरूका आधारमा कि.नं. २०१ रामको र कि.नं. १०२ राम र सीताको नाममा दा.खा. हुन र कि.नं. २०२ श्यामको नाममा बाँकी रहन आवश्यक निर्णयार्थ पेश ।');
    assert.equal(memoAmounts(record).land, 1000000);
  });

  it('prints a current parcel not numbered yet as the blank mark, in the table and the decision', () => {
    const record = {
      applicants: [ram, { ...ram, id: 2, name: 'सीता' }], has_kk: true, lands: [parcel(1, '12')],
      haalKittas: { 1: [{ kitta: '501', selectedOwners: [] }, { kitta: ' ', selectedOwners: [] }] },
    };
    assert.ok(decisionParagraph(record).includes('कि.नं. ५०१ र ....... राम र सीताको नाममा दा.खा. हुन'), decisionParagraph(record));
    assert.deepEqual(cells(landTableHtml(record)).slice(2).map((row) => row.slice(-4, -2)), [['५०१', '०-०-०-०'], ['.......', '०-०-०-०']]);
  });

  it('escapes typed markup in its markup form', () => {
    assert.ok(decisionParagraphHtml({ decision_extra: '<b>x</b>' }).includes('&lt;b&gt;x&lt;/b&gt;'));
  });
});

describe('a stored record from an older page or a hand edit', () => {
  it('draws every part without failing and escapes typed markup', () => {
    const record = {
      applicants: 'x', lands: [null, 5, { id: 1, vdc: '<i>', kitta: 7, selectedOwners: '<b>', valuation: 'abc' }],
      haalKittas: { 1: 'x', __proto__: [] }, rokkaEntries: [null, { ids: 'x', isRokka: true }], r_status: 'yes',
      courtEntries: [{}], post_rokka: { enabled: true, kittas: '1' }, classification_update: { enabled: true, selectedKittas: [7] },
      recommendations: [{ chanum: 5 }],
    };
    assert.equal(decisionParagraph(record), 'यसमा उल्लिखित प्रमाणहरूका आधारमा कि.नं. ७ .......को नाममा बाँकी रहन आवश्यक निर्णयार्थ पेश ।');
    const table = landTableHtml(record);
    assert.ok(table.includes('&lt;i&gt;') && !table.includes('<i>'));
    assert.equal(plain(freezePhraseHtml(record)), 'रोक्का नरहेको');
    assert.ok(applicationParagraphHtml(record).includes('साविक &lt;i&gt; ० को कि.नं. ७ को जग्गा'));
    assert.deepEqual(autoLateFee(record), { applicable: false, years: '' });
  });
});

describe('automatic ticks', () => {
  it('name what each automatic value is worked out from, and the record keeps them', () => {
    const record = { courtEntries: [{ dt: ' 2080-01-10' }], dadate: '2080-02-05', v_muchulka: '2000000', trans_title: 'x' };
    const inputs = automaticInputs(record, { province: 'बाग्मती प्रदेश' });
    assert.notEqual(automaticInputs({ ...record, dadate: '2080-02-06' }).late, inputs.late);
    assert.equal(automaticInputs({ ...record, decision_extra: 'y' }, { province: 'बाग्मती प्रदेश' }).gains, inputs.gains);
    assert.notEqual(automaticInputs({ ...record, v_muchulka: '1' }, { province: 'बाग्मती प्रदेश' }).gains, inputs.gains);
    const { state } = readCourtRecord({ auto: inputs });
    assert.deepEqual(courtRecord(state, {}).auto, inputs);
    assert.deepEqual(readCourtRecord({ auto: { gains: 5 } }).state.auto, {});
  });

  const letter = (dt) => [{ name: 'अदालत', ch: '1', dt }, { name: 'अदालत', ch: '2', dt: '2070-01-01' }];
  it('sets the late fee from the first court letter to the registration date', () => {
    for (const [from, to, expected] of [
      ['2080-01-10', '2080-02-05', { applicable: true, years: '1' }],
      ['2080-01-10', '2080-02-01', { applicable: false, years: '' }],
      ['2080-01-10', '2080-02-02', { applicable: true, years: '1' }],
      ['2078-05-01', '2080-05-01', { applicable: true, years: '2' }],
      ['2078-05-01', '2080-05-02', { applicable: true, years: '3' }],
      ['२०७८।०५।०१', '२०८०।०५।०१', { applicable: true, years: '2' }],
      ['2080-01', '2080-05-02', null],
      ['2080-01-10', '2080-05', null],
      ['', '2080-05-02', { applicable: false, years: '' }],
      ['2080-01-10', ' ', { applicable: false, years: '' }],
    ]) assert.deepEqual(autoLateFee({ courtEntries: letter(from), dadate: to }), expected, `${from} → ${to}`);
    assert.deepEqual(autoLateFee({ dadate: '2080-01-01' }), { applicable: false, years: '' }, 'no court letter');
  });

  it('ticks capital gains from a base of 1,000,000 on a title with capital-gains rows', () => {
    const title = 'अदालत वा न्यायिक निकायको फैसला बमोजिम दा.खा.';
    const master = { rates: { 'बागमती प्रदेश': { [title]: { labhakar: [{ from: 0, rural_new: 5 }] }, other: { sewa: [{ rural: 1 }] } } } };
    const tick = (over) => capitalGainsTick(base({ trans_title: title, ...over }), master, { province: 'बाग्मती प्रदेश' });
    assert.equal(tick({ lands: [parcel(1, '101', { valuation: 999999 })] }), false);
    assert.equal(tick({ v_muchulka: '10,00,000' }), true);
    assert.equal(tick({ lands: [parcel(1, '101', { valuation: 600000 })], houseEntries: [{ kitta: '101', price: '4,00,000' }] }), true);
    assert.equal(tick({ v_muchulka: '10,00,000', trans_title: 'other' }), false);
    assert.equal(capitalGainsTick(base({ trans_title: title, v_muchulka: '10,00,000' }), null, { province: 'बाग्मती प्रदेश' }), false);
  });
});

describe('revenue auto-fill', () => {
  const master = JSON.parse(readFileSync(new URL('../../ui/tool/land_revenue_master_data.json', import.meta.url), 'utf8'));
  const AUCTION = 'अदालत वा न्यायिक निकायको फैसला बमोजिम लिलाम बढाबढ दाखिला खारेज';
  const CONTRACT = 'अदालत वा न्यायिक निकायबाट करार लिखत बमोजिम भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज';
  const OTHER = 'अदालत वा अन्य न्यायिक निकायबाट भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज';
  const INHERITED = 'अदालत वा न्यायिक निकायबाट आपुताली सम्बन्धमा भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज';
  const P = 'बाग्मती प्रदेश';

  it('fills the first fee band of the local level\'s column and the capital-gains rate, in Nepali digits', () => {
    const percent = (shown) => ({ svc_perc_mode: true, svc_fixed_mode: false, svc_perc_val: shown, svc_fixed_val: '' });
    const fixed = (shown) => ({ svc_perc_mode: false, svc_fixed_mode: true, svc_perc_val: '', svc_fixed_val: shown });
    const gains = (shown) => ({ has_profit_tax: shown !== '', profit_tax_perc: shown });
    const cases = [
      // [title, level name, period, inputs besides the ticked revenue box]
      [CONTRACT, 'चौतारा साँगाचोकगढी नगरपालिका', 'new', { ...percent('४.५'), ...gains('१०') }],
      [AUCTION, 'इन्द्रावती गाउँपालिका', 'old', { ...fixed('५०००'), ...gains('७.५') }],
      [AUCTION, '', 'new', { ...fixed('१००००'), ...gains('१०') }],
      [OTHER, 'ललितपुर उपमहानगरपालिका', 'new', { ...percent('४.५'), ...gains('') }],
      // no fee band: the fee fields are left as they are
      [INHERITED, 'इन्द्रावती गाउँपालिका', 'new', gains('')],
    ];
    for (const [title, levelName, period, inputs] of cases) {
      assert.deepEqual(revenueFillInputs({ trans_title: title, ownership_period: period }, master, { province: P, levelName }),
        { rev_applicable: true, ...inputs }, `${title} ${levelName}`);
    }
  });

  it('fills nothing for a title not in the province\'s rates or without master data', () => {
    assert.equal(revenueFillInputs({ trans_title: `${AUCTION} ` }, master, { province: P }), null, 'the title as typed');
    assert.equal(revenueFillInputs({ trans_title: AUCTION }, master, { province: 'अरू प्रदेश' }), null);
    assert.equal(revenueFillInputs({ trans_title: AUCTION }, null, { province: P }), null);
  });
});

describe('the stored record', () => {
  it('keeps the expense claim and its basis across a reload, absent meaning unticked and empty', () => {
    const typed = readCourtRecord({});
    typed.inputs.claim_expense_chk = true;
    typed.inputs.expense_doc_input = 'र.नं. २५ को लिखत';
    typed.inputs.r_status = 'yes';
    typed.inputs.post_rokka_enable = true;
    const stored = JSON.parse(JSON.stringify(courtRecord(typed.state, typed.inputs)));
    assert.equal(stored.claim_expense_chk, true);
    assert.equal(stored.post_rokka.enabled, true);
    assert.deepEqual(readCourtRecord(stored).inputs, typed.inputs);
    const old = readCourtRecord({ rev_applicable: true, lands: [{ id: 1, kitta: '5' }, 'junk'], owners: 'not a list' });
    assert.deepEqual([old.inputs.claim_expense_chk, old.inputs.expense_doc_input], [false, '']);
    assert.deepEqual([old.state.lands.length, old.state.owners, old.state.expenses.length], [1, [], 2]);
  });

  it('writes the Word file from one model: A4 with room to bind, the letterhead lines, every typed value as text', () => {
    const record = { applicants: [{ id: 1, name: '<राम>', rel_type: 'father' }], lands: [{ id: 2, vdc: 'क', ward: '1', kitta: '9' }] };
    const lines = [{ field: 'gov', text: 'नेपाल सरकार' }, { field: 'office', text: '<कार्यालय>' }];
    const [letterhead, , numbers, ...rest] = courtModel(record, { lines }).blocks;
    assert.deepEqual(letterhead.lines, lines);
    assert.equal(numbers.kind, 'numberLine');
    assert.equal(rest.filter((block) => block.kind === 'table').length, 2, 'the applicant table and the land table');
    const doc = courtWordDocument(record, { lines });
    assert.ok(doc.startsWith('\ufeff<html'));
    assert.ok(doc.includes('size: 21cm 29.7cm; margin: 1.27cm 1.27cm 1.27cm 3.048cm;'));
    assert.ok(doc.includes('&lt;राम&gt;') && doc.includes('&lt;कार्यालय&gt;') && !doc.includes('<राम>'));
  });

  it('draws the land table of the Word file as the sheet\'s: current parcels beside their old parcel, totals when valued', () => {
    const record = {
      has_kk: true, applicants: [{ name: 'राम' }],
      lands: [{ id: 1, vdc: 'क', ward: '1', kitta: '9', valuation: '100' }, { id: 2, vdc: 'ख', ward: '2', kitta: '4', valuation: '5' }],
      haalKittas: { 1: [{ kitta: '11', valuation: '60' }, { kitta: '12', valuation: '40' }] },
    };
    const t = landTable(record);
    const texts = t.rows.map((r) => r.cells.map((c) => c.runs.map((x) => x.text).join('')));
    assert.equal(t.headerRows, 2);
    assert.deepEqual(texts[2].slice(0, 5), ['१', 'क १', '९', '०-०-०-०', '११']);
    assert.equal(t.rows[2].cells[0].rowspan, 2);
    assert.deepEqual(texts[3].slice(0, 1), ['१२']);
    assert.deepEqual(texts[5].slice(0, 1), ['जम्मा न्युनत्तम मुल्यः']);
    assert.equal(texts[5][1], nep(105));
    assert.equal(landTable({ lands: [{ id: 1, kitta: '9' }] }).rows.length, 2, 'nothing valued: no totals');
  });
});
