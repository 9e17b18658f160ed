import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { renderRevenueMaster } from '../../scripts/data/revenue-master.mjs';

const FILE = new URL('../../ui/tool/land_revenue_master_data.json', import.meta.url);
const text = readFileSync(FILE, 'utf8');
const data = JSON.parse(text);

const BAGMATI = 'बागमती प्रदेश';
const KOSHI = 'कोशी प्रदेश';
const LEVELS = ['metro_in', 'mun_in', 'metro_out', 'submetro', 'mun_out', 'rural'];
const GAINS_KEYS = LEVELS.flatMap((k) => [`${k}_old`, `${k}_new`]);
const NOTE = 'दृष्टिबन्धकी गर्ने';

const title = (n) => data.titles[n - 1];
const rows = (n, column) => data.rates[BAGMATI][title(n)][column];
// "from-to:cell from-to:cell ..." for one cell key of a column's rows.
const scale = (n, column, key) => rows(n, column).map((r) => `${r.from}-${r.to}:${r[key]}`).join(' ');

test('the committed file is exactly what the generator writes', () => {
  assert.equal(renderRevenueMaster(), text);
  assert.equal(renderRevenueMaster(), renderRevenueMaster());
});

test('the file holds the four fields, 40 distinct titles and the two provinces', () => {
  assert.deepEqual(Object.keys(data), ['titles', 'rates', 'exemptions', 'relations']);
  assert.equal(data.titles.length, 40);
  assert.equal(new Set(data.titles).size, 40);
  assert.equal(title(1), 'राजीनामा');
  assert.equal(title(7), 'हालैदेखिको बकसपत्र (तीन पुस्ता बाहिर) / दानपत्र');
  assert.equal(title(23), 'संशोधन');
  assert.equal(title(28), 'दर्ताफारी (राजीनामाबाट प्राप्त)');
  assert.equal(title(29), 'दर्ताफारी (अंश वा अपुताली प्राप्त)');
  assert.equal(title(31), 'पति-पत्नी संगोलनामा(जग्गा पति वा पत्निकोमा भएकोमा दुवैको संयुक्त बनाउने)');
  assert.equal(title(40), 'बैङ्क, वित्तीय संस्था वा सहकारी संस्थाले आफैँले सकार गरेको जग्गा सम्बन्धित जग्गाधनीलाई वा निजका हकवालालाई नै फिर्ता गर्दा दाखिला खारेज');
  assert.deepEqual(Object.keys(data.rates), [KOSHI, BAGMATI]);
  assert.deepEqual(data.rates[KOSHI], {});
  assert.deepEqual(Object.keys(data.rates[BAGMATI]), data.titles);
});

// Which charges each title carries: R registration, L labhakar, S sewa,
// B bilamba, K rokka.
const CHARGES = [
  'RL', 'RL', 'RL', 'R', 'RL', 'R', 'RL', 'R', 'R', 'R',
  'R', 'R', 'R', 'R', 'S', 'S', 'S', 'S', 'SB', 'LSB',
  'S', 'S', 'S', 'K', 'LSB', 'LSB', 'SB', 'RL', 'R', 'S',
  'R', 'L', 'LSB', 'SB', 'SB', 'B', 'LS', 'LS', 'LS', 'LS',
];
const LETTERS = { registration: 'R', labhakar: 'L', sewa: 'S', bilamba: 'B', rokka: 'K' };

test('every title carries exactly its charges, columns in display order', () => {
  data.titles.forEach((t, i) => {
    const letters = Object.keys(data.rates[BAGMATI][t]).map((c) => LETTERS[c]).join('');
    assert.equal(letters, CHARGES[i], `title ${i + 1} ${t}`);
  });
});

