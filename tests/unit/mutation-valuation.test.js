import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  MEMO_SQM_PER_ROPANI, readNumber, emptyAreaRecord, withAreaRecords, withPercent,
  vdcSuggestions, localLevelOf, roadSuggestions, lookupRate,
  areaInRopani, areaText, minimumValue, purchaseValue, valuationSummary, totalText,
  amountInWords, serviceFeeAndTax, lateTick,
  houseEntryText as houseEntryRuns, houseEntryListHtml, houseRoadText as houseRoadRuns, recommendationRowsFromParcels,
  feesText, valuationBlocks,
} from '../../ui/tippani/namsari_tippani/valuation.js';
import { parcelList } from '../../ui/lib/entries/parcel-groups.js';
import { renderRunsHtml as markup } from '../../ui/lib/document/render.js';

// The memo's pieces as the sheet writes them.
const houseEntryText = (entry) => markup(houseEntryRuns(entry));
const houseRoadText = (rows) => markup(houseRoadRuns(rows));
const feesHtml = (options) => markup(feesText(options));
const textOf = (runs) => runs.map((r) => r.text).join('');

const shipped = (path) => JSON.parse(readFileSync(new URL(`../../ui/${path}`, import.meta.url), 'utf8'));
const MASTER = shipped('tool/land_revenue_master_data.json');
const DATASET = shipped('registration/land_valuation_final.json');

const area = (fields) => ({ ...emptyAreaRecord(), ...fields });

// A former VDC split between two local levels, each with its own
// municipality-wide rate, and specific rows of several classes.
const FIXTURE = {
  districts: [{
    id: 'd',
    name: 'जिल्ला',
    locals: [
      { id: 'L1', name: 'पहिलो नगरपालिका', mapping: [{ wardNo: '4', links: [{ vdc: 'क', oldW: '१-४' }] }] },
      { id: 'L2', name: 'दोस्रो गाउँपालिका', mapping: [{ wardNo: '7', links: [{ vdc: 'क', oldW: '५-९' }, { vdc: 'ख', oldW: '' }] }] },
    ],
  }],
  valuations: [
    { lId: 'L1', scope: 'all', targets: 'सबै पालिका', road: 'मोटरबाटो', price: '1600000' },
    { lId: 'L2', scope: 'all', targets: 'सबै पालिका', road: 'मोटरबाटो', price: '500000' },
    { lId: 'L2', scope: 'specific', targets: [{ vdc: 'क', oldWard: '६' }], road: 'राजमार्ग', classification: 'कृषि क्षेत्र', price: '900000' },
    { lId: 'L2', scope: 'specific', targets: [{ vdc: 'क', oldWard: '६' }], road: 'राजमार्ग', classification: 'आवासीय क्षेत्र', price: '3000000' },
    { lId: 'L2', scope: 'specific', targets: [{ vdc: 'क', oldW: '५-९' }], road: 'गोरेटो', classification: 'सबै', price: '0' },
  ],
};

describe('reading typed amounts', () => {
  const table = [
    ['६४,००,०००', 6400000], ['रु. ५००', 500], ['12.5', 12.5], ['', 0], ['abc', 0], [null, 0], [7, 7],
  ];
  for (const [typed, expected] of table) it(`${JSON.stringify(typed)} reads ${expected}`, () => assert.equal(readNumber(typed), expected));
});

describe('minimum and purchase values', () => {
  it('divides square metres by this memo\'s 508.72', () => {
    assert.equal(MEMO_SQM_PER_ROPANI, 508.72);
    assert.equal(areaInRopani(area({ sqm: '५०८.७२' })), 1);
    assert.equal(areaInRopani(area({ r: '१', a: '४' })), 1.25);
    // Square metres, once given, win over the four parts.
    assert.equal(areaInRopani(area({ r: '5', sqm: '254.36' })), 0.5);
  });

  it('rounds up on the exact value, never a rupee too many from binary error', () => {
    const table = [
      // record fields, share applies, minimum value
      [{ r: '१', a: '४', rate: '६४,००,०००' }, false, 8000000],
      [{ sqm: '508.72', rate: '6400000' }, false, 6400000],
      // 1 × 100000 × 0.07 is 7000.000000000001 in binary arithmetic
      [{ r: '1', rate: '100000', percent: '7' }, true, 7000],
      // 544.3304 m² is exactly 1.07 ropani
      [{ sqm: '544.3304', rate: '1900000' }, false, 2033000],
      [{ d: '1', rate: '100' }, false, 1],
      [{ r: '1', rate: '6400000', percent: '50' }, true, 3200000],
      [{ r: '1', rate: '6400000', percent: '50' }, false, 6400000],
      [{ r: '1', rate: '6400000', percent: '0' }, true, 6400000],
      [{ r: '1', rate: '6400000', percent: '150' }, true, 6400000],
      [{ r: 'x', rate: '6400000' }, false, 0],
      [{ r: '1', rate: 'दर' }, false, 0],
    ];
    for (const [fields, shareApplies, expected] of table) {
      assert.equal(minimumValue(area(fields), { shareApplies }), expected, JSON.stringify(fields));
    }
  });

  it('applies the share to the purchase price as typed: 0 gives 0, above 100 raises it', () => {
    const table = [
      ['१०,००,०००', '50', true, 500000],
      ['1000000', '0', true, 0],
      ['1000000', '150', true, 1500000],
      ['1000000', '50', false, 1000000],
      ['100000', '7', true, 7000],
      ['', '100', true, 0],
    ];
    for (const [price, percent, shareApplies, expected] of table) {
      assert.equal(purchaseValue(price, area({ percent }), { shareApplies }), expected, `${price} at ${percent}%`);
    }
  });
});

