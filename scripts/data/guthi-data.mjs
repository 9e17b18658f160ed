#!/usr/bin/env node
// Builds the two Guthi rate files of the page bundle from the tables below:
//   ui/malpot calculator/config.json           (land revenue, मालपोत)
//   ui/kutabali calculator/kutabali_data.json  (crop-share rent, कुतबाली)
//
//   node scripts/data/guthi-data.mjs           write both files
//   node scripts/data/guthi-data.mjs --check   exit 1 if a committed file differs
//
// The files have the same shape the rate editors export, so a file exported
// from an editor can replace them and this script can be brought up to date
// from it by hand.

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

export const malpotPath = join(root, 'ui', 'malpot calculator', 'config.json');
export const kutabaliPath = join(root, 'ui', 'kutabali calculator', 'kutabali_data.json');

// "46/47" for 46: the two-digit Bikram Sambat year a fiscal year starts in, and the next.
const fiscalYear = (start) => `${start}/${start + 1}`;
const startOf = (label) => Number(label.split('/')[0]);

function fiscalYears(first, last) {
  const years = [];
  for (let y = startOf(first); y <= startOf(last); y += 1) years.push(fiscalYear(y));
  return years;
}

// ---------------------------------------------------------------- malpot

const malpotRegions = {
  hills: 'बाग्मती प्रदेशका पहाडी जिल्ला (काठमाडौ उपत्यका र काभ्रे जिल्ला पुरै तथा नुवाकोट र धादिङका काठमाडौ जिल्लासँग जोडिएका वडा बाहेक)',
  koshi: 'कोशी प्रदेश',
  gandaki: 'गण्डकी प्रदेश (कास्की जिल्ला बाहेक)',
};

const malpotBodyTypes = ['गाउँपालिका', 'नगरपालिका', 'उपमहानगरपालिका', 'महानगरपालिका'];

// Offered body types per region, in display order.
const malpotRegionBodies = [
  [malpotRegions.hills, ['गाउँपालिका', 'नगरपालिका']],
  [malpotRegions.koshi, ['गाउँपालिका', 'नगरपालिका']],
  [malpotRegions.gandaki, ['गाउँपालिका', 'नगरपालिका', 'उपमहानगरपालिका', 'महानगरपालिका']],
];

// Target region ← source region: the target takes every rate and penalty of the source.
const malpotBulkLinks = [
  [malpotRegions.koshi, malpotRegions.hills],
  [malpotRegions.gandaki, malpotRegions.hills],
];

// Rates of the hill districts, rupees per रोपनी, and the penalty (%) charged on
// all arrears when the row's year is the last one paid.
//   first year, last year, गाउँपालिका, नगरपालिका, penalty %
const malpotRates = [
  ['83/84', '83/84', 40, 50, 0],
  ['82/83', '82/83', 40, 50, 0],
  ['81/82', '81/82', 40, 50, 20],
  ['80/81', '80/81', 40, 50, 30],
  ['79/80', '79/80', 25, 25, 40],
  ['78/79', '78/79', 15, 15, 50],
  ['77/78', '77/78', 15, 15, 60],
  ['76/77', '76/77', 15, 15, 70],
  ['75/76', '75/76', 15, 15, 80],
  ['74/75', '74/75', 15, 15, 90],
  ['70/71', '73/74', 15, 15, 100],
  ['62/63', '69/70', 10.6, 10.6, 100],
  ['50/51', '61/62', 5.5, 5.5, 100],
  ['46/47', '49/50', 3.3, 3.3, 100],
];

export function buildMalpotConfig() {
  const allFYs = fiscalYears('46/47', '83/84');
  const byYear = new Map();
  for (const [first, last, rural, municipal, penalty] of malpotRates) {
    for (const fy of fiscalYears(first, last)) {
      byYear.set(fy, { 'गाउँपालिका': rural, 'नगरपालिका': municipal, penalty });
    }
  }
  const hills = {};
  for (const fy of allFYs) {
    if (!byYear.has(fy)) throw new Error(`malpot: no rate row for ${fy}`);
    hills[fy] = byYear.get(fy);
  }
  return {
    activeFY: '83/84',
    dates: { magh_end: '2027-02-12', asar_start: '2027-06-15' },
    allFYs,
    allBTs: malpotBodyTypes,
    regions: malpotRegionBodies.map(([region]) => region),
    regionBTs: Object.fromEntries(malpotRegionBodies),
    bulkLinks: Object.fromEntries(malpotBulkLinks),
    specificLinks: [],
    data: { [malpotRegions.hills]: hills },
  };
}

// -------------------------------------------------------------- kutabali

const kutabaliRegions = {
  hills: 'बाग्मती प्रदेशका पहाडी जिल्ला ( काठमाडौँ उपत्यका, काभ्रे पुरै, नुवाकोट र धादिङका उपत्यका छुने गा.वि.स. बाहेक)',
  koshi: 'कोशी प्रदेश',
};

const kutabaliBodyTypes = ['महानगर', 'उपमहानगर', 'नगरपालिका', 'गाउँपालिका'];

