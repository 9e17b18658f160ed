// Builds ui/tool/land_revenue_master_data.json, the registration revenue master
// data of the page bundle, from the readable table below.
//
//   node scripts/data/revenue-master.mjs          write the file
//   node scripts/data/revenue-master.mjs --check  exit 1 if the file differs
//
// The output is deterministic: the same table always gives the same bytes.
// Everything is written as the master-data editor writes it: bounds and
// cells are texts, a row without bounds runs from "0" to "".

import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export const OUTPUT = fileURLToPath(new URL('../../ui/tool/land_revenue_master_data.json', import.meta.url));

const BAGMATI = 'बागमती प्रदेश';
const KOSHI = 'कोशी प्रदेश';
// The editor offers कोशी first, so it comes first in the file as well.
const PROVINCES = [KOSHI, BAGMATI];

const LEVELS = ['metro_in', 'mun_in', 'metro_out', 'submetro', 'mun_out', 'rural'];

// ---- cells and rows ------------------------------------------------------

// "5.3 / 4.8 / 5.15 / 4.65 / 4.5 / 3": one figure per level, in LEVELS order.
function levels(figures) {
  const parts = figures.split('/').map((part) => part.trim());
  if (parts.length !== LEVELS.length) throw new Error(`six figures expected: ${figures}`);
  return Object.fromEntries(LEVELS.map((key, i) => [key, parts[i]]));
}

const all = (figure) => levels(Array(LEVELS.length).fill(figure).join(' / '));

// Capital-gains cells: one pair per level, held over five years (_old) or not (_new).
function gainsCells(old, young) {
  return Object.fromEntries(LEVELS.flatMap((key) => [[`${key}_old`, old], [`${key}_new`, young]]));
}

const row = (from, to, cells) => ({ from: String(from), to: to === null ? '' : String(to), ...cells });

// One row without bounds.
const flat = (cells) => [row(0, null, cells)];

// Consecutive slabs: [[upper bound or null, cells], ...]; each lower bound is
// the previous upper bound plus one, as the editor numbers them.
function slabs(...bands) {
  let from = 0;
  return bands.map(([to, cells]) => {
    const r = row(from, to, cells);
    from = to === null ? null : to + 1;
    return r;
  });
}

// ---- the scales the table refers to --------------------------------------

const SALE = () => flat(levels('5.3 / 4.8 / 5.15 / 4.65 / 4.5 / 3'));
const GAINS = () => slabs([999999, gainsCells('0', '0')], [null, gainsCells('7.5', '10')]);
const KIN = () => slabs(
  [100000, levels('2.3 / 1.8 / 2.15 / 1.65 / 1.5 / 1')],
  [null, levels('2.8 / 2.3 / 2.65 / 2.15 / 2 / 1')],
);
const PARTITION = () => slabs([5000000, all('0.3')], [30000000, all('0.4')], [null, all('0.5')]);

const MORTGAGE = () => slabs(
  [500000, all('2000')],
  [1000000, all('2500')],
  [2000000, all('5000')],
  [4000000, all('8000')],
  [8000000, all('12500')],
  [10000000, all('25000')],
  [20000000, all('50000')],
  [50000000, all('75000')],
  [100000000, all('110000')],
  [150000000, all('125000')],
  [200000000, all('150000')],
  [500000000, all('175000')],
  [1000000000, all('200000')],
  [null, all('300000')],
);

const MUTATION_KIN = () => slabs(
  [5000000, all('3500')], [15000000, all('5000')], [30000000, all('7000')], [null, all('10000')],
);
const MUTATION_OTHER = () => slabs(
  [5000000, all('7000')], [15000000, all('10000')], [30000000, all('15000')], [null, all('20000')],
);

// Above 1,000,000 a freeze by letter is done as a mortgage instead; the cell
// carries that note in words, which the fee rule reads as 0.
const FREEZE = () => slabs(
  [500000, levels('1500 / 1000 / 1500 / 1000 / 1000 / 500')],
  [1000000, levels('2000 / 1500 / 2000 / 1500 / 1500 / 1000')],
  [null, all('दृष्टिबन्धकी गर्ने')],
);

const fixed = (figures) => flat(levels(figures));
const fixedAll = (figure) => flat(all(figure));

// ---- the titles, in display order, with their charges --------------------
// Columns: registration, labhakar (capital gains), sewa (service fee),
// bilamba (late fee), rokka (freeze fee). A column left out is not charged.

