// Saved cases at scale: N generated cases across the nine drafting pages in
// the browser's database (records of 2–22 KB as stored, most near the small
// end, as drafted cases are; 7 KB on average), then on the inheritance memo in Chromium through
// `zelvor --serve`:
//   list     "सुरक्षित विवरणहरू" clicked to the list drawn and laid out (from
//            the heads read as the page became ready), and to the list
//            redrawn from the database once the case on screen is saved
//   search   one keystroke in the list's search box to the rows laid out
//            (a name typed letter by letter, then a parcel number)
//   open     a case fetched from the database and put under the record key
//            (the switch before the page starts again), and the whole open
//            to the page ready again on the opened case
//   backup   "ब्याकअप" clicked to the file downloaded, every case in it
//   restore  that file restored ("नभएका मात्र थप्नुहोस्") into an empty
//            profile, the choice clicked to the summary shown
// Medians over several runs where a run is cheap; backup and restore once.
// Run: node bench/cases.mjs [N …]   (default 200 2000 20000)
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startHarness } from '../tests/support/browser.js';

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const COUNTS = sizes.length ? sizes : [200, 2000, 20000];
const MEMO = '/tippani/namsari_tippani/';
const KEY = 'namsari_v3_storage';
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Fills the database in the page, a thousand cases a transaction.
async function generate(page, count) {
  await page.evaluate(async (n) => {
    const { openCaseDb } = await import('/reuse/case-db.js');
    const pages = ['namsari_v3_storage', 'namsari_v4', 'jagga_darta_fixed_v4', 'sanshodhan_final_v1', 'land_doc_persistence_v2',
      'court_dakha_v1', 'malpot_sheba_v3', 'copy_tp_v2', 'valuation_persistence'];
    const first = ['राम', 'सीता', 'हरि', 'गीता', 'कृष्ण', 'लक्ष्मी', 'श्याम', 'सरिता', 'विष्णु', 'कमला', 'गोपाल', 'मीना'];
    const last = ['थापा', 'श्रेष्ठ', 'अधिकारी', 'पौडेल', 'के.सी.', 'तामाङ', 'गुरुङ', 'राई', 'शर्मा', 'भट्टराई'];
    const vdcs = ['स्याउले', 'भीमफेदी', 'चित्लाङ', 'पालुङ', 'दामन', 'ठिंगन', 'कुलेखानी', 'मार्खु'];
    const bytes = new TextEncoder();
    const digits = (v) => String(v).replace(/\d/g, (d) => '०१२३४५६७८९'[d]);
    let seed = 7;
    const random = () => { seed = (seed * 16807) % 2147483647; return seed / 2147483647; };
    const pick = (list) => list[Math.floor(random() * list.length)];
    const db = await openCaseDb();
    const day = 86400000;
    for (let start = 0; start < n; start += 1000) {
      const batch = [];
      for (let i = start; i < Math.min(n, start + 1000); i += 1) {
        const apps = Array.from({ length: 1 + Math.floor(random() * 4) }, () => ({
          name: `${pick(first)} ${pick(last)}`, type: 'son', f: `${pick(first)} ${pick(last)}`, gf: `${pick(first)} ${pick(last)}`, renounce: false,
        }));
        const parcels = Array.from({ length: 1 + Math.floor(random() * 3) }, () => ({
          vdc: pick(vdcs), ward: digits(1 + Math.floor(random() * 9)),
          ks: Array.from({ length: 1 + Math.floor(random() * 4) }, () => digits(1 + Math.floor(random() * 3000))),
        }));
        const size = 2000 + Math.floor(20000 * random() ** 3);
        const date = `२०८${digits(Math.floor(random() * 3))}।${digits(String(1 + Math.floor(random() * 12)).padStart(2, '0'))}।${digits(String(1 + Math.floor(random() * 30)).padStart(2, '0'))}`;
        const record = { state: { apps, parcels }, inputs: { in_rn: digits(i + 1), in_dt: date, in_extra: '' } };
        // Sized in bytes as stored (UTF-8: three to a Devanagari letter).
        const filler = 'सर्जमिन मुचुल्का ';
        const left = size - bytes.encode(JSON.stringify(record)).length;
        record.inputs.in_extra = filler.repeat(Math.max(0, Math.floor(left / bytes.encode(filler).length)));
        batch.push({
          id: `bench-${i}`, page: pages[i % pages.length], title: `${apps[0].name}, ${date}`, name: '', date,
          savedAt: Date.now() - (n - i) * (day / 20), rev: 1, local: true, record,
        });
      }
      await db.putAll(batch);
    }
    db.close();
  }, count);
}

async function ready(page, address) {
  await page.goto(address);
  await page.waitForSelector('html[data-ready="true"]');
}

// In the page: clicks the list button and waits for the rows, laid out.
const timeList = (page) => page.evaluate(async () => {
  const dialog = document.getElementById('case_dialog');
  const list = document.getElementById('case_list');
  if (dialog.open) dialog.close();
  delete list.dataset.shown;
  const drawn = new Promise((resolve) => {
    new MutationObserver((_, observer) => {
      if (list.dataset.shown === undefined) return;
      observer.disconnect();
      resolve();
    }).observe(list, { attributes: true });
  });
  const fresh = new Promise((resolve) => {
    new MutationObserver((_, observer) => {
      if (list.dataset.fresh === undefined) return;
      observer.disconnect();
      resolve();
    }).observe(list, { attributes: true });
  });
  const started = performance.now();
  document.getElementById('case_list_open').click();
  await drawn;
  void list.offsetHeight;
  const shown = performance.now() - started;
  await fresh;
  void list.offsetHeight;
  return [shown, performance.now() - started];
});