test('rows follow one another without gaps and carry one cell per level', () => {
  for (const [t, entry] of Object.entries(data.rates[BAGMATI])) {
    for (const [column, list] of Object.entries(entry)) {
      const where = `${t} ${column}`;
      assert.ok(list.length > 0, where);
      assert.equal(list[0].from, '0', where);
      assert.equal(list.at(-1).to, '', where);
      list.slice(1).forEach((r, i) => assert.equal(Number(r.from), Number(list[i].to) + 1, where));
      const keys = column === 'labhakar' ? GAINS_KEYS : LEVELS;
      for (const r of list) {
        assert.deepEqual(Object.keys(r), ['from', 'to', ...keys], where);
        for (const key of keys) assert.match(r[key], /^(\d+(\.\d+)?|दृष्टिबन्धकी गर्ने)$/, `${where} ${key}`);
      }
    }
  }
});

test('each scale carries its figures and bounds', () => {
  const cases = [
    // sale scale
    [1, 'registration', 'metro_in', '0-:5.3'],
    [1, 'registration', 'metro_out', '0-:5.15'],
    [5, 'registration', 'submetro', '0-:4.65'],
    [26, 'sewa', 'mun_out', '0-:4.5'],
    [1, 'registration', 'rural', '0-:3'],
    // gains scale
    [1, 'labhakar', 'metro_in_old', '0-999999:0 1000000-:7.5'],
    [20, 'labhakar', 'rural_new', '0-999999:0 1000000-:10'],
    [40, 'labhakar', 'submetro_old', '0-999999:0 1000000-:7.5'],
    [32, 'labhakar', 'mun_in_old', '0-:2.5'],
    [32, 'labhakar', 'rural_new', '0-:2.5'],
    // kin scale
    [4, 'registration', 'metro_in', '0-100000:2.3 100001-:2.8'],
    [6, 'registration', 'mun_out', '0-100000:1.5 100001-:2'],
    [6, 'registration', 'rural', '0-100000:1 100001-:1'],
    // partition scale
    [8, 'registration', 'submetro', '0-5000000:0.3 5000001-30000000:0.4 30000001-:0.5'],
    [35, 'sewa', 'rural', '0-5000000:0.3 5000001-30000000:0.4 30000001-:0.5'],
    // single rows
    [7, 'registration', 'metro_out', '0-:15.15'],
    [7, 'registration', 'rural', '0-:10'],
    [9, 'registration', 'mun_in', '0-:11000'],
    [13, 'registration', 'rural', '0-:1500'],
    [14, 'registration', 'submetro', '0-:1'],
    [18, 'sewa', 'metro_in', '0-:0'],
    [23, 'sewa', 'rural', '0-:600'],
    [25, 'bilamba', 'metro_in', '0-:500'],
    [29, 'registration', 'mun_out', '0-:0.5'],
    [31, 'registration', 'rural', '0-:500'],
    [34, 'sewa', 'mun_in', '0-:4.5'],
    [39, 'sewa', 'submetro', '0-:3000'],
    [40, 'sewa', 'rural', '0-:2'],
    // mutation scales
    [19, 'sewa', 'metro_in', '0-5000000:3500 5000001-15000000:5000 15000001-30000000:7000 30000001-:10000'],
    [20, 'sewa', 'rural', '0-5000000:7000 5000001-15000000:10000 15000001-30000000:15000 30000001-:20000'],
    [19, 'bilamba', 'rural', '0-:100'],
    // freeze by letter, with the note above 1,000,000
    [24, 'rokka', 'metro_in', `0-500000:1500 500001-1000000:2000 1000001-:${NOTE}`],
    [24, 'rokka', 'rural', `0-500000:500 500001-1000000:1000 1000001-:${NOTE}`],
  ];
  for (const [n, column, key, expected] of cases) assert.equal(scale(n, column, key), expected, `title ${n} ${column} ${key}`);
});

test('the mortgage slabs run in fourteen bands, the same at every level', () => {
  const expected = '0-500000:2000 500001-1000000:2500 1000001-2000000:5000 2000001-4000000:8000 '
    + '4000001-8000000:12500 8000001-10000000:25000 10000001-20000000:50000 20000001-50000000:75000 '
    + '50000001-100000000:110000 100000001-150000000:125000 150000001-200000000:150000 '
    + '200000001-500000000:175000 500000001-1000000000:200000 1000000001-:300000';
  for (const key of LEVELS) assert.equal(scale(15, 'sewa', key), expected, key);
});

