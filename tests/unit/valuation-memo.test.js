import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  EMPTY_PARAGRAPH, INITIAL_ROADS, INITIAL_TOTAL_WORDS,
  vdcSuggestions, roadSuggestions, proposedRate, marksClassified, memoLocalLevel,
  recommendationFor, addRecommendation, letterNumberText, letterDateText, letterEntries, paragraphText,
  readPrice, parcelRow, areaLines, memoFooter, totalWords,
  emptyMemo, isMemoRecord, normaliseMemo, valuationMemoCodec, parcelRowsHtml, wordDocumentHtml,
} from '../../ui/tippani/template/wording.js';

// A former VDC split between two local levels (wards १-४ in the first, ५-९ in
// the second), each local level with its own municipality-wide rate for the
// same road, specific rows of several classes, and targets whose former ward
// list is empty (one with only a present ward, one with neither).
const link = (id, vdc, oldW) => ({ id, vdc, oldW });
const DATASET = {
  districts: [{
    id: '10',
    name: 'सिन्धुपाल्चोक',
    locals: [
      {
        id: '100',
        name: 'बाह्रविसे नगरपालिका',
        mapping: [
          { wardNo: '1', links: [link('101', 'घोर्थली', '१-४')] },
          { wardNo: '2', links: [link('102', 'गाती', '१-९')] },
        ],
      },
      {
        id: '200',
        name: 'त्रिपुरासुन्दरी गाउँपालिका',
        mapping: [
          { wardNo: '1', links: [link('201', 'घोर्थली', '५-९')] },
          { wardNo: '12', links: [link('202', 'चोकटी', '१-९')] },
        ],
      },
    ],
  }],
  valuations: [
    { id: '1', dId: '10', lId: '100', scope: 'all', targets: 'सबै पालिका', road: 'अन्य मोटरबाटो', price: '1600000' },
    { id: '2', dId: '10', lId: '200', scope: 'all', targets: 'सबै पालिका', road: 'अन्य मोटरबाटो', price: '500000' },
    { id: '3', dId: '10', lId: '200', scope: 'specific', targets: [{ currentWard: '1', vdc: 'घोर्थली', oldWard: '५-९' }],
      road: 'नभएको', classification: 'सबै', price: '40000' },
    { id: '4', dId: '10', lId: '200', scope: 'specific', targets: [{ currentWard: '1', vdc: 'घोर्थली', oldWard: '५-९' }],
      road: 'नभएको', classification: 'आवासीय क्षेत्र', price: '300000' },
    { id: '5', dId: '10', lId: '200', scope: 'specific', targets: [{ currentWard: '1', vdc: 'घोर्थली', oldWard: '७' }],
      road: 'गोरेटो बाटो', price: '90000' },
    { id: '6', dId: '10', lId: '100', scope: 'specific', targets: [{ currentWard: '3', vdc: 'गाती', oldWard: '' }],
      road: 'कच्ची बाटो', price: '70000' },
    { id: '7', dId: '10', lId: '100', scope: 'specific', targets: [{ currentWard: '', vdc: 'गाती', oldWard: '' }],
      road: 'पक्की बाटो', price: '900000' },
  ],
};