const TABLE = [
  /*  1 */ ['राजीनामा', { registration: SALE(), labhakar: GAINS() }],
  /*  2 */ ['सट्टापट्टा', { registration: SALE(), labhakar: GAINS() }],
  /*  3 */ ['सगोलनामा', { registration: SALE(), labhakar: GAINS() }],
  /*  4 */ ['छोडपत्र (तीन पुस्ता भित्र)', { registration: KIN() }],
  /*  5 */ ['छोडपत्र (तीन पुस्ता बाहिर)', { registration: SALE(), labhakar: GAINS() }],
  /*  6 */ ['हालैदेखिको बकसपत्र (तीन पुस्ता भित्र)', { registration: KIN() }],
  /*  7 */ ['हालैदेखिको बकसपत्र (तीन पुस्ता बाहिर) / दानपत्र', {
    registration: fixed('15.3 / 15.3 / 15.15 / 15.15 / 15 / 10'), labhakar: GAINS() }],
  /*  8 */ ['अंशबण्डा, अंश भरपाई र अंश छोडपत्र', { registration: PARTITION() }],
  /*  9 */ ['मानो छुट्टिएको लिखत र मानो जोडिएको लिखत', {
    registration: fixed('15000 / 11000 / 15000 / 11000 / 11000 / 5000') }],
  /* 10 */ ['शेषपछिको बकसपत्र/ अस्टलोह लिखत पारित (तीन पुस्ता भित्र)', {
    registration: fixed('10000 / 8000 / 10000 / 8000 / 8000 / 7000') }],
  /* 11 */ ['शेषपछिको बकसपत्र/ अस्टलोह लिखत पारित (तीन पुस्ता बाहिर)', {
    registration: fixed('15000 / 12000 / 15000 / 12000 / 12000 / 11000') }],
  /* 12 */ ['शेषपछिको बकसपत्र लिखतको शर्त संशोधन', {
    registration: fixed('2000 / 1500 / 2000 / 1500 / 1500 / 1000') }],
  /* 13 */ ['शेषपछिको बकसपत्र लिखतको बदर वा रद्द', {
    registration: fixed('2500 / 2000 / 2500 / 2000 / 2000 / 1500') }],
  /* 14 */ ['व्यक्ति व्यक्ति वीच भएको दृष्टीबन्धकी, भोग बन्धकी र लखबन्धकी', { registration: fixedAll('1') }],
  /* 15 */ ['दृष्टिबन्धकी लिखत (व्यक्ति र वित्तीय संस्थाबीच)', { sewa: MORTGAGE() }],
  /* 16 */ ['जग्गाधनी दर्ता श्रेस्ताको प्रमाणित प्रतिलिपी', { sewa: fixedAll('100') }],
  /* 17 */ ['जग्गाधनी प्रमाण पुर्जाको प्रमाणित प्रतिलिपी', { sewa: fixed('1000 / 800 / 1000 / 800 / 800 / 500') }],
  /* 18 */ ['जग्गाधनी प्रमाण पुर्जा पुरानो खिची नयाँ प्रतिलिपी', { sewa: fixedAll('0') }],
  /* 19 */ ['नामसारी (तीन पुस्ता भित्र)', { sewa: MUTATION_KIN(), bilamba: fixedAll('100') }],
  /* 20 */ ['नामसारी (तीन पुस्ता बाहिर)', { labhakar: GAINS(), sewa: MUTATION_OTHER(), bilamba: fixedAll('100') }],
  /* 21 */ ['घर कायम (श्रेस्ता पुर्जामा घर जनाउने)', { sewa: fixed('2500 / 2000 / 2500 / 2000 / 2000 / 1000') }],
  /* 22 */ ['घर पाताल (श्रेस्ता पुर्जामा घर पाताल जनाउने)', { sewa: fixed('500 / 400 / 500 / 400 / 400 / 300') }],
  /* 23 */ ['संशोधन', { sewa: fixed('1000 / 800 / 1000 / 800 / 800 / 600') }],
  /* 24 */ ['पत्रबाट रोक्का (ठाडो रोक्का)', { rokka: FREEZE() }],
  /* 25 */ ['अदालत वा न्यायिक निकायको फैसला बमोजिम लिलाम बढाबढ दाखिला खारेज', {
    labhakar: GAINS(), sewa: fixed('10000 / 7000 / 10000 / 7000 / 7000 / 5000'), bilamba: fixedAll('500') }],
  /* 26 */ ['शेषपछिको बकसपत्र बमोजिम दाखिला खारेज (तीन पुस्ता बाहिर)', {
    labhakar: GAINS(), sewa: SALE(), bilamba: fixedAll('500') }],
  /* 27 */ ['शेषपछिको बकसपत्र बमोजिम दाखिला खारेज (तीन पुस्ता भित्र)', {
    sewa: PARTITION(), bilamba: fixedAll('500') }],
  /* 28 */ ['दर्ताफारी (राजीनामाबाट प्राप्त)', { registration: fixedAll('1'), labhakar: GAINS() }],
  /* 29 */ ['दर्ताफारी (अंश वा अपुताली प्राप्त)', { registration: fixedAll('0.5') }],
  /* 30 */ ['पुन नापजाँचपछिको श्रेस्ता हाल साविक तथा अद्यावधिक', {
    sewa: fixed('2000 / 1500 / 2000 / 1500 / 1500 / 800') }],
  /* 31 */ ['पति-पत्नी संगोलनामा(जग्गा पति वा पत्निकोमा भएकोमा दुवैको संयुक्त बनाउने)', { registration: fixedAll('500') }],
  /* 32 */ ['नेपाल सरकारको अधिग्रहण गर्ने निर्णय बमोजिमको लगतकट्टा', { labhakar: flat(gainsCells('2.5', '2.5')) }],
  /* 33 */ ['अदालत वा न्यायिक निकायबाट करार लिखत बमोजिम भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज', {
    labhakar: GAINS(), sewa: fixed('5 / 4.5 / 5 / 4.5 / 4.5 / 3'), bilamba: fixedAll('500') }],
  /* 34 */ ['अदालत वा अन्य न्यायिक निकायबाट भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज', {
    sewa: fixed('5 / 4.5 / 5 / 4.5 / 4.5 / 3'), bilamba: fixedAll('500') }],
  /* 35 */ ['अदालत वा न्यायिक निकायबाट अंश सम्बन्धमा भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज', {
    sewa: PARTITION(), bilamba: fixedAll('500') }],
  /* 36 */ ['अदालत वा न्यायिक निकायबाट आपुताली सम्बन्धमा भएको फैसला वा मिलापत्र बमोजिमको दाखिला खारेज', {
    bilamba: fixedAll('500') }],
  /* 37 */ ['बैङ्क, वित्तीय संस्था वा सहकारीको लिलाम तेश्रो पक्षले सकार गरेकोमा दाखिला खारेज', {
    labhakar: GAINS(), sewa: fixed('5 / 4.5 / 5 / 4.5 / 4.5 / 3') }],
  /* 38 */ ['बैङ्क, वित्तीय संस्था वा सहकारीले तेश्रो पक्षले सकार नगरि आफैँले सकार गर्दाको दाखिला खारेज', {
    labhakar: GAINS(), sewa: fixed('10000 / 8000 / 10000 / 8000 / 8000 / 5000') }],
  /* 39 */ ['बैङ्क, वित्तीय संस्था, सहकारीको तेश्रो पक्ष वा आफैँले सकार गरेकोमा अदालत वा न्यायिक निकायबाट साविककै जग्गाधनीको नाममा दाखिला खारेज', {
    labhakar: GAINS(), sewa: fixed('5000 / 3000 / 5000 / 3000 / 3000 / 1000') }],
  /* 40 */ ['बैङ्क, वित्तीय संस्था वा सहकारी संस्थाले आफैँले सकार गरेको जग्गा सम्बन्धित जग्गाधनीलाई वा निजका हकवालालाई नै फिर्ता गर्दा दाखिला खारेज', {
    labhakar: GAINS(), sewa: fixed('3.5 / 2.5 / 3.5 / 2.5 / 2.5 / 2') }],
];

