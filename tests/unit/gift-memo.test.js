import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  money, words, readAmount, numberLine, memoFileName, applicantTablesHtml, landDetails, applicationParagraph,
  freezeText, recordParagraph, valuationSentence, landTableHtml, memoAmounts, decisionParagraph, autoLateFee,
  readGiftRecord, giftRecord, giftSheetHtml, giftSheetBlocks, giftWordDocument, giftModel, landTable,
} from '../../ui/tippani/seba dakhila kharej/wording.js';

const plain = (html) => html.replace(/<\/?b\b[^>]*>/g, '').replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();
const cells = (html) => [...html.matchAll(/<tr>(.*?)<\/tr>/g)].map(([, row]) =>
  [...row.matchAll(/<t[dh]([^>]*)>(.*?)<\/t[dh]>/g)].map(([, attrs, cell]) => {
    const span = /colspan="(\d+)"/.exec(attrs)?.[1];
    return `${plain(cell)}${span ? ` [c${span}]` : ''}`;
  }));

const parcel = (id, kitta, over = {}) => ({ id, vdc: 'स्याउले', ward: '3', kitta, r: '', a: '', p: '', d: '', sqm: '', area: '', ...over });
const sita = { id: 1, name: 'सीता', f: '', gf: '', dist: 'सिन्धुपाल्चोक', addr: 'चौतारा', relType: 'husband' };
// The plain case: one parcel 12 valued 2,00,000, service 0.3 %, applicant सीता.
const base = (over = {}) => ({
  applicants: [sita], lands: [parcel(7, '12')], baseValuations: { 7: 200000 }, svcPerc: '0.3', profitPerc: '7.5', ...over,
});

describe('conversions', () => {
  it('reads grouping commas, rounds money half up and prints "०" for nothing', () => {
    assert.equal(readAmount('5,00,000'), 500000);
    for (const [value, expected] of [[1234567, '१२,३४,५६७'], [599.5, '६००'], [599.49, '५९९'], ['', '०'], ['abc', '०'], [undefined, '०']]) {
      assert.equal(money(value), expected, String(value));
    }
  });

  it('writes words without a currency, with the memo\'s own 91, 94, 95, 98 and a large crore count in digits', () => {
    for (const [value, expected] of [
      [0, 'शुन्य'], ['', 'शुन्य'], [1500, 'एक हजार पाँच सय'], [200000, 'दुई लाख'],
      [91, 'एकानन्नब्बे'], [94, 'चौरानन्नब्बे'], [95, 'पन्चानन्नब्बे'], [98, 'अन्ठानन्नब्बे'], [92, 'बयान्नब्बे'],
      [9100000, 'एकानन्नब्बे लाख'], [1234500000, 'एक सय तेइस करोड पैँतालीस लाख'],
      [990000000, 'उनान्सय करोड'],
    ]) assert.equal(words(value), expected, String(value));
  });
});

describe('number line, file name and applicant tables', () => {
  it('prints the file number and date from the record, or blank marks', () => {
    assert.deepEqual(numberLine({ misnum: '45', misdate: '2080-01-05' }), { number: 'मि.नं. ४५', date: 'मितिः २०८०।०१।०५' });
    assert.deepEqual(numberLine({}), { number: 'मि.नं. .......', date: 'मितिः .......' });
  });

  it('names the Word file after the first applicant or the fallback', () => {
    assert.equal(memoFileName({ applicants: [{ name: ' सीता  देवी ' }] }), 'सीता_देवी_Seba_Tippani.doc');
    assert.equal(memoFileName({ applicants: [] }), 'Tippani_Export_Seba_Tippani.doc');
  });

  it('groups by relation, numbers straight through and prints empty relatives empty', () => {
    const html = applicantTablesHtml({ applicants: [sita, { id: 2, name: '<i>राम</i>', f: 'हरि', gf: '', dist: 'काभ्रे', addr: 'धुलिखेल', relType: 'father' }] });
    assert.deepEqual(cells(html), [
      ['क्र.सं.', 'निवेदकको नाम', 'बाबुको नाम', 'बाजेको नाम', 'स्थायी ठेगाना'],
      ['१', '<i>राम</i>', 'हरि', '', 'धुलिखेल, काभ्रे'],
      ['क्र.सं.', 'निवेदकको नाम', 'पतिको नाम', 'ससुराको नाम', 'स्थायी ठेगाना'],
      ['२', 'सीता', '', '', 'चौतारा, सिन्धुपाल्चोक'],
    ]);
    assert.ok(!html.includes('<i>'));
  });
});