describe('valuation records', () => {
  it('gives every parcel a record and keeps the records of removed parcels', () => {
    const parcels = parcelList([{ vdc: 'क', ward: '१', ks: ['१', 'proto__'] }, { vdc: '', ward: '', ks: ['proto__'] }]);
    const old = { 'ग_२_३': area({ r: '२' }), 'क_१_१': area({ rate: '५००' }) };
    const areas = withAreaRecords(old, parcels);
    assert.deepEqual(Object.keys(areas), ['ग_२_३', 'क_१_१', 'क_१_proto__', '__proto__']);
    assert.equal(areas['क_१_१'], old['क_१_१']);
    assert.deepEqual(JSON.parse(JSON.stringify(areas)).__proto__, emptyAreaRecord());
    assert.equal(Object.getPrototypeOf(areas), Object.prototype);
    assert.equal(Object.keys(old).length, 2, 'the old object is left as it was');
    assert.deepEqual(Object.values(withPercent(areas, '५०')).map((r) => r.percent), ['५०', '५०', '५०', '५०']);
  });

  it('writes the area as square metres or as four parts with ० for empty ones', () => {
    assert.equal(areaText(area({ sqm: '254.36' })), '२५४।३६ व.मि.');
    assert.equal(areaText(area({ sqm: '254.36' }), { decimalMark: '.' }), '२५४.३६ व.मि.');
    assert.equal(areaText(area({ r: '1', p: '३' })), '१-०-३-०');
  });
});

describe('the valuation dataset', () => {
  it('suggests former VDCs, the local level and ward of a parcel, and roads by price', () => {
    assert.deepEqual(vdcSuggestions(FIXTURE), ['क', 'ख']);
    assert.ok(vdcSuggestions(DATASET).includes('चौतारा'));
    const table = [
      ['क', '३', { name: 'पहिलो नगरपालिका', wardNo: '४' }],
      ['क', '6', { name: 'दोस्रो गाउँपालिका', wardNo: '७' }],
      ['क', '', { name: 'पहिलो नगरपालिका', wardNo: '४' }],
      ['ख', '२', { name: 'दोस्रो गाउँपालिका', wardNo: '७' }],
      ['क', '१२', null],
      ['ग', '१', null],
    ];
    for (const [vdc, ward, expected] of table) assert.deepEqual(localLevelOf(FIXTURE, vdc, ward), expected, `${vdc} ${ward}`);
    assert.deepEqual(roadSuggestions(FIXTURE, 'क', '६'), ['राजमार्ग', 'मोटरबाटो', 'गोरेटो']);
    // Roads read a target's oldWard (else currentWard); one with neither holds every ward.
    assert.deepEqual(roadSuggestions(FIXTURE, 'क', '२'), ['मोटरबाटो', 'गोरेटो']);
    assert.deepEqual(roadSuggestions(FIXTURE, 'ग', '१'), ['गोरेटो बाटो', 'नभएको', 'कच्ची मोटर बाटो']);
    assert.deepEqual(roadSuggestions(DATASET, 'चौतारा', '५'), ['वनदेउ चौतारा सडक', 'अन्य मोटरबाटो']);
  });

  it('finds the rate of a road and class for the parcel\'s own local level', () => {
    const table = [
      [{ vdc: 'क', ward: '२', road: 'मोटरबाटो' }, 1600000],
      [{ vdc: 'क', ward: '६', road: 'मोटरबाटो' }, 500000],
      [{ vdc: 'क', ward: '६', road: 'राजमार्ग', cat: 'आवासीय क्षेत्र' }, 3000000],
      [{ vdc: 'क', ward: '६', road: 'राजमार्ग', cat: 'आवासीय' }, 3000000],
      [{ vdc: 'क', ward: '६', road: 'राजमार्ग' }, 900000],
      [{ vdc: 'क', ward: '६', road: 'गोरेटो' }, null],
      [{ vdc: 'क', ward: '६', road: '' }, null],
      [{ vdc: 'चौतारा', ward: '५', road: 'वनदेउ चौतारा सडक' }, 6400000, DATASET],
      [{ vdc: 'चौतारा', ward: '१', road: 'वनदेउ चौतारा सडक' }, 4000000, DATASET],
    ];
    for (const [query, expected, dataset = FIXTURE] of table) assert.equal(lookupRate(dataset, query), expected, JSON.stringify(query));
  });
});

