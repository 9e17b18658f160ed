import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { outputs, malpotPath, kutabaliPath } from '../../scripts/data/guthi-data.mjs';

const script = fileURLToPath(new URL('../../scripts/data/guthi-data.mjs', import.meta.url));
const config = JSON.parse(readFileSync(malpotPath, 'utf8'));
const crop = JSON.parse(readFileSync(kutabaliPath, 'utf8'));

const HILLS = 'बाग्मती प्रदेशका पहाडी जिल्ला (काठमाडौ उपत्यका र काभ्रे जिल्ला पुरै तथा नुवाकोट र धादिङका काठमाडौ जिल्लासँग जोडिएका वडा बाहेक)';
const KOSHI = 'कोशी प्रदेश';
const GANDAKI = 'गण्डकी प्रदेश (कास्की जिल्ला बाहेक)';
const K_HILLS = 'बाग्मती प्रदेशका पहाडी जिल्ला ( काठमाडौँ उपत्यका, काभ्रे पुरै, नुवाकोट र धादिङका उपत्यका छुने गा.वि.स. बाहेक)';

const span = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => `${from + i}/${from + i + 1}`);

describe('generated files', () => {
  test('the committed files are exactly what the generator writes', () => {
    for (const [path, text] of outputs()) assert.equal(readFileSync(path, 'utf8'), text, path);
  });

  test('--check agrees', () => {
    const run = spawnSync(process.execPath, [script, '--check'], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
  });
});

describe('malpot configuration', () => {
  test('years, dates, body types, regions and links', () => {
    assert.equal(config.activeFY, '83/84');
    assert.deepEqual(config.dates, { magh_end: '2027-02-12', asar_start: '2027-06-15' });
    assert.deepEqual(config.allFYs, span(46, 83));
    assert.deepEqual(config.allBTs, ['गाउँपालिका', 'नगरपालिका', 'उपमहानगरपालिका', 'महानगरपालिका']);
    assert.deepEqual(config.regions, [HILLS, KOSHI, GANDAKI]);
    assert.deepEqual(config.regionBTs, {
      [HILLS]: ['गाउँपालिका', 'नगरपालिका'],
      [KOSHI]: ['गाउँपालिका', 'नगरपालिका'],
      [GANDAKI]: ['गाउँपालिका', 'नगरपालिका', 'उपमहानगरपालिका', 'महानगरपालिका'],
    });
    assert.deepEqual(config.bulkLinks, { [KOSHI]: HILLS, [GANDAKI]: HILLS });
    assert.deepEqual(config.specificLinks, []);
    assert.deepEqual(Object.keys(config), [
      'activeFY', 'dates', 'allFYs', 'allBTs', 'regions', 'regionBTs', 'bulkLinks', 'specificLinks', 'data',
    ]);
  });

  test('one record per year for the hill districts only, oldest first', () => {
    assert.deepEqual(Object.keys(config.data), [HILLS]);
    assert.deepEqual(Object.keys(config.data[HILLS]), config.allFYs);
    for (const fy of config.allFYs) {
      assert.deepEqual(Object.keys(config.data[HILLS][fy]), ['गाउँपालिका', 'नगरपालिका', 'penalty'], fy);
    }
  });

  test('rates and penalties, both ends of every row of the table', () => {
    const cells = [
      // year, गाउँपालिका, नगरपालिका, penalty %
      ['83/84', 40, 50, 0], ['82/83', 40, 50, 0], ['81/82', 40, 50, 20], ['80/81', 40, 50, 30],
      ['79/80', 25, 25, 40], ['78/79', 15, 15, 50], ['77/78', 15, 15, 60], ['76/77', 15, 15, 70],
      ['75/76', 15, 15, 80], ['74/75', 15, 15, 90], ['73/74', 15, 15, 100], ['70/71', 15, 15, 100],
      ['69/70', 10.6, 10.6, 100], ['62/63', 10.6, 10.6, 100], ['61/62', 5.5, 5.5, 100],
      ['50/51', 5.5, 5.5, 100], ['49/50', 3.3, 3.3, 100], ['46/47', 3.3, 3.3, 100],
    ];
    for (const [fy, rural, municipal, penalty] of cells) {
      assert.deepEqual(config.data[HILLS][fy], { 'गाउँपालिका': rural, 'नगरपालिका': municipal, penalty }, fy);
    }
  });

  test('the नगरपालिका rates of 47/48 to 82/83 add up to 470.7', () => {
    const tenths = span(47, 82).reduce((s, fy) => s + Math.round(config.data[HILLS][fy]['नगरपालिका'] * 10), 0);
    assert.equal(tenths, 4707);
  });
});

describe('kutabali data', () => {
  const BODIES = ['महानगर', 'उपमहानगर', 'नगरपालिका', 'गाउँपालिका'];
  const CLASSES = ['खेत अब्बल', 'खेत दोयम', 'पाखो सबै', 'खेत सीम/चाहार'];

  test('years, types, classes, regions and links', () => {
    assert.equal(crop.activeFY, '83/84');
    assert.deepEqual(crop.allFYs, span(14, 83));
    assert.deepEqual(crop.allBTs, BODIES);
    assert.deepEqual(crop.allLTs, [
      'खेत अब्बल', 'खेत दोयम', 'खेत सीम', 'खेत चाहार', 'पाखो अब्बल', 'पाखो दोयम', 'पाखो सीम', 'पाखो चाहार',
      'खेत सबै', 'पाखो सबै', 'खेत सीम/चाहार',
    ]);
    assert.deepEqual(crop.regions, [K_HILLS, KOSHI]);
    assert.deepEqual(crop.regionBTs, { [K_HILLS]: ['नगरपालिका', 'गाउँपालिका'], [KOSHI]: ['नगरपालिका', 'गाउँपालिका', 'उपमहानगर'] });
    assert.deepEqual(crop.regionLTs, { [K_HILLS]: CLASSES, [KOSHI]: CLASSES });
    assert.deepEqual(crop.bulkLinks, { [KOSHI]: K_HILLS });
    assert.equal('valleyStatus' in crop, false);
  });

  test('rent records of the hill districts, every cell', () => {
    const table = {
      'खेत अब्बल': ['0-0-0-0', '1-3-0-0', '0-2-0-0', '0-2-0-0'],
      'खेत दोयम': ['0-0-0-0', '1-3-0-0', '0-1-4-0', '0-1-4-0'],
      'पाखो सबै': ['0-0-0-0', '1-3-0-0', '0-0-4-0', '0-0-4-0'],
      'खेत सीम/चाहार': ['0-0-0-0', '1-3-0-0', '0-1-0-0', '0-1-0-0'],
    };
    assert.deepEqual(Object.keys(crop.kutabaliData), [K_HILLS]);
    assert.deepEqual(Object.keys(crop.kutabaliData[K_HILLS]), CLASSES);
    for (const [landClass, cells] of Object.entries(table)) {
      BODIES.forEach((body, i) => {
        const [muri, pathi, mana, muthi] = cells[i].split('-').map(Number);
        assert.deepEqual(crop.kutabaliData[K_HILLS][landClass][body], { muri, pathi, mana, muthi }, `${landClass} ${body}`);
      });
    }
  });

  test('paddy prices, both ends of every row of the table', () => {
    assert.deepEqual(Object.keys(crop.paddyPrices), crop.allFYs);
    const rows = [
      ['14/15', '28/29', 26], ['29/30', '40/41', 100], ['41/42', '41/42', 200], ['42/43', '42/43', 260],
      ['43/44', '43/44', 310], ['44/45', '44/45', 260], ['45/46', '45/46', 290], ['46/47', '46/47', 310],
      ['47/48', '47/48', 350], ['48/49', '48/49', 450], ['49/50', '49/50', 550], ['50/51', '51/52', 625],
      ['52/53', '52/53', 688], ['53/54', '53/54', 857], ['54/55', '58/59', 833], ['59/60', '60/61', 860],
      ['61/62', '61/62', 900], ['62/63', '63/64', 1000], ['64/65', '64/65', 1100], ['65/66', '65/66', 1300],
      ['66/67', '66/67', 1450], ['67/68', '68/69', 1650], ['69/70', '69/70', 1800], ['70/71', '74/75', 2000],
      ['75/76', '75/76', 2500], ['76/77', '80/81', 2700],
    ];
    for (const [first, last, price] of rows) {
      for (const fy of [first, last]) assert.deepEqual(crop.paddyPrices[fy], { valley: price, outside: price }, fy);
    }
    for (const fy of ['81/82', '82/83', '83/84']) {
      assert.deepEqual(crop.paddyPrices[fy], { valley: 3000, outside: 2700 }, fy);
    }
    const differing = crop.allFYs.filter((fy) => crop.paddyPrices[fy].valley !== crop.paddyPrices[fy].outside);
    assert.deepEqual(differing, ['81/82', '82/83', '83/84']);
  });
});