// Title by its number in the table (1-based).
const title = (n) => TABLE[n - 1][0];
const titleRange = (first, last) => Array.from({ length: last - first + 1 }, (_, i) => title(first + i));

// ---- exemptions ----------------------------------------------------------
// Ids are fixed small numbers; the editor gives new exemptions the creation
// time in milliseconds, which cannot collide with these.

const SALE_AND_GIFTS = [...titleRange(1, 8), title(28), title(29)];

const EXEMPTIONS = [
  ['महिला छुट', ['registration'], '25 / 25 / 25 / 25 / 25 / 35', SALE_AND_GIFTS],
  ['अपाङ्ग, दलित, पिछडिएका तथा अल्पसङ्ख्यक छुट', ['registration'], all('25'), SALE_AND_GIFTS],
  ['ज्येष्ठ नागरिक', ['registration'], all('25'), [...titleRange(2, 8), title(28), title(29)]],
  ['हिमाली छुट (तोकिएको गा.वि.स.मा मात्र)', ['registration'], all('50'), SALE_AND_GIFTS],
  // The last two names are not titles of the table; they are kept as the
  // exemption has always listed them.
  ['पति र पत्नी संयुक्तमा पारित छुट', ['registration'], '25 / 25 / 25 / 25 / 25 / 35',
    [...titleRange(1, 8), 'दर्ताफारी (तीन पुस्ता भित्र)', 'दर्ताफारी (तीन पुस्ता बाहिर)']],
  ['एकल महिला छुट', ['registration'], all('35'), SALE_AND_GIFTS],
  ['प्राकृतिक व्यक्तिबाट सरकारी निकायले प्राप्ती', ['registration', 'labhakar'], all('100'), [title(7)]],
  ['प्राकृतिक व्यक्तिबाट सरकारी निकायमा प्राप्त', ['registration'], all('100'), [title(1)]],
].map(([name, columns, percentages, titles], i) => ({
  id: i + 1,
  name,
  titles,
  columns,
  rates: { [BAGMATI]: typeof percentages === 'string' ? levels(percentages) : percentages },
}));