describe('the total valuation', () => {
  const parcels = parcelList([{ vdc: 'क', ward: '१', ks: ['१०', '११'] }]);
  const areas = {
    'क_१_१०': area({ r: '1', rate: '1000000', percent: '50' }),
    'क_१_११': area({ r: '1', rate: '2000000', percent: '50' }),
  };

  it('keeps the larger of minimum and purchase value per parcel, then of their sum and the bulk price, plus houses', () => {
    const summary = valuationSummary({
      parcels, areas, purchasePrices: { 'क_१_१०': '३०,००,०००' }, bulk: '', shareApplies: true,
      houseEntries: [{ ks: ['१०'], price: '५,००,०००', count: '1' }, { ks: ['११'], price: '२50000.5', count: '2' }], addHouse: true,
    });
    assert.deepEqual(summary.rows.map(({ mv, pv, kept, above }) => [mv, pv, kept, above]),
      [[500000, 1500000, 1500000, true], [1000000, 0, 1000000, false]]);
    assert.deepEqual([summary.mvSum, summary.keptSum, summary.bulk, summary.houseSum, summary.total],
      [1500000, 2500000, 0, 750000.5, 3250000.5]);
    assert.equal(totalText(summary.total), '३२५००००।५');
  });

  it('lets a bulk price above the kept sum decide, and leaves houses out while they are not added', () => {
    const summary = valuationSummary({
      parcels, areas, bulk: '40,00,000', houseEntries: [{ price: '500000' }], addHouse: false,
    });
    assert.deepEqual([summary.keptSum, summary.bulk, summary.houseSum, summary.total], [3000000, 4000000, 0, 4000000]);
    // A parcel without a record counts 0.
    assert.equal(valuationSummary({ parcels, areas: {} }).total, 0);
  });
});

describe('amounts in words', () => {
  const table = [
    [0, 'शुन्य'],
    [123456789, 'बाह्र करोड चौँतीस लाख छपन्न हजार सात सय उनान्नब्बे'],
    [2500000.75, 'पच्चीस लाख'],
    [1000000100, 'एक अर्ब एक सय'],
  ];
  for (const [n, words] of table) it(`${n}`, () => assert.equal(amountInWords(n), words));
});

describe('service fee and capital-gains tax from the shipped master data', () => {
  const table = [
    ['बागमती प्रदेश', 'inside', 5000000, { fee: 3500, tax: 0 }],
    ['बागमती प्रदेश', 'inside', 5000001, { fee: 5000, tax: 0 }],
    ['बागमती प्रदेश', 'inside', 30000001, { fee: 10000, tax: 0 }],
    ['बागमती प्रदेश', 'outside', 2000000, { fee: 7000, tax: 150000 }],
    ['बागमती प्रदेश', 'inside', 2000000, { fee: 3500, tax: 0 }],
    ['बागमती प्रदेश', 'outside', 999999, { fee: 7000, tax: 0 }],
    ['बागमती प्रदेश', 'outside', 1000001, { fee: 7000, tax: 75001 }],
    ['बाग्मती प्रदेश', 'outside', 5000001, { fee: 10000, tax: 375001 }],
    // between two bands: no fee, the typed one stands
    ['बागमती प्रदेश', 'inside', 5000000.5, { fee: null, tax: 0 }],
    ['कोशी प्रदेश', 'inside', 2000000, null],
  ];
  for (const [province, relType, total, expected] of table) {
    it(`${province} ${relType} ${total}`, () => assert.deepEqual(serviceFeeAndTax(MASTER, { province, relType, total }), expected));
  }

  it('gives nothing before the master data has arrived', () => {
    assert.equal(serviceFeeAndTax(null, { province: 'बागमती प्रदेश', total: 1 }), null);
  });
});