describe('application paragraph', () => {
  it('groups parcels by VDC and ward in entry order', () => {
    for (const [name, lands, expected] of [
      ['two groups, numbers in entry order', [parcel(1, '12'), parcel(2, '5', { ward: '4' }), parcel(3, '3')],
        'साविक स्याउले वडा नं. ३ को कि.नं. १२ र ३, साविक स्याउले वडा नं. ४ को कि.नं. ५'],
      ['one parcel', [parcel(1, '12')], 'साविक स्याउले वडा नं. ३ को कि.नं. १२'],
      ['none', [], '.......'],
    ]) assert.equal(landDetails({ lands }), expected, name);
  });

  it('fills owners, deed and application, with "...." for an empty deed', () => {
    assert.equal(applicationParagraph({
      owners: ['हरि', 'गीता'], lands: [parcel(1, '12'), parcel(2, '13')], ranum: '45', paritDate: '2070/2/3', danum: '7', dadate: '2080-07-15',
    }, { district: 'काभ्रेपलाञ्चोक' }), 'उल्लिखित निवेदकले हरि र गीताको नाममा जग्गाधनी श्रेस्ता कायम रहेको काभ्रेपलाञ्चोक जिल्ला '
      + 'साविक स्याउले वडा नं. ३ को कि.नं. १२ र १३ का जग्गाहरू र.नं. ४५ मिति २०७०।२।३ को पारित शेषपछिको बकसपत्र लिखत बमोजिम '
      + 'दाखिला खारेज गरिपाउन द.नं. ७ मिति २०८०।०७।१५ मा निवेदन गर्नुभएको ।');
    assert.equal(applicationParagraph({}), 'उल्लिखित निवेदकले .......को नाममा जग्गाधनी श्रेस्ता कायम रहेको सिन्धुपाल्चोक जिल्ला ....... को जग्गा '
      + 'र.नं. .... मिति .... को पारित शेषपछिको बकसपत्र लिखत बमोजिम दाखिला खारेज गरिपाउन द.नं. ....... मिति ....... मा निवेदन गर्नुभएको ।');
  });
});

describe('record paragraph', () => {
  const hold = (kittaIds, chanum = '5', over = {}) => ({ kittaIds, auth: 'बैंक', chanum, date: '2080/1/2', isRokka: true, selectedForFukuwa: false, ...over });

  it('says nothing is held without a freeze entry', () => {
    assert.match(recordParagraph(base()), /मोठ कायम रहेको, रोक्का नरहेको व्यहोरा मोठ तथा कम्प्युटर फाँटबाट /);
  });

  it('builds the freeze text from every entry', () => {
    const lands = [parcel(1, '12'), parcel(2, '13'), parcel(3, '14')];
    for (const [name, rokkaEntries, expected] of [
      ['every parcel under one letter', [hold([1, 2, 3])], 'कि.नं. १२, १३ र १४ बैंकको च.नं. ५ मिति २०८०।१।२ को पत्रले रोक्का रहेको व्यहोरा'],
      ['held, held twice, free', [hold([1, 2]), hold([2], '6', { auth: 'अदालत' })],
        'कि.नं. १२ बैंकको च.नं. ५ मिति २०८०।१।२ को पत्रले रोक्का रहेको, कि.नं. १३ बैंकको च.नं. ५ मिति २०८०।१।२ र अदालतको च.नं. ६ '
        + 'मिति २०८०।१।२ को पत्रले रोक्का रहेको र कि.नं. १४ रोक्का नरहेको व्यहोरा'],
    ]) assert.equal(freezeText({ lands, rokkaEntries }), expected, name);
    assert.equal(freezeText({ lands: [], rokkaEntries: [hold([1])] }), '.......');
  });
});