describe('suggestions and the proposed rate', () => {
  it('offers the former VDCs of the office district only when the dataset has that district', () => {
    assert.deepEqual(vdcSuggestions(DATASET, 'सिन्धुपाल्चोक'), ['गाती', 'घोर्थली', 'चोकटी']);
    assert.deepEqual(vdcSuggestions(DATASET, 'काभ्रे'), []);
    assert.deepEqual(vdcSuggestions(DATASET, ''), []);
    assert.deepEqual(vdcSuggestions(null, 'सिन्धुपाल्चोक'), []);
  });

  it('proposes the rate of the local level that holds the former ward, by class preference', () => {
    const cases = [
      // vdc, ward, road, class, rate
      ['घोर्थली', '६', 'अन्य मोटरबाटो', '', 500000],
      ['घोर्थली', '2', 'अन्य मोटरबाटो', '', 1600000],
      // No ward: the last local level with a link of that name.
      ['घोर्थली', '', 'अन्य मोटरबाटो', '', 500000],
      ['घोर्थली', '६', 'नभएको', 'आवासीय क्षेत्र', 300000],
      ['घोर्थली', '६', 'नभएको', 'आवासीय', 300000],
      ['घोर्थली', '६', 'नभएको', 'कृषि', 40000],
      ['घोर्थली', '६', 'नभएको', '', 40000],
      ['घोर्थली', '७', 'गोरेटो बाटो', 'कृषि', 90000],
      ['घोर्थली', '६', 'गोरेटो बाटो', '', null],
      ['घोर्थली', '६', 'पक्की बाटो', '', null],
      ['अज्ञात', '1', 'अन्य मोटरबाटो', '', null],
      // A ward no link of the VDC holds places the parcel in no local level.
      ['घोर्थली', '10', 'अन्य मोटरबाटो', '', null],
      // The rate goes by a target's former wards only, never its present ward.
      ['गाती', '3', 'कच्ची बाटो', '', null],
      // An empty ward list holds no typed ward; with no ward typed any target of the VDC counts.
      ['गाती', '5', 'पक्की बाटो', '', null],
      ['गाती', '', 'पक्की बाटो', '', 900000],
    ];
    for (const [vdc, ward, road, cls, rate] of cases) {
      assert.equal(proposedRate(DATASET, vdc, ward, road, cls), rate, `${vdc} ${ward} ${road} ${cls}`);
    }
    assert.equal(proposedRate(null, 'घोर्थली', '६', 'अन्य मोटरबाटो', ''), null);
  });

  it('lists the roads of the parcel, highest price first; only without the dataset the four general kinds', () => {
    const cases = [
      // vdc, ward, roads
      ['घोर्थली', '७', ['अन्य मोटरबाटो', 'नभएको', 'गोरेटो बाटो']],
      ['घोर्थली', '६', ['अन्य मोटरबाटो', 'नभएको']],
      ['घोर्थली', '10', []],
      // Roads, unlike rates, fall back on a target's present ward.
      ['गाती', '3', ['अन्य मोटरबाटो', 'कच्ची बाटो']],
      ['गाती', '5', ['अन्य मोटरबाटो']],
      ['गाती', '', ['अन्य मोटरबाटो', 'पक्की बाटो', 'कच्ची बाटो']],
      ['अज्ञात', '1', []],
      ['', '', []],
    ];
    for (const [vdc, ward, roads] of cases) assert.deepEqual(roadSuggestions(DATASET, vdc, ward), roads, `${vdc} ${ward}`);
    assert.deepEqual(roadSuggestions(null, 'घोर्थली', '६'), INITIAL_ROADS);
  });

  it('offers the roads of municipality-wide rows that name no local level, without proposing their rate', () => {
    const dataset = { ...DATASET, valuations: [{ id: '9', scope: 'all', targets: 'सबै पालिका', road: 'राजमार्ग', price: '2000000' }] };
    assert.deepEqual(roadSuggestions(dataset, 'गाती', '1'), ['राजमार्ग']);
    assert.equal(proposedRate(dataset, 'गाती', '1', 'राजमार्ग', ''), null);
  });

  it('places a parcel in the last local level holding its former ward', () => {
    assert.equal(memoLocalLevel(DATASET, 'घोर्थली', '२')?.id, '100');
    assert.equal(memoLocalLevel(DATASET, 'घोर्थली', '')?.id, '200');
    assert.equal(memoLocalLevel(DATASET, 'घोर्थली', '10'), null);
  });

  it('counts a class as classified unless it is empty or "नभएको"', () => {
    assert.deepEqual(['आवासीय', ' कृषि ', '', '  ', 'नभएको', undefined].map(marksClassified),
      [true, true, false, false, false, false]);
  });
});