describe('late fee tick', () => {
  const table = [
    ['२०८१।०२।०४', '२०८१।०१।०१', false],
    ['२०८१।०२।०५', '२०८१।०१।०१', true],
    ['2081.02.05', '2081/01/01', true],
    ['२०८१।०१।०१', '२०८१।०२।०५', false],
    ['२०८१।०२', '२०८१।०१।०१', null],
    ['२०८१।...।०१', '२०८१।०१।०१', null],
    ['', '२०८१।०१।०१', null],
  ];
  for (const [applied, died, expected] of table) {
    it(`${applied} after ${died}`, () => assert.equal(lateTick(applied, died), expected));
  }
});

describe('house entries and house-road recommendations', () => {
  it('writes one house or several, numbers and amounts in bold, typed text escaped', () => {
    assert.equal(houseEntryText({ ks: ['१०', '11'], price: '५००००', count: '1' }),
      'कि.नं. <b>१०</b> र <b>११</b> मा भएको घरको मुल्य रू. <b>५००००</b>');
    assert.equal(houseEntryText({ ks: ['<b>'], price: '५००००', count: '3' }),
      'कि.नं. <b>&lt;b&gt;</b> मा भएका <b>३</b> वटा घरहरूको मुल्य रू. <b>५००००</b>');
    assert.equal(houseEntryListHtml({ ks: ['१०', '११'], price: '५००००', count: '2' }),
      'कि.नं. <b>१०, ११</b> मा <b>२</b> वटा घरको मूल्य रू. <b>५००००</b>');
  });

  it('prints the recommendations with "ऐ." for a repeated local level and blank marks for empty values', () => {
    assert.equal(houseRoadText([]), '....... ....... नं. वडा कार्यालयको च.नं. ....... मिति ....... को घरबाटो सिफारिस');
    assert.equal(houseRoadText([
      { loc: 'चौतारा', ward: '५', sc: '१२', sd: '' },
      { loc: 'चौतारा', ward: '६', sc: '', sd: '२०८१।१।१' },
      { loc: '<i>', ward: '', sc: '३', sd: '४' },
    ]), '<b>चौतारा ५</b> नं. वडा कार्यालयको च.नं. <b>१२</b> मिति <b>.......</b>, '
      + '<b>ऐ. ६</b> नं. वडा कार्यालयको च.नं. <b>.......</b> मिति <b>२०८१।१।१</b> र '
      + '<b>&lt;i&gt; .......</b> नं. वडा कार्यालयको च.नं. <b>३</b> मिति <b>४</b> को घरबाटो सिफारिस');
  });

  it('appends one row per new local level and ward of the parcels and never removes one', () => {
    const typed = [{ loc: 'पहिलो नगरपालिका', ward: '४', sc: '९', sd: '' }, { loc: 'अन्य', ward: '१', sc: '', sd: '' }];
    const groups = [{ vdc: 'क', ward: '२', ks: ['१'] }, { vdc: 'क', ward: '६', ks: ['२'] }, { vdc: 'ख', ward: '', ks: ['३'] }, { vdc: 'ग', ward: '१', ks: ['४'] }];
    const rows = recommendationRowsFromParcels(FIXTURE, groups, typed);
    assert.deepEqual(rows, [...typed, { loc: 'दोस्रो गाउँपालिका', ward: '७', sc: '', sd: '' }]);
    assert.equal(typed.length, 2);
  });
});