describe('valuation sentence and land table', () => {
  it('names the recommendation letters that have a number, and the classes', () => {
    assert.equal(valuationSentence(base({ recommendations: [{ localName: 'x', newWard: '1', chanum: ' ', date: '' }] })),
      'माग भएका जग्गाहरूको मुल्याङ्कन को आधारमा देहाय बमोजिम मुल्याङ्कन कायम हुने ।');
    assert.equal(valuationSentence(base({
      lands: [parcel(7, '12', { class: 'आवासीय' })],
      recommendations: [{ localName: 'लिसंखुपाखर गाउँपालिका', newWard: '1', chanum: '120', date: '2083-01-20' }, { localName: '', newWard: '', chanum: '9', date: '' }],
    })), 'लिसंखुपाखर गाउँपालिका वडा नं. १ कार्यालयको च.नं. १२० मिति २०८३।०१।२० को घरबाटो सिफारिस र ....... वडा नं. .. '
      + 'कार्यालयको च.नं. ९ मिति ....... को घरबाटो सिफारिस र वर्गीकरण को आधारमा देहाय बमोजिम मुल्याङ्कन कायम हुने ।');
  });

  it('lists each parcel and always ends with both total rows', () => {
    const html = landTableHtml(base({
      lands: [parcel(7, '12', { area: '१-०-०-०', road: 'कच्ची मोटरबाटो', class: 'कृषि' }), parcel(8, '<b>', { ward: '4' })],
      baseValuations: { 7: '200000', 8: 1234.5, 99: 5000 },
    }));
    assert.deepEqual(cells(html), [
      ['सि.नं.', 'साविक गा.वि.स./वडा', 'कि.नं.', 'क्षेत्रफल', 'बाटोको प्रकार / वर्गीकरण', 'थैली'],
      ['१', 'स्याउले ३', '१२', '१-०-०-०', 'कच्ची मोटरबाटो / कृषि', '२,००,०००'],
      ['२', 'स्याउले ४', '<b>', '०', '....... / .......', '१,२३५'],
      ['जम्मा न्युनत्तम मुल्याङ्कन: [c5]', '२,०१,२३५'],
      ['अक्षरेपि: दुई लाख एक हजार दुई सय पैंतीस मात्र । [c6]'],
    ]);
    assert.deepEqual(cells(landTableHtml({})).slice(1), [['जम्मा न्युनत्तम मुल्याङ्कन: [c5]', '०'], ['अक्षरेपि: शुन्य मात्र । [c6]']]);
  });
});