describe('recommendation rows and the paragraph', () => {
  it('places a former ward in its present local level and ward', () => {
    assert.deepEqual(recommendationFor(DATASET, 'घोर्थली', '६'),
      { id: 'त्रिपुरासुन्दरी गाउँपालिका-1', local: 'त्रिपुरासुन्दरी गाउँपालिका', ward: '१', chalaani: '', date: '' });
    assert.equal(recommendationFor(DATASET, 'चोकटी', '३').id, 'त्रिपुरासुन्दरी गाउँपालिका-12');
    assert.equal(recommendationFor(DATASET, 'चोकटी', '३').ward, '१२');
    assert.equal(recommendationFor(DATASET, 'घोर्थली', ''), null);
    assert.equal(recommendationFor(DATASET, 'घोर्थली', '10'), null);
    assert.equal(recommendationFor(null, 'घोर्थली', '६'), null);
  });

  it('adds a row once per local level and ward', () => {
    const first = addRecommendation([], recommendationFor(DATASET, 'घोर्थली', '६'));
    const again = addRecommendation(first, recommendationFor(DATASET, 'घोर्थली', '९'));
    assert.equal(again, first);
    const second = addRecommendation(first, recommendationFor(DATASET, 'घोर्थली', '२'));
    assert.deepEqual(second.map((r) => r.id), ['त्रिपुरासुन्दरी गाउँपालिका-1', 'बाह्रविसे नगरपालिका-1']);
    assert.equal(addRecommendation(second, null), second);
  });

  it('keeps letter numbers and dates in Devanagari digits', () => {
    assert.equal(letterNumberText('123/45'), '१२३/४५');
    assert.equal(letterDateText('2082.01.04'), '२०८२।०१।०४');
    assert.equal(letterDateText('२०८२-०१-०४'), '२०८२-०१-०४');
  });

  it('names only the letters whose number and date are both filled, in row order', () => {
    const recs = [
      { id: 'a-1', local: 'क गाउँपालिका', ward: '१', chalaani: '१२', date: '२०८२।०१।०४' },
      { id: 'b-2', local: 'ख नगरपालिका', ward: '२', chalaani: '३४', date: ' ' },
      { id: 'c-3', local: 'ग गाउँपालिका', ward: '३', chalaani: '५६', date: '२०८२।०२।०१' },
    ];
    const entries = letterEntries(recs);
    assert.deepEqual(entries.map((e) => e.t1), ['क गाउँपालिका', 'ग गाउँपालिका']);
    assert.equal(paragraphText(entries, false),
      'क गाउँपालिका वडा नं. १ को च.नं. १२ मिति २०८२।०१।०४ र ग गाउँपालिका वडा नं. ३ को च.नं. ५६ मिति २०८२।०२।०१'
      + ' को घरबाटो सिफारिसको आधारमा तपशिलका कित्ता जग्गाहरूको न्युनतम मूल्याङ्कन निम्न बमोजिम हुने देखिन्छ ।');
    const withClass = paragraphText(entries.slice(0, 1), true);
    assert.equal(withClass.split(' र जग्गाको वर्गिकरण समेत').length, 2);
    assert.match(withClass, /सिफारिस र जग्गाको वर्गिकरण समेतको आधारमा/);
    assert.equal(paragraphText([], true), EMPTY_PARAGRAPH);
  });
});