test('the eight exemptions, their titles, columns and percentages', () => {
  const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => title(a + i));
  const saleAndGifts = [...range(1, 8), title(28), title(29)];
  const expected = [
    ['महिला छुट', ['registration'], '25 25 25 25 25 35', saleAndGifts],
    ['अपाङ्ग, दलित, पिछडिएका तथा अल्पसङ्ख्यक छुट', ['registration'], '25 25 25 25 25 25', saleAndGifts],
    ['ज्येष्ठ नागरिक', ['registration'], '25 25 25 25 25 25', [...range(2, 8), title(28), title(29)]],
    ['हिमाली छुट (तोकिएको गा.वि.स.मा मात्र)', ['registration'], '50 50 50 50 50 50', saleAndGifts],
    ['पति र पत्नी संयुक्तमा पारित छुट', ['registration'], '25 25 25 25 25 35',
      [...range(1, 8), 'दर्ताफारी (तीन पुस्ता भित्र)', 'दर्ताफारी (तीन पुस्ता बाहिर)']],
    ['एकल महिला छुट', ['registration'], '35 35 35 35 35 35', saleAndGifts],
    ['प्राकृतिक व्यक्तिबाट सरकारी निकायले प्राप्ती', ['registration', 'labhakar'], '100 100 100 100 100 100', [title(7)]],
    ['प्राकृतिक व्यक्तिबाट सरकारी निकायमा प्राप्त', ['registration'], '100 100 100 100 100 100', [title(1)]],
  ];
  assert.equal(data.exemptions.length, expected.length);
  assert.equal(new Set(data.exemptions.map((ex) => ex.id)).size, expected.length);
  data.exemptions.forEach((ex, i) => {
    const [name, columns, percentages, titles] = expected[i];
    assert.deepEqual(Object.keys(ex), ['id', 'name', 'titles', 'columns', 'rates']);
    assert.equal(typeof ex.id, 'number');
    assert.equal(ex.name, name);
    assert.deepEqual(ex.columns, columns, name);
    assert.deepEqual(ex.titles, titles, name);
    assert.deepEqual(Object.keys(ex.rates), [BAGMATI], name);
    assert.deepEqual(Object.keys(ex.rates[BAGMATI]), LEVELS, name);
    assert.equal(LEVELS.map((k) => ex.rates[BAGMATI][k]).join(' '), percentages, name);
  });
});

test('relations name their sources, and every target holds a copy of its source', () => {
  assert.deepEqual(Object.keys(data.relations), [KOSHI, BAGMATI]);
  assert.deepEqual(data.relations[KOSHI], {});
  const listed = Object.entries(data.relations[BAGMATI]).flatMap(([target, columns]) =>
    Object.entries(columns).map(([column, { sTitle, sCol }]) =>
      [data.titles.indexOf(target) + 1, column, data.titles.indexOf(sTitle) + 1, sCol]));
  assert.deepEqual(listed, [
    [26, 'sewa', 1, 'registration'],
    [27, 'sewa', 8, 'registration'],
    [27, 'bilamba', 26, 'bilamba'],
    [4, 'registration', 6, 'registration'],
    [5, 'registration', 1, 'registration'],
    [33, 'labhakar', 1, 'labhakar'],
    [35, 'sewa', 8, 'registration'],
    [36, 'sewa', 19, 'registration'],
    [37, 'labhakar', 1, 'labhakar'],
    [38, 'labhakar', 1, 'labhakar'],
    [39, 'labhakar', 1, 'labhakar'],
    [40, 'labhakar', 1, 'labhakar'],
  ]);
  for (const [target, column, source, sourceColumn] of listed) {
    const from = data.rates[BAGMATI][title(source)][sourceColumn];
    // A source without rows leaves its target without rows (title 36).
    assert.deepEqual(data.rates[BAGMATI][title(target)][column], from, `title ${target} ${column}`);
  }
});