describe('decision paragraph', () => {
  it('reads the plain case as the office words it', () => {
    assert.equal(decisionParagraph(base()), 'यसमा  अन्य उल्लिखित प्रमाणहरू को आधारमा कुल थैली रू. २,००,००० (दुई लाख रूपैयाँ) को अंशवण्डा '
      + 'सरह ०.३% ले हुने रू. ६०० (छ सय रूपैयाँ) सेवा शुल्क असुल भई कि.नं. १२ निवेदक सीताको नाममा दा.खा. हुन निर्णयार्थ पेश ।');
  });

  it('charges capital gains only outside three generations with the tax ticked', () => {
    for (const [name, over, kind, taxed] of [
      ['inside, tax ticked', { is3Gen: false, hasProfit: true }, 'अंशवण्डा सरह', false],
      ['outside, tax unticked', { is3Gen: true, hasProfit: false }, 'राजिनामा सरह', false],
      ['outside, tax ticked', { is3Gen: true, hasProfit: true }, 'राजिनामा सरह', true],
    ]) {
      const text = decisionParagraph(base(over));
      assert.ok(text.includes(kind), name);
      assert.equal(text.includes('सेवा शुल्क, ७.५% ले हुने रू. १५,००० (पन्ध्र हजार रूपैयाँ) लाभकर असुल भई'), taxed, name);
      assert.equal(memoAmounts(base(over)).taxed, taxed, name);
    }
  });

  it('adds the death, further evidence, release, houses and late fee in order', () => {
    const text = decisionParagraph(base({
      deathOwner: 'हरि', deathDate: '2079-01-15', decisionExtra: ' वडाको सिफारिस ',
      need_fukuwa: true, rokkaEntries: [{ kittaIds: [7], auth: 'बैंक', chanum: '5', date: '2080/1/2', isRokka: true, selectedForFukuwa: true },
        { kittaIds: [7], auth: 'अदालत', chanum: '6', date: '2080/1/3', isRokka: true, selectedForFukuwa: false }],
      houseEntries: [{ kitta: '12', count: '2', price: '5,00,000' }, { kitta: '', count: '१', price: '' }],
      hasBilamba: true, bilambaYears: '३',
    }));
    assert.equal(text, 'यसमा हरिको मिति २०७९।०१।१५ मा मृत्यु भएको तथा  अन्य उल्लिखित प्रमाणहरू  तथा वडाको सिफारिसको आधारमा '
      + 'बैंकको च.नं. ५ मिति २०८०।१।२ को पत्रले रोक्का रहेका जग्गाहरू फुकुवा गरि '
      + 'कि.नं. १२ मा रहेको २ वटा घरको मूल्य रू ५,००,००० (पाँच लाख रूपैयाँ) र कि.नं. ... मा रहेको एउटा घरको मूल्य रू ० (शुन्य रूपैयाँ) '
      + 'समेत गरि हुन आउने कुल थैली रू. ७,००,००० (सात लाख रूपैयाँ) को अंशवण्डा सरह ०.३% ले हुने रू. २,१०० (दुई हजार एक सय रूपैयाँ) '
      + 'सेवा शुल्क र ३ वर्षको मुलुकी देवानी संहिता २०७४ को दफा ४२९(४) बमोजिम विलम्व शुल्क रू. १,५०० (एक हजार पाँच सय रूपैयाँ) '
      + 'असुल भई कि.नं. १२ निवेदक सीताको नाममा दा.खा. हुन निर्णयार्थ पेश ।');
    assert.equal(memoAmounts(base({ houseEntries: [{ price: '5,00,000' }] })).house, 500000);
  });

  it('leaves out a release without need_fukuwa and a late fee without years', () => {
    const text = decisionParagraph(base({
      need_fukuwa: false, rokkaEntries: [{ kittaIds: [7], auth: 'बैंक', chanum: '5', date: '', isRokka: true, selectedForFukuwa: true }],
      hasBilamba: true, bilambaYears: '',
    }));
    assert.ok(!text.includes('फुकुवा') && !text.includes('विलम्व'));
  });

  it('raises the service fee to a whole rupee and words the rounded figure', () => {
    assert.equal(memoAmounts(base({ baseValuations: { 7: 100001 } })).fee, 301);
    const text = decisionParagraph(base({ baseValuations: {}, houseEntries: [{ kitta: '12', count: '1', price: '100.5' }] }));
    assert.ok(text.includes('घरको मूल्य रू १०१ (एक सय एक रूपैयाँ) समेत गरि हुन आउने कुल थैली रू. १०१ (एक सय एक रूपैयाँ)'), text);
  });
});

