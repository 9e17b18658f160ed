// The old-to-new local level lookup: the four layouts of the bundle's ward
// concordance, the data editor's working copy when the bundle's file is
// missing, printing, and the workbook read back in node.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import XLSX from 'xlsx';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const LOOKUP = '/registration/local_level_old_new/';
const DATASET = '**/registration/land_valuation_final.json';
const DISTRICT = '1785161009215';
const MELAMCHI = '1785300621491';
const MARKUP = '<img src=x onerror=alert(1)>';

// `dataset` null answers the bundle's file with 404; `workingCopy` is put
// under land_db_v6 before the page starts.
async function open(harness, { dataset, workingCopy } = {}) {
  const session = await harness.newPage();
  if (dataset !== undefined) {
    await session.context.route(DATASET, (route) => (dataset === null
      ? route.fulfill({ status: 404, body: 'not found' })
      : route.fulfill({ status: 200, contentType: 'application/json', body: dataset })));
  }
  if (workingCopy !== undefined) {
    await session.context.addInitScript((text) => localStorage.setItem('land_db_v6', text), workingCopy);
  }
  const dialogs = answerDialogs(session.page).seen;
  await session.page.goto(harness.url(LOOKUP));
  await session.page.waitForSelector('html[data-ready="true"]');
  return { ...session, dialogs };
}

const optionsOf = (page, id) => page.$$eval(`#${id} option`, (os) => os.map((o) => [o.value, o.textContent]));
const tables = (page) => page.$$eval('#reportArea table', (list) => list.map((t) => [...t.rows].map((tr) => [...tr.cells].map((c) => c.textContent))));
const localHeadings = (page) => page.locator('#reportArea h3').allTextContents();

async function layout(page, value) {
  await page.click('#loadBtn');
  assert.equal(await page.isVisible('#patternModal'), true);
  await page.check(`input[name="pattern"][value="${value}"]`);
  await page.click('#showPatternBtn');
  assert.equal(await page.isVisible('#patternModal'), false);
}

async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#excelBtn')]);
  const book = XLSX.read(await readFile(await file.path()));
  return { name: file.suggestedFilename(), sheets: book.SheetNames, rows: XLSX.utils.sheet_to_json(book.Sheets[book.SheetNames[0]], { header: 1, defval: '' }) };
}

const workingCopy = JSON.stringify({
  districts: [{ id: '7', name: MARKUP, locals: [{ id: '8', name: 'काम नगरपालिका', mapping: [
    { wardNo: '2', links: [] },
    { wardNo: '1', links: [{ id: '9', vdc: MARKUP, oldW: '१-४,८' }] },
  ] }] }],
  valuations: [],
});

