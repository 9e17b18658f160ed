#!/usr/bin/env node
// Builds ui/registration/land_valuation_final.json, the minimum-valuation
// dataset of the page bundle, from the readable tables below.
//
//   node scripts/data/valuation-dataset.mjs           write the file
//   node scripts/data/valuation-dataset.mjs --check   exit 1 if the file is stale
//
// The office keeps its full rate table with the data editor
// (/registration/data-entry.html) and replaces this file with the editor's
// export. Until then the file carries the district's ward concordance and only
// the rate rows whose prices are confirmed; no price is made up here.
//
// Identifiers keep the editor's form (milliseconds since 1970 as decimal text)
// but are fixed, so the output is the same on every run:
//   - district and local levels: the office's own ids;
//   - former-ward links: the local level's id + 1, + 2, ... in link order;
//   - rate rows: ROW_ID_BASE + 0, + 1, ... in row order.

import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const OUTPUT = fileURLToPath(
  new URL('../../ui/registration/land_valuation_final.json', import.meta.url),
);

const DISTRICT = { id: '1785161009215', name: 'सिन्धुपाल्चोक' };

// One line per present ward: "ward: VDC wards", several former VDCs of one
// present ward separated by " | ". Wards and links in the office's order.
const LOCAL_LEVELS = [
  ['चौतारा साँगाचोकगढी नगरपालिका', '1785161089791', `
    1: स्याउले १-९
    2: बतासे १-५
    3: बतासे ६-९
    4: कुविण्डे १-९
    5: चौतारा १-९
    6: पिपलडाँडा १-९
    7: सानुसिरुवारी १-९
    8: इर्खु १-९
    9: कदमबास १-९
    10: साँगाचोक १-२,७
    11: साँगाचोक ५,८,९
    12: साँगाचोक ३,४,६
    13: ठुलो सिरुवारी १-६
    14: ठुलो सिरुवारी ७-९`],
  ['बाह्रविसे नगरपालिका', '1785217597816', `
    1: घोर्थली १-४
    2: कर्थली १-९
    3: बाह्रविसे १-४
    4: बाह्रविसे ५-९
    5: गाती १-५
    6: गाती ६-९
    7: घुम्थाङ १-९
    8: मानेश्वारा १-९
    9: राम्चे १-९`],
  ['इन्द्रावती गाउँपालिका', '1785218849096', `
    1: सिम्पालकाभ्रे १-९
    2: कुन्चोक १-४
    3: कुन्चोक ५-९
    4: नवलपुर १-९
    5: बाँडेगाउँ ४,६-९
    6: बाँडेगाउँ १-३,५
    7: सिपापोखरे १,४-८
    8: सिपापोखरे २-३,९
    9: भोटेसिपा १-४
    10: भोटेसिपा ५-९
    11: भिमटार १,९
    12: भिमटार २-८`],
  ['मेलम्ची नगरपालिका', '1785300621491', `
    1: भोटेचौर १-४
    2: भोटेचौर ५-९
    3: हैबुङ १-९
    4: थकनी १-९
    5: सिन्धुकोट १-७,९
    6: तालामाराङ १-९
    7: दुवाचौर १-६
    8: दुवाचौर ७-९
    9: ज्यामिरे १,३-९
    10: शिखरपुर १-९ | ज्यामिरे २
    11: मेलम्ची १-९ | सिन्धुकोट ८
    12: बाँसबारी १-९
    13: फटकशिला १-९`],
  ['जुगल गाउँपालिका', '1785304673174', `
    1: सेलाङ १-९
    2: गोल्चे १-९
    3: गुम्बा १-९
    4: पाङताङ १-९
    5: बराम्ची १-९
    6: हगाम १-५
    7: हगाम ६-९`],
  ['बलेफी गाउँपालिका', '1785313864739', `
    1: जलविरे १-९
    2: फुल्पिङकोट १-४
    3: फुल्पिङकोट ५-९
    4: फुल्पिङडाँडा १-४,८
    5: फुल्पिङडाँडा ५-७,९
    6: मांखा ७-९
    7: मांखा ३-६
    8: मांखा १-२`],
  ['पाँचपोखरी थाङ्पाल गाउँपालिका', '1785316106212', `
    1: बाँसखर्क १-९
    2: बरुवा १-९
    3: भोताङ १-९
    4: थाङ्पालकोट १-९
    5: गुन्सा १-९
    6: थाङ्पालधाप १-९
    7: भोटेनाम्लाङ १-९
    8: लागर्चे १-९`],
  ['हेलम्बु गाउँपालिका', '1785317455837', `
    1: तिम्बुलघ्याङ्गुल १-९
    2: किउल १-९
    3: पाल्चोक १-९
    4: महांकाल १-२,८-९
    5: महांकाल ३-७
    6: इचोक १-५
    7: इचोक ६-९`],
  ['त्रिपुरासुन्दरी गाउँपालिका', '1785319433542', `
    1: घोर्थली ५-९
    2: चोकटी १-९
    3: धुस्कुन १-९
    4: पिस्कर १-९
    5: तौथली १-९
    6: टेकानपुर १-९`],
  ['भोटेकोशी गाउँपालिका', '1785385945578', `
    1: लिस्ती १-९
    2: तातोपानी १-४
    3: तातोपानी ५-९
    4: फुल्पिङकट्टी १-९
    5: मार्मिङ १-९`],
  ['लिसंखुपाखर गाउँपालिका', '1785392749150', `
    1: गोलाङखोला १-९
    2: लिसंखु १-५,७
    3: लिसंखु ६,८,९
    4: गोलाङखोला १-९
    5: जेठल १-९
    6: पेड्कु १-९
    7: ठुलोपाखर १-९`],
  ['सुनकोशी गाउँपालिका', '1785394568167', `
    1: ठोकर्पा १-४
    2: ठोकर्पा ५-९ | बेखसिम्ले ४-८
    3: कालिका १-९
    4: देविस्थान १-९
    5: देविस्थान १-९
    6: थुम्पाखर १-९
    7: पाङ्ग्रेटार १-९`],
];