describe('automatic late fee', () => {
  for (const [name, deathDate, dadate, expected] of [
    ['exactly six months', '2080-01-15', '2080-07-15', { applicable: true, years: '१' }],
    ['five months and 29 days', '2080-01-15', '2080-07-14', { applicable: false, years: '' }],
    ['2 years, 2 months, 5 days', '2079-01-15', '2081-03-20', { applicable: true, years: '३' }],
    ['a whole year', '2079/01/15', '2080.01.15', { applicable: true, years: '१' }],
    ['Devanagari digits and "।"', '२०७९।०१।१५', '२०८१।०३।२०', { applicable: true, years: '३' }],
    ['death after the application', '2081-01-15', '2080-01-15', { applicable: false, years: '' }],
    ['empty death date', '', '2080-07-15', null],
    ['empty registration date', '2080-01-15', ' ', null],
    ['two parts', '2080-01', '2080-07-15', null],
    ['not numbers', '2080-01-15', '2080-07-xx', null],
  ]) it(name, () => assert.deepEqual(autoLateFee({ deathDate, dadate }), expected));

  it('fees 3 years as रू. १,५००', () => {
    const { years } = autoLateFee({ deathDate: '2079-01-15', dadate: '2081-03-20' });
    assert.match(decisionParagraph(base({ hasBilamba: true, bilambaYears: years })), /३ वर्षको .* विलम्व शुल्क रू\. १,५०० \(एक हजार पाँच सय रूपैयाँ\)/);
  });
});

describe('the stored record', () => {
  it('round-trips the fields under their record names and falls back to the default rates when they are empty', () => {
    const typed = readGiftRecord({});
    assert.deepEqual([typed.inputs.svc_perc, typed.inputs.profit_perc], ['0.3', '7.5']);
    Object.assign(typed.inputs, { in_ranum: '45', in_parit_date: '2070-1-2', dead_owner_select: 'हरि', death_date: '2080-01-15', is_3_gen: true, has_bilamba: true, bilamba_years: '१' });
    typed.state.baseValuations = { 7: 200000 };
    const stored = JSON.parse(JSON.stringify(giftRecord(typed.state, typed.inputs)));
    assert.deepEqual([stored.ranum, stored.paritDate, stored.deathOwner, stored.deathDate, stored.is3Gen, stored.hasProfit, stored.svcPerc],
      ['45', '2070-1-2', 'हरि', '2080-01-15', true, false, '0.3']);
    assert.deepEqual(readGiftRecord(stored), typed);
    assert.deepEqual([readGiftRecord({ svcPerc: ' ', profitPerc: '5' }).inputs.svc_perc, readGiftRecord({ profitPerc: '5' }).inputs.profit_perc], ['0.3', '5']);
  });

  it('reads an old or hand-edited record without failing', () => {
    const { state, inputs } = readGiftRecord({ lands: [{ id: 1, kitta: '5' }, 'junk', null], owners: 'not a list', baseValuations: { 1: 5, 2: null, 3: '7' }, is3Gen: 'yes' });
    assert.deepEqual([state.lands.length, state.owners, state.baseValuations, inputs.is_3_gen], [1, [], { 1: 5, 3: '7' }, false]);
    assert.deepEqual(readGiftRecord('not a record').state.applicants, []);
  });
});