describe('the fee text', () => {
  const base = { province: 'बागमती प्रदेश', feeS: '३५००', feeL: '१००' };
  const summary = (fields) => ({ rows: [], keptSum: 0, bulk: 0, total: 0, ...fields });

  it('lists the service fee, the late fee while ticked and a tax above 0', () => {
    assert.equal(feesHtml({ ...base, late: false, tax: 0 }),
      'बागमती प्रदेशको आर्थिक ऐन बमोजिमको सेवा शुल्क रू. <b>३५००</b>');
    assert.equal(feesHtml({ ...base, late: true, tax: 150000 }),
      'बागमती प्रदेशको आर्थिक ऐन बमोजिमको सेवा शुल्क रू. <b>३५००</b>, विलम्ब शुल्क रू. <b>१००</b> र पुँजीगत लाभकर रू. <b>१५००००</b>');
    assert.equal(feesHtml({ province: '<x>', feeS: '<y>' }), '&lt;x&gt;को आर्थिक ऐन बमोजिमको सेवा शुल्क रू. <b>&lt;y&gt;</b>');
  });

  it('puts the valuation sentence in front while the house-road box is ticked', () => {
    const fee = 'बागमती प्रदेशको आर्थिक ऐन बमोजिमको सेवा शुल्क रू. <b>३५००</b>';
    const tail = 'आधारमा कायम भएको कुल थैली अंक रू. <b>४००००००</b> अक्षेरेपी <b>चालीस लाख</b> रूपैयाँको ';
    const rows = [{ kitta: '१०', above: true }, { kitta: '11', above: true }, { kitta: '१२', above: false }];
    const table = [
      [summary({ keptSum: 3000000, bulk: 4000000, total: 4000000, rows }), `, साविक जम्मा खरिद मुल्य समेतको ${tail}`],
      [summary({ keptSum: 4000000, total: 4000000, rows }), `, कि.नं. <b>१०</b> र <b>११</b> का जग्गाहरूको खरिद मुल्य समेतको ${tail}`],
      [summary({ keptSum: 4000000, total: 4000000, rows: rows.slice(1) }), `, कि.नं. <b>११</b> को जग्गाको खरिद मुल्य समेतको ${tail}`],
      [summary({ keptSum: 4000000, total: 4000000 }), `समेतको ${tail}`],
    ];
    for (const [s, sentence] of table) assert.equal(feesHtml({ ...base, recHouse: true, summary: s }), sentence + fee);
    assert.equal(feesHtml({ ...base, recHouse: false, summary: table[0][0] }), fee);
    const houses = [{ ks: ['१०'], price: '१०००', count: '1' }];
    assert.equal(feesHtml({ ...base, recHouse: true, summary: table[3][0], houseEntries: houses, addHouse: true }),
      `${houseEntryText(houses[0])} समेतको ${tail}${fee}`);
    assert.equal(feesHtml({ ...base, recHouse: true, summary: table[3][0], houseEntries: houses, addHouse: false }),
      `समेतको ${tail}${fee}`);
  });
});

describe('the valuation block', () => {
  const parcels = parcelList([{ vdc: 'क', ward: '१', ks: ['१०', '११', '१२'] }]);
  const areas = {
    'क_१_१०': area({ r: '1', rate: '100000', percent: '50', path: 'मोटरबाटो' }),
    'क_१_११': area({ sqm: '254.36', rate: '100000', percent: '100', cat: '<आवासीय>' }),
    'क_१_१२': area({ r: '2', rate: '100000', percent: '50' }),
  };

  it('groups the parcels by share, highest first, numbering across the groups', () => {
    const [intro, table] = valuationBlocks({ hrRecs: [], confirmed: true, parcels, areas, shareApplies: true });
    assert.equal(textOf(intro.runs), '....... ....... नं. वडा कार्यालयको च.नं. ....... मिति ....... को घरबाटो सिफारिसको आधारमा '
      + 'देहाय बमोजिम न्युनत्तम मुल्याङ्कन कायम हुने भनि रजिष्ट्रेशन फाँटबाट भिडी आएको ।');
    assert.equal(table.kind, 'table');
    assert.deepEqual(table.rows.map((row) => row.cells.map((cell) => textOf(cell.runs))), [
      ['क्र.सं.', 'गा.वि.स.', 'कि.नं.', 'क्षेत्रफल', 'बाटो / वर्गिकरण', 'न्युनत्तम मुल्य'],
      ['१', 'क-१', '११', '२५४.३६ व.मि.', '-/<आवासीय>', '५००००'],
      ['क्र.सं.', 'गा.वि.स.', 'कि.नं.', 'क्षेत्रफल', 'बाटो / वर्गिकरण', 'न्युनत्तम मुल्य (५०% जग्गाको)'],
      ['२', 'क-१', '१०', '१-०-०-०', 'मोटरबाटो/-', '५००००'],
      ['३', 'क-१', '१२', '२-०-०-०', '-/-', '१०००००'],
      ['कुल न्युनत्तम मुल्याङ्कन', '२०००००'],
    ]);
  });

  it('puts every parcel in one group of 100 while the share does not apply', () => {
    const [intro, table] = valuationBlocks({ hrRecs: [], confirmed: false, parcels, areas, shareApplies: false });
    assert.match(textOf(intro.runs), /कायम हुने  ।$/);
    assert.equal(table.rows.filter((row) => textOf(row.cells[0].runs) === 'क्र.सं.').length, 1);
    const foot = table.rows.at(-1);
    assert.deepEqual(foot.cells.map((cell) => [textOf(cell.runs), cell.colspan, cell.align]),
      [['कुल न्युनत्तम मुल्याङ्कन', 5, undefined], ['३५००००', undefined, 'right']]);
  });
});