const timeSearch = (page, texts) => page.evaluate((words) => {
  const box = document.getElementById('case_search');
  const list = document.getElementById('case_list');
  const out = [];
  for (const word of words) {
    box.value = '';
    for (const letter of word) {
      const started = performance.now();
      box.value += letter;
      box.dispatchEvent(new Event('input', { bubbles: true }));
      void list.offsetHeight;
      out.push(performance.now() - started);
    }
  }
  return { times: out, shown: Number(list.dataset.shown) };
}, texts);

// The open's own work: the record from the database and under the record key.
const timeOpenWork = (page, ids) => page.evaluate(async (list) => {
  const { openCaseDb } = await import('/reuse/case-db.js');
  const db = await openCaseDb();
  const out = [];
  for (const id of list) {
    const started = performance.now();
    const record = await db.record(id);
    localStorage.setItem('bench_open_probe', JSON.stringify(record));
    out.push(performance.now() - started);
  }
  localStorage.removeItem('bench_open_probe');
  db.close();
  return out;
}, ids);

async function measure(harness, count) {
  const { page, context } = await harness.newPage();
  await page.setViewportSize({ width: 1400, height: 1000 });
  await ready(page, harness.url(MEMO));
  const generated = Date.now();
  await generate(page, count);
  const generateMs = Date.now() - generated;
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');

  const list = [];
  for (let i = 0; i < 7; i += 1) list.push(await timeList(page));
  const listFresh = list.map(([, fresh]) => fresh);
  const listShown = list.map(([shown]) => shown);
  const search = await timeSearch(page, ['सीता श्रेष्ठ', '१२३४', '2081.5']);
  const openWork = await timeOpenWork(page, Array.from({ length: 9 }, (_, i) => `bench-${Math.floor((i * count) / 9)}`));
  // The whole open, to the page ready on the opened case.
  const opens = [];
  for (const index of [1, 2, 3]) {
    await timeList(page);
    const row = page.locator('#case_list .case-row').nth(index);
    const started = Date.now();
    await Promise.all([page.waitForEvent('load'), row.locator('.case-open').click()]);
    await page.waitForSelector('html[data-ready="true"]');
    opens.push(Date.now() - started);
  }

  await page.click('#case_backup_open');
  const block = page.locator('#case_backup .zb[data-ready="true"]');
  await block.waitFor();
  const backupStarted = Date.now();
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 600000 }),
    page.locator('#case_backup').getByRole('button', { name: 'ब्याकअप', exact: true }).click(),
  ]);
  const backupMs = Date.now() - backupStarted;
  const file = path.join(mkdtempSync(path.join(tmpdir(), 'zelvor-bench-')), 'backup.json');
  await download.saveAs(file);
  const fileMb = statSync(file).size / 1e6;
  const inFile = JSON.parse(readFileSync(file, 'utf8')).caseCount;
  await context.close();

  // Restore into an empty profile.
  const other = await harness.newPage();
  await ready(other.page, harness.url(MEMO));
  await other.page.click('#case_backup_open');
  await other.page.locator('#case_backup .zb[data-ready="true"]').waitFor();
  const [chooser] = await Promise.all([
    other.page.waitForEvent('filechooser'),
    other.page.locator('#case_backup').getByRole('button', { name: 'रिस्टोर', exact: true }).click(),
  ]);
  await chooser.setFiles(file);
  const merge = other.page.locator('.zb-review:not([hidden])').getByRole('button', { name: 'नभएका मात्र थप्नुहोस्' });
  await merge.waitFor();
  const restoreStarted = Date.now();
  await merge.click();
  await other.page.locator('.zb-message[data-kind="done"]').waitFor({ timeout: 600000 });
  const restoreMs = Date.now() - restoreStarted;
  const said = await other.page.locator('.zb-message').textContent();
  await other.context.close();
  rmSync(path.dirname(file), { recursive: true, force: true });

  return {
    count, generateMs, list: median(listShown), listFresh: median(listFresh), search: median(search.times), searchMax: Math.max(...search.times),
    openWork: median(openWork), open: median(opens), backupMs, fileMb, inFile, restoreMs, said,
  };
}

const harness = await startHarness();
try {
  const rows = [];
  for (const count of COUNTS) {
    const row = await measure(harness, count);
    rows.push(row);
    console.error(`${count}: ${JSON.stringify(row)}`);
  }
  const fmt = (v) => String(Math.round(v)).padStart(9);
  console.log(`cases (all pages)          ${rows.map((r) => fmt(r.count)).join('')}`);
  console.log(`open list, ms   (≤ 100)    ${rows.map((r) => fmt(r.list)).join('')}`);
  console.log(`  re-read from db, ms      ${rows.map((r) => fmt(r.listFresh)).join('')}`);
  console.log(`search/key, ms  (≤ 50)     ${rows.map((r) => fmt(r.search)).join('')}`);
  console.log(`  slowest key, ms          ${rows.map((r) => fmt(r.searchMax)).join('')}`);
  console.log(`open a case, ms (≤ 50)     ${rows.map((r) => fmt(r.openWork)).join('')}`);
  console.log(`  to page ready, ms        ${rows.map((r) => fmt(r.open)).join('')}`);
  console.log(`backup all, ms  (≤ 5000)   ${rows.map((r) => fmt(r.backupMs)).join('')}`);
  console.log(`  file, MB                 ${rows.map((r) => fmt(r.fileMb)).join('')}`);
  console.log(`restore, ms     (≤ 10000)  ${rows.map((r) => fmt(r.restoreMs)).join('')}`);
  for (const r of rows) if (r.inFile !== r.count) console.log(`!! ${r.count}: the backup held ${r.inFile} cases`);
} finally {
  await harness.close();
}