describe('the sheet and the Word file', () => {
  const record = base({ applicants: [{ ...sita, name: '<i>सीता</i>' }], misnum: '9', decisionExtra: '<b>x</b>' });

  it('escapes every typed value on the sheet', () => {
    const html = giftSheetHtml(record, { district: 'काभ्रेपलाञ्चोक' });
    assert.ok(html.includes('मि.नं. ९') && html.includes('काभ्रेपलाञ्चोक जिल्ला'));
    assert.ok(!html.includes('<i>') && !html.includes('<b>x</b>') && html.includes('&lt;b&gt;x&lt;/b&gt;'));
  });

  it('hands the same sheet over as blocks, the land table keyed on what it reads (parcels edited in place too)', () => {
    const drawn = (blocks) => blocks.map((block) => (typeof block === 'string' ? block : block.html())).join('');
    const large = base({ lands: [parcel(7, '12', { road: 'कच्ची' }), parcel(8, '13')], baseValuations: { 7: 200000, 8: '१५०००' } });
    const blocks = giftSheetBlocks(large, { district: 'काभ्रेपलाञ्चोक' });
    assert.equal(drawn(blocks), giftSheetHtml(large, { district: 'काभ्रेपलाञ्चोक' }));
    const [table] = blocks.filter((block) => typeof block !== 'string');
    const depsAfter = (change) => {
      const copy = structuredClone(large);
      change(copy);
      return giftSheetBlocks(copy).find((block) => typeof block !== 'string').deps;
    };
    assert.deepEqual(depsAfter((r) => { r.decisionExtra = 'थप'; }), table.deps, 'a keystroke in the memo leaves the table');
    assert.notDeepEqual(depsAfter((r) => { r.lands[1].class = 'आवासीय'; }), table.deps);
    assert.notDeepEqual(depsAfter((r) => { r.baseValuations[8] = 16000; }), table.deps);
  });

  it('draws the Word file from one model: the letterhead from the settings record, every typed value as text', () => {
    const model = giftModel(record, { settings: { office: 'मालपोत कार्यालय', ministry: '<मन्त्रालय>' }, logo: 'data:image/png;base64,AA' });
    const [letterhead, title, numbers, ...rest] = model.blocks;
    assert.deepEqual([letterhead.kind, title.kind, numbers.kind], ['letterhead', 'paragraph', 'numberLine']);
    assert.equal(letterhead.options.emblemSrc, 'data:image/png;base64,AA');
    assert.deepEqual([letterhead.lines.gov, letterhead.lines.ministry, letterhead.lines.dept, letterhead.lines.office],
      ['नेपाल सरकार', '<मन्त्रालय>', '', 'मालपोत कार्यालय'], 'only the level of government is defaulted');
    assert.equal(rest.filter((block) => block.kind === 'table').length, 2, 'the applicant table and the land table');
    const doc = giftWordDocument(record, { settings: { office: 'मालपोत कार्यालय', ministry: '<मन्त्रालय>' } });
    assert.ok(doc.startsWith('\ufeff<html xmlns:o='));
    assert.ok(doc.includes('margin: 1.27cm 1.27cm 1.27cm 3.175cm;'), 'half-inch margins, room to bind on the left');
    assert.ok(doc.includes('&lt;मन्त्रालय&gt;') && doc.includes('&lt;b&gt;x&lt;/b&gt;') && !doc.includes('<i>'));
    assert.ok(doc.includes('<thead>'), 'the land table\'s head repeats on a new page');
    const unset = giftModel(record, { settings: null }).blocks[0].lines;
    assert.deepEqual([unset.gov, unset.office], ['नेपाल सरकार', 'भूमि प्रशासन कार्यालय'], 'with no settings, the letterhead the sheet shows');
  });

  it('keeps the land table\'s rows, totals and words in the Word file\'s model', () => {
    const two = base({ lands: [parcel(7, '12', { road: 'कच्ची' }), parcel(8, '13')], baseValuations: { 7: 200000, 8: '१५०००' } });
    const texts = landTable(two).rows.map((r) => r.cells.map((c) => c.runs.map((x) => x.text).join('')));
    assert.deepEqual(texts.slice(1), [
      ['१', 'स्याउले ३', '१२', '०', 'कच्ची / .......', '२,००,०००'],
      ['२', 'स्याउले ३', '१३', '०', '....... / .......', '१५,०००'],
      ['जम्मा न्युनत्तम मुल्याङ्कन:', '२,१५,०००'],
      ['अक्षरेपि: दुई लाख पन्ध्र हजार मात्र ।'],
    ]);
  });
});