describe('parcel rows', () => {
  const base = { vdc: 'कुन्चोक', ward: '3', kitta: '12', road: ' अन्य मोटरबाटो ', category: 'आवासीय' };

  it('prints the area, its square metres and the valuation rounded up exactly', () => {
    const cases = [
      // area fields, rate, areaStr, totalRopani, minValue
      [{ ropani: '', aana: '8', paisa: '', dam: '' }, '300000', '०-८-०-०\n(२५४.३७ व.मि)', 0.5, 150000],
      [{ ropani: '१', aana: '२', paisa: '०', dam: '१.५' }, '१००००००', '१-२-०-१.५\n(५७५.३१ व.मि)', 1 + 2 / 16 + 1.5 / 256, 1130860],
      [{ ropani: '0', aana: '0', paisa: '0', dam: '1' }, '1000', '०-०-०-१\n(१.९९ व.मि)', 1 / 256, 4],
      [{ areaType: 'sqm', sqm: '२५४.३७' }, '300000', '२५४.३७ व.मि', 0.5, 150000],
      // 0.3 ropani: binary arithmetic would give a rupee too many.
      [{ areaType: 'sqm', sqm: '152.622' }, '1000000', '१५२.६२२ व.मि', 152.622 / 508.74, 300000],
      [{ ropani: '1' }, '5,00,000', '१-०-०-०\n(५०८.७४ व.मि)', 1, 500000],
      [{ ropani: '1' }, 'दर', '१-०-०-०\n(५०८.७४ व.मि)', 1, 0],
      [{ ropani: '1' }, '', '१-०-०-०\n(५०८.७४ व.मि)', 1, 0],
    ];
    for (const [area, price, areaStr, totalRopani, minValue] of cases) {
      const row = parcelRow({ ...base, ...area, price });
      const label = `${JSON.stringify(area)} at ${price}`;
      assert.equal(row.areaStr, areaStr, label);
      assert.ok(Math.abs(row.totalRopani - totalRopani) < 1e-12, label);
      assert.equal(row.minValue, minValue, label);
    }
  });

  it('keeps the typed place with Devanagari digits and the rate as a number', () => {
    const row = parcelRow({ ...base, ropani: '1', price: '१२३४५' });
    assert.deepEqual(
      { ...row, areaStr: undefined, totalRopani: undefined },
      { vdc: 'कुन्चोक', ward: '३', kitta: '१२', areaStr: undefined, totalRopani: undefined,
        road: 'अन्य मोटरबाटो', cat: 'आवासीय', price: 12345, minValue: 12345 },
    );
  });

  it('needs a VDC and a parcel number', () => {
    assert.equal(parcelRow({ ...base, vdc: ' ' }), null);
    assert.equal(parcelRow({ ...base, kitta: '' }), null);
  });

  it('reads a typed rate leniently and never below zero', () => {
    assert.deepEqual(['१,५०,०००', '300000.5', 'abc', '-5', '', undefined].map(readPrice), [150000, 300000.5, 0, 0, 0, 0]);
  });

  it('totals the valuations in figures and in the memo footer words', () => {
    assert.deepEqual(memoFooter([]), { words: INITIAL_TOTAL_WORDS, figure: '०' });
    assert.deepEqual(memoFooter([{ minValue: 2500000 }, { minValue: 50000 }, { minValue: 'x' }]),
      { words: 'जम्मा : पच्चीस लाख पचास हजार रूपैँया मात्र', figure: '२५,५०,०००' });
    assert.equal(totalWords(1234500000), 'जम्मा : एक सय तेइस करोड पैँतालीस लाख रूपैँया मात्र');
  });
});

describe('the stored record', () => {
  it('rejects values that are not the record, so they are kept aside whole', () => {
    const bad = [null, [], 'text', 5, { lower: 'x' }, { lower: [1] }, { activeRecs: [null] }, { upper: {} }, { fy: {} }];
    for (const value of bad) assert.equal(isMemoRecord(value), false, JSON.stringify(value));
    assert.equal(isMemoRecord({ classified: 'yes' }), false);
    assert.equal(isMemoRecord({}), true);
    assert.deepEqual(normaliseMemo({}), emptyMemo());
  });

  it('reads every field of a stored record in its expected type', () => {
    const memo = normaliseMemo({
      activeRecs: [{ id: 'a-1', local: 'क', ward: 1, chalaani: null }],
      upper: [{ t1: 'क', t2: '१', t3: '१२', t4: '२०८२।०१।०४' }],
      lower: [{ vdc: 'घोर्थली', kitta: '१', areaStr: '१-०-०-०', totalRopani: '1', price: '300000', minValue: 'x' }],
      fy: '०८२/८३',
      classified: true,
    });
    assert.deepEqual(memo.activeRecs, [{ id: 'a-1', local: 'क', ward: '1', chalaani: '', date: '' }]);
    assert.deepEqual(memo.lower[0], {
      vdc: 'घोर्थली', ward: '', kitta: '१', areaStr: '१-०-०-०', totalRopani: 1, road: '', cat: '', price: 300000, minValue: 0,
    });
    assert.equal(memo.fy, '०८२/८३');
    assert.equal(memo.classified, true);
    assert.equal(normaliseMemo({ lower: [] }).classified, false);
    assert.equal(normaliseMemo('nonsense').fy, '०८३/८४');
  });

  it('the page codec reads the lists as the case and the year and tick as fields, and writes back the same record', () => {
    const stored = {
      activeRecs: [{ id: 'a-1', local: 'क', ward: '1', chalaani: '२', date: '' }],
      upper: [{ t1: 'क', t2: '१', t3: '२', t4: '' }],
      lower: [{ vdc: 'घोर्थली', ward: '३', kitta: '१', areaStr: '१-०-०-०', totalRopani: 1, road: '', cat: '', price: 300000, minValue: 300000 }],
      fy: '०८२/८३',
      classified: true,
    };
    const { state, inputs } = valuationMemoCodec.read(stored);
    assert.deepEqual(inputs, { fy: '०८२/८३', is_classified: true });
    assert.deepEqual(Object.keys(state), ['activeRecs', 'upper', 'lower']);
    assert.equal(JSON.stringify(valuationMemoCodec.write(state, inputs)), JSON.stringify(stored));
    assert.equal(valuationMemoCodec.write(state, { fy: '', is_classified: 'yes' }).classified, false);
    assert.deepEqual(valuationMemoCodec.read('nonsense').inputs, { fy: '०८३/८४', is_classified: false });
  });
});