describe('old-to-new local level lookup page', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('starts from the bundle alone and asks for a district before building or exporting', async () => {
    const { page, context, dialogs, outside, consoleErrors } = await open(harness);
    assert.equal(await page.title(), 'स्थानीय तह - साविक गा.वि.स.');
    assert.equal(await page.textContent('#controls h1'), 'हालको स्थानीय तह वडा - साविक गा.वि.स. वडा');
    assert.equal((await page.textContent('#reportArea')).trim(), 'जिल्ला छान्नुहोस् र रिपोर्ट लोड गर्नुहोस्।');
    assert.deepEqual(await optionsOf(page, 'distSelect'), [['', '-- छान्नुहोस् --'], [DISTRICT, 'सिन्धुपाल्चोक']]);
    assert.equal(await page.isVisible('#patternModal'), false);
    await page.click('#loadBtn');
    await page.click('#excelBtn');
    assert.deepEqual(dialogs, ['कृपया जिल्ला छान्नुहोस्', 'पहिले रिपोर्ट लोड गर्नुहोस्']);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('one local level builds the compact table at once, narrowed to a ward', async () => {
    const { page, context } = await open(harness);
    await page.selectOption('#distSelect', DISTRICT);
    await page.selectOption('#localSelect', MELAMCHI);
    const wards = await optionsOf(page, 'wardSelect');
    assert.deepEqual(wards.slice(0, 3), [['', 'सबै (All)'], ['1', '१'], ['2', '२']]);
    assert.deepEqual(wards.at(-1), ['13', '१३']);
    await page.click('#loadBtn');
    assert.equal(await page.isVisible('#patternModal'), false);
    assert.equal(await page.textContent('#reportArea h2'), 'सिन्धुपाल्चोक जिल्लाको स्थानीय तह र साविक विवरण');
    assert.deepEqual(await localHeadings(page), ['स्थानीय तहको नाम: मेलम्ची नगरपालिका']);
    const [all] = await tables(page);
    assert.equal(all.length, 14);
    assert.deepEqual(all[10], ['१०', '१०', 'शिखरपुर (१-९), ज्यामिरे (२)']);

    await page.selectOption('#wardSelect', '11');
    await page.click('#loadBtn');
    assert.deepEqual(await tables(page), [[
      ['क्र.सं.', 'हालको वडा', 'साविक गा.वि.स. / वडा नं.'], ['१', '११', 'मेलम्ची (१-९), सिन्धुकोट (८)'],
    ]]);
    await context.close();
  });

  test('all local levels in each layout, and the first table as the workbook', async () => {
    const { page, context } = await open(harness);
    await page.selectOption('#distSelect', DISTRICT);

    await page.click('#loadBtn');
    const labels = await page.$$eval('#patternModal label', (ls) => ls.map((l) => [l.querySelector('input').value, l.querySelector('input').checked, l.innerText.split('\n')]));
    assert.deepEqual(labels, [
      ['compact', true, ['१. Compact (Grouped)', 'स्थानीय तह अनुसार छुट्टाछुट्टै तालिका']],
      ['flat', false, ['२. प्रत्येक रो मा स्थानीय तह', 'Excel को लागि उपयुक्त फ्ल्याट डाटा']],
      ['savik_vdc', false, ['३. साविक गा.वि.स. अनुसार', 'गा.वि.स. लाई छुट्टै कोलममा राखेर']],
      ['savik_ward', false, ['४. साविक वडा नं. अनुसार', 'रेन्ज (१-९) लाई १, २, ३... गरी छुट्टाछुट्टै रो मा']],
    ]);
    await page.click('#cancelPatternBtn');
    assert.equal(await page.isVisible('#patternModal'), false);
    assert.equal(await page.locator('#reportArea table').count(), 0, 'cancelling builds nothing');

    await layout(page, 'compact');
    assert.equal((await tables(page)).length, 12);
    const compact = await download(page);
    assert.equal(compact.name, 'Land_Valuation_Report.xlsx');
    assert.deepEqual(compact.sheets, ['LandMapping']);
    assert.equal(compact.rows.length, 15, 'only the first local level: header and 14 wards');
    assert.deepEqual(compact.rows[1], ['१', '१', 'स्याउले (१-९)']);

    await layout(page, 'flat');
    const [flat] = await tables(page);
    assert.equal(flat.length, 104);
    assert.deepEqual(flat[0], ['क्र.सं.', 'स्थानीय तह', 'हालको वडा', 'साविक गा.वि.स. / वडा नं.']);
    assert.deepEqual(flat[103], ['१०३', 'सुनकोशी गाउँपालिका', '७', 'पाङ्ग्रेटार (१-९)']);
    assert.deepEqual((await download(page)).rows, flat);

    await layout(page, 'savik_vdc');
    const [byVdc] = await tables(page);
    assert.equal(byVdc.length, 1 + 106, 'one row per link: 103 wards, three of them with two links');
    assert.deepEqual(byVdc[0], ['क्र.सं.', 'स्थानीय तह', 'हालको वडा', 'साविक गा.वि.स.', 'साविक वडा नं.']);

    await layout(page, 'savik_ward');
    const [byWard] = await tables(page);
    assert.deepEqual(byWard[0], ['क्र.सं.', 'स्थानीय तह', 'हालको वडा', 'साविक गा.वि.स.', 'साविक वडा (छुट्टाछुट्टै)']);
    assert.deepEqual(byWard.slice(1, 4).map((r) => r.slice(3)), [['स्याउले', '१'], ['स्याउले', '२'], ['स्याउले', '३']]);
    const look = await page.$eval('#reportArea tbody td:last-child', (td) => [getComputedStyle(td).fontWeight, getComputedStyle(td).color]);
    assert.deepEqual(look, ['700', 'rgb(29, 78, 216)']);
    const sheet = await download(page);
    assert.equal(sheet.rows.length, byWard.length);
    assert.deepEqual(sheet.rows.at(-1), byWard.at(-1));
    await context.close();
  });

  test('prints the tables full width without the controls or the dialog', async () => {
    const { page, context } = await open(harness);
    await page.selectOption('#distSelect', DISTRICT);
    await layout(page, 'flat');
    await page.click('#loadBtn');
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('#controls'), false);
    assert.equal(await page.isVisible('#patternModal'), false);
    const print = await page.$eval('#reportArea table td', (td) => [getComputedStyle(td).fontSize, getComputedStyle(td).borderTopColor]);
    assert.deepEqual(print, ['13.3333px', 'rgb(0, 0, 0)']);
    await page.emulateMedia({ media: 'screen' });
    assert.equal(await page.$eval('#reportArea table td', (td) => getComputedStyle(td).borderTopColor), 'rgb(203, 213, 225)');
    await context.close();
  });

  test("without the bundle's file it reads the working copy, printing its names as text", async () => {
    const { page, context, consoleErrors } = await open(harness, { dataset: null, workingCopy });
    assert.deepEqual(await optionsOf(page, 'distSelect'), [['', '-- छान्नुहोस् --'], ['7', MARKUP]]);
    await page.selectOption('#distSelect', '7');
    await layout(page, 'savik_ward');
    assert.equal(await page.textContent('#reportArea h2'), `${MARKUP} जिल्लाको स्थानीय तह र साविक विवरण`);
    assert.deepEqual((await tables(page))[0].slice(1).map((r) => r.slice(2)),
      ['१', '२', '३', '४', '८'].map((w) => ['१', MARKUP, w]), 'a ward without links gives no row');
    await layout(page, 'compact');
    assert.deepEqual((await tables(page))[0].slice(1), [['१', '१', `${MARKUP} (१-४,८)`], ['२', '२', 'उपलब्ध छैन']]);
    assert.equal(await page.locator('img').count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem('land_db_v6')), workingCopy, 'read, never rewritten');
    assert.ok(!consoleErrors.some((e) => e.includes('TypeError')), consoleErrors.join('\n'));
    await context.close();
  });

  test('a corrupt or absent working copy leaves the district list empty and the copy untouched', async () => {
    for (const [dataset, copy] of [[null, '{ broken'], [null, '{"districts":"x"}'], ['not json', undefined]]) {
      const { page, context, dialogs, consoleErrors } = await open(harness, { dataset, workingCopy: copy });
      assert.deepEqual(await optionsOf(page, 'distSelect'), [['', '-- छान्नुहोस् --']], String(copy));
      await page.click('#loadBtn');
      assert.deepEqual(dialogs, ['कृपया जिल्ला छान्नुहोस्']);
      assert.equal(await page.evaluate(() => localStorage.getItem('land_db_v6')), copy ?? null);
      assert.ok(!consoleErrors.some((e) => /TypeError|SyntaxError/.test(e)), consoleErrors.join('\n'));
      await context.close();
    }
  });
});