const ROW_ID_BASE = 1785400000000;

// Confirmed rate rows, in file order. `local` is the start of the local
// level's name; `targets` is "all" or "ward: VDC (wards)" joined by "; ",
// with the ward lists exactly as the office entered them; `class` is left
// out where the office entered none.
const ROWS = [
  { local: 'चौतारा साँगाचोकगढी', targets: '5: चौतारा (5,8)', road: 'वनदेउ चौतारा सडक', price: '6400000' },
  { local: 'चौतारा साँगाचोकगढी', targets: '5: चौतारा (1-2,4,9)', road: 'वनदेउ चौतारा सडक', price: '4000000' },
  { local: 'चौतारा साँगाचोकगढी', targets: 'all', road: 'अन्य मोटरबाटो', price: '1600000' },
  { local: 'चौतारा साँगाचोकगढी', targets: '1: स्याउले (१-९); 2: बतासे (१-५); 3: बतासे (६-९)', road: 'नभएको', class: 'सबै', price: '62500' },
  { local: 'चौतारा साँगाचोकगढी', targets: '1: स्याउले (१-९); 2: बतासे (१-५); 3: बतासे (६-९)', road: 'नभएको', class: 'आवासीय क्षेत्र', price: '300000' },
  { local: 'बाह्रविसे', targets: '3: बाह्रविसे (१); 4: बाह्रविसे (८-९)', road: 'अरनिको राजमार्ग', class: 'सबै', price: '5000000' },
  { local: 'इन्द्रावती', targets: 'all', road: 'अन्य मोटरबाटो', price: '500000' },
  { local: 'मेलम्ची', targets: '11: मेलम्ची (१-९)', road: 'जिरोकिलो मेलम्ची सडकको मेलम्ची बजार क्षेत्र', class: 'सबै', price: '8000000' },
  { local: 'मेलम्ची', targets: 'all', road: 'मध्य पहाडी राजमार्ग र सिन्धु सुरूङ मार्ग', class: 'सबै', price: '3000000' },
  { local: 'त्रिपुरासुन्दरी', targets: '1: घोर्थली (५-९); 2: चोकटी (१-९); 4: पिस्कर (१-९); 5: तौथली (१-९)', road: 'नभएको', class: 'सबै', price: '40000' },
];

const fail = (message) => { throw new Error(`valuation dataset: ${message}`); };

function buildLocal([name, id, table]) {
  let next = BigInt(id);
  const mapping = table.trim().split('\n').map((line) => {
    const m = line.trim().match(/^(\d+):\s*(.+)$/) ?? fail(`bad ward line "${line.trim()}"`);
    const links = m[2].split('|').map((part) => {
      const l = part.trim().match(/^(.+?)\s+(\S+)$/) ?? fail(`bad link "${part.trim()}"`);
      next += 1n;
      return { id: String(next), vdc: l[1], oldW: l[2] };
    });
    return { wardNo: m[1], links };
  });
  mapping.forEach((w, i) => {
    if (w.wardNo !== String(i + 1)) fail(`${name}: wards out of order at ${w.wardNo}`);
  });
  return { id, name, mapping };
}

function buildTargets(text) {
  if (text === 'all') return 'सबै पालिका';
  return text.split(';').map((part) => {
    const t = part.trim().match(/^(\d+):\s*(.+?)\s*\((.+)\)$/) ?? fail(`bad target "${part.trim()}"`);
    return { currentWard: t[1], vdc: t[2], oldWard: t[3] };
  });
}

function buildRow(row, index, locals) {
  const local = locals.filter((l) => l.name.startsWith(row.local));
  if (local.length !== 1) fail(`local level "${row.local}" matches ${local.length} names`);
  const targets = buildTargets(row.targets);
  if (Array.isArray(targets)) {
    for (const t of targets) {
      const ward = local[0].mapping.find((w) => w.wardNo === t.currentWard);
      if (!ward?.links.some((l) => l.vdc === t.vdc)) {
        fail(`${row.local}: ward ${t.currentWard} has no former VDC ${t.vdc}`);
      }
    }
  }
  return {
    id: String(ROW_ID_BASE + index),
    dId: DISTRICT.id,
    lId: local[0].id,
    scope: Array.isArray(targets) ? 'specific' : 'all',
    targets,
    road: row.road,
    ...(row.class === undefined ? {} : { classification: row.class }),
    price: row.price,
  };
}

export function buildDataset() {
  const locals = LOCAL_LEVELS.map(buildLocal);
  return {
    districts: [{ ...DISTRICT, locals }],
    valuations: ROWS.map((row, i) => buildRow(row, i, locals)),
  };
}

export function renderDataset() {
  return `${JSON.stringify(buildDataset(), null, 2)}\n`;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const text = renderDataset();
  if (process.argv.includes('--check')) {
    let current = null;
    try { current = readFileSync(OUTPUT, 'utf8'); } catch { /* missing counts as stale */ }
    if (current !== text) {
      console.error(`${OUTPUT} is out of date; run node scripts/data/valuation-dataset.mjs`);
      process.exit(1);
    }
  } else {
    writeFileSync(OUTPUT, text);
  }
}