describe('table and Word file', () => {
  const rows = [
    parcelRow({ vdc: '<b>x</b>', ward: '1', kitta: '5', aana: '8', road: 'a & b', category: '', price: '300000' }),
  ];

  it('escapes what was typed and draws the square metres smaller below the area', () => {
    const html = parcelRowsHtml(rows, '<i>जिल्ला</i>', { actions: true });
    assert.match(html, /<td>&lt;b&gt;x&lt;\/b&gt;<\/td>/);
    assert.match(html, /<td>&lt;i&gt;जिल्ला&lt;\/i&gt;<\/td>/);
    assert.match(html, /<td>a &amp; b<\/td>/);
    assert.match(html, /<td>०-८-०-०<br><small>\(२५४.३७ व.मि\)<\/small><\/td>/);
    assert.match(html, /<td>३,००,०००<\/td><td>१,५०,०००<\/td>/);
    assert.match(html, /data-index="0"/);
    assert.doesNotMatch(parcelRowsHtml(rows, ''), /button/);
    assert.deepEqual(areaLines('२५४.३७ व.मि'), ['२५४.३७ व.मि']);
  });

  it('builds the Word file from the letterhead lines, the paragraph and the table without actions', () => {
    const html = wordDocumentHtml({
      lines: [{ field: 'gov', text: 'नेपाल सरकार' }, { field: 'office', text: 'कार्यालय <x>' }],
      logo: 'data:image/jpeg;base64,AAAA',
      paragraph: 'क & ख',
      rows,
      district: 'सिन्धुपाल्चोक',
    });
    assert.match(html, /font-size:10pt;line-height:12pt"><b>नेपाल सरकार<\/b>/);
    assert.match(html, /font-size:17pt;line-height:20pt"><b>कार्यालय &lt;x&gt;<\/b>/);
    assert.match(html, /<img src="data:image\/jpeg;base64,AAAA" width="75" height="75"/);
    assert.match(html, /क &amp; ख/);
    assert.match(html, /जम्मा : एक लाख पचास हजार रूपैँया मात्र<\/td><td style="font-size:12\.5pt;[^"]*">१,५०,०००<\/td>/);
    // Writer drops the style sheet's cell rules: every cell carries the size, every head its width.
    const table = html.slice(html.indexOf('<table class="memo-table"'));
    assert.equal(table.match(/<t[hd][ >]/g).length, table.match(/<t[hd] [^>]*font-size:12\.5pt/g).length);
    assert.equal(table.match(/<th width="\d+%"/g).length, 10);
    // Widths and borders as attributes, which Writer honours (it ignores them in a style).
    assert.equal(html.match(/<table width="100%"/g).length, 2);
    assert.match(html, /<table class="memo-table" width="100%" border="1"/);
    assert.match(html, /margin: 0.5in 0.5in 0.5in 1.25in/);
    // The double rule under the letterhead: a thick line over a thin one, 2pt apart.
    assert.match(html, /border-top:1\.5pt solid black;border-bottom:0\.5pt solid black;margin:0 0 12pt 0;padding:0;height:2pt/);
    assert.doesNotMatch(html, /<button|Action/);
  });
});