const kutabaliLandTypes = [
  'खेत अब्बल', 'खेत दोयम', 'खेत सीम', 'खेत चाहार',
  'पाखो अब्बल', 'पाखो दोयम', 'पाखो सीम', 'पाखो चाहार',
  'खेत सबै', 'पाखो सबै', 'खेत सीम/चाहार',
];

const offeredLandTypes = ['खेत अब्बल', 'खेत दोयम', 'पाखो सबै', 'खेत सीम/चाहार'];

const kutabaliRegionBodies = [
  [kutabaliRegions.hills, ['नगरपालिका', 'गाउँपालिका']],
  [kutabaliRegions.koshi, ['नगरपालिका', 'गाउँपालिका', 'उपमहानगर']],
];

const kutabaliBulkLinks = [[kutabaliRegions.koshi, kutabaliRegions.hills]];

// Rent of the hill districts per रोपनी, मुरी-पाथी-माना-मुठी, by land class;
// columns in the order of kutabaliBodyTypes: महानगर, उपमहानगर, नगरपालिका, गाउँपालिका.
const kutabaliRents = [
  ['खेत अब्बल', '0-0-0-0', '1-3-0-0', '0-2-0-0', '0-2-0-0'],
  ['खेत दोयम', '0-0-0-0', '1-3-0-0', '0-1-4-0', '0-1-4-0'],
  ['पाखो सबै', '0-0-0-0', '1-3-0-0', '0-0-4-0', '0-0-4-0'],
  ['खेत सीम/चाहार', '0-0-0-0', '1-3-0-0', '0-1-0-0', '0-1-0-0'],
];

// Price of paddy, rupees per मुरी: first year, last year, inside the valley, outside.
const paddyPrices = [
  ['14/15', '28/29', 26, 26],
  ['29/30', '40/41', 100, 100],
  ['41/42', '41/42', 200, 200],
  ['42/43', '42/43', 260, 260],
  ['43/44', '43/44', 310, 310],
  ['44/45', '44/45', 260, 260],
  ['45/46', '45/46', 290, 290],
  ['46/47', '46/47', 310, 310],
  ['47/48', '47/48', 350, 350],
  ['48/49', '48/49', 450, 450],
  ['49/50', '49/50', 550, 550],
  ['50/51', '51/52', 625, 625],
  ['52/53', '52/53', 688, 688],
  ['53/54', '53/54', 857, 857],
  ['54/55', '58/59', 833, 833],
  ['59/60', '60/61', 860, 860],
  ['61/62', '61/62', 900, 900],
  ['62/63', '63/64', 1000, 1000],
  ['64/65', '64/65', 1100, 1100],
  ['65/66', '65/66', 1300, 1300],
  ['66/67', '66/67', 1450, 1450],
  ['67/68', '68/69', 1650, 1650],
  ['69/70', '69/70', 1800, 1800],
  ['70/71', '74/75', 2000, 2000],
  ['75/76', '75/76', 2500, 2500],
  ['76/77', '80/81', 2700, 2700],
  ['81/82', '83/84', 3000, 2700],
];

function rentRecord(text) {
  const [muri, pathi, mana, muthi] = text.split('-').map(Number);
  return { muri, pathi, mana, muthi };
}

export function buildKutabaliData() {
  const allFYs = fiscalYears('14/15', '83/84');
  const prices = new Map();
  for (const [first, last, valley, outside] of paddyPrices) {
    for (const fy of fiscalYears(first, last)) prices.set(fy, { valley, outside });
  }
  const paddy = {};
  for (const fy of allFYs) {
    if (!prices.has(fy)) throw new Error(`kutabali: no paddy price for ${fy}`);
    paddy[fy] = prices.get(fy);
  }
  const hills = {};
  for (const [landType, ...cells] of kutabaliRents) {
    hills[landType] = Object.fromEntries(kutabaliBodyTypes.map((bt, i) => [bt, rentRecord(cells[i])]));
  }
  return {
    activeFY: '83/84',
    allFYs,
    allBTs: kutabaliBodyTypes,
    allLTs: kutabaliLandTypes,
    regions: kutabaliRegionBodies.map(([region]) => region),
    regionBTs: Object.fromEntries(kutabaliRegionBodies),
    regionLTs: Object.fromEntries(kutabaliRegionBodies.map(([region]) => [region, offeredLandTypes])),
    bulkLinks: Object.fromEntries(kutabaliBulkLinks),
    paddyPrices: paddy,
    kutabaliData: { [kutabaliRegions.hills]: hills },
  };
}

// ---------------------------------------------------------------- output

// Two-space indentation, as the editors export, plus a final newline.
export const renderJson = (record) => `${JSON.stringify(record, null, 2)}\n`;

export const outputs = () => [
  [malpotPath, renderJson(buildMalpotConfig())],
  [kutabaliPath, renderJson(buildKutabaliData())],
];

function main(args) {
  const check = args.includes('--check');
  let stale = 0;
  for (const [path, text] of outputs()) {
    if (check) {
      let current = null;
      try { current = readFileSync(path, 'utf8'); } catch { /* missing counts as stale */ }
      if (current !== text) {
        stale += 1;
        console.error(`out of date: ${path}`);
      }
    } else {
      writeFileSync(path, text);
      console.log(`wrote ${path}`);
    }
  }
  if (stale) process.exitCode = 1;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  main(process.argv.slice(2));
}