// ---- relations -----------------------------------------------------------
// [target title, target column, source title, source column], in the order
// the editor refreshes them.

const RELATIONS = [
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
];

// ---- assembly ------------------------------------------------------------

const COLUMNS = ['registration', 'labhakar', 'sewa', 'bilamba', 'rokka'];

export function buildRevenueMaster() {
  const bagmati = {};
  for (const [name, charges] of TABLE) {
    const entry = {};
    for (const column of COLUMNS) if (charges[column]) entry[column] = charges[column];
    bagmati[name] = entry;
  }

  const bagmatiRelations = {};
  for (const [target, column, source, sourceColumn] of RELATIONS) {
    const key = title(target);
    bagmatiRelations[key] ??= {};
    bagmatiRelations[key][column] = { sTitle: title(source), sCol: sourceColumn };
  }

  const rates = Object.fromEntries(PROVINCES.map((p) => [p, p === BAGMATI ? bagmati : {}]));
  const relations = Object.fromEntries(PROVINCES.map((p) => [p, p === BAGMATI ? bagmatiRelations : {}]));
  return { titles: TABLE.map(([name]) => name), rates, exemptions: EXEMPTIONS, relations };
}

// JSON with two-space indentation, except that an object holding only plain
// values (a rate row, a relation) and a list of at most two plain values stay
// on one line, so each slab reads as one line of the file and each title as
// one line of a list.
export function stringifyReadable(value, indent = '') {
  if (value === null || typeof value !== 'object') return JSON.stringify(value);
  const isArray = Array.isArray(value);
  const entries = isArray ? value.map((v) => [null, v]) : Object.entries(value);
  const [open, close] = isArray ? ['[', ']'] : ['{', '}'];
  if (entries.length === 0) return open + close;
  const item = ([key, v], inner) => (key === null ? '' : `${JSON.stringify(key)}: `) + stringifyReadable(v, inner);
  const plain = entries.every(([, v]) => v === null || typeof v !== 'object');
  if (plain && (!isArray || entries.length <= 2)) {
    return open + entries.map((e) => item(e, '')).join(', ') + close;
  }
  const inner = `${indent}  `;
  return `${open}\n${entries.map((e) => inner + item(e, inner)).join(',\n')}\n${indent}${close}`;
}

export function renderRevenueMaster() {
  return `${stringifyReadable(buildRevenueMaster())}\n`;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const text = renderRevenueMaster();
  if (process.argv.includes('--check')) {
    let current = '';
    try { current = readFileSync(OUTPUT, 'utf8'); } catch { /* missing counts as different */ }
    if (current !== text) {
      console.error(`${OUTPUT} is out of date; run node scripts/data/revenue-master.mjs`);
      process.exit(1);
    }
  } else {
    writeFileSync(OUTPUT, text);
    console.log(`wrote ${OUTPUT}`);
  }
}
