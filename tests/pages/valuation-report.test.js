// The valuation report: tables per local level from the bundle's dataset,
// the district, local-level and former-VDC choices, the print layout, and the
// workbook read back in node.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import XLSX from 'xlsx';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const REPORT = '/registration/valuation_report/';
const DATASET = '**/registration/land_valuation_final.json';
const DISTRICT = '1785161009215';
const TRIPURA = '1785319433542';
const JUGAL = '1785304673174';
const MARKUP = '<img src=x onerror=alert(1)>';

async function open(harness, { dataset } = {}) {
  const session = await harness.newPage();
  if (dataset !== undefined) {
    await session.context.route(DATASET, (route) => (dataset === null
      ? route.fulfill({ status: 404, body: 'not found' })
      : route.fulfill({ status: 200, contentType: 'application/json', body: dataset })));
  }
  const dialogs = answerDialogs(session.page).seen;
  await session.page.goto(harness.url(REPORT));
  await session.page.waitForSelector('html[data-ready="true"]');
  return { ...session, dialogs };
}

const optionsOf = (page, id) => page.$$eval(`#${id} option`, (os) => os.map((o) => [o.value, o.textContent]));
const sections = (page) => page.$$eval('#reportArea .report-section', (list) => list.map((s) => ({
  heading: s.querySelector('h2').textContent,
  rows: [...s.querySelectorAll('tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
})));

async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#excelBtn')]);
  return { name: file.suggestedFilename(), book: XLSX.read(await readFile(await file.path())) };
}
const sheetRows = (book, name) => XLSX.utils.sheet_to_json(book.Sheets[name], { header: 1, defval: '' });

describe('valuation report page', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('starts from the bundle alone and asks for a district before building or exporting', async () => {
    const { page, context, dialogs, outside, consoleErrors } = await open(harness);
    assert.equal(await page.title(), 'न्युनत्तम मुल्याङ्कन रिपोर्ट - २०८३/८४');
    assert.equal(await page.textContent('#controls h1'), 'न्युनत्तम मुल्याङ्कन (२०८३/८४)');
    assert.equal((await page.textContent('#reportArea')).trim(), "जिल्ला छानेर 'न्युनत्तम मुल्याङ्कन लोड गर्नुहोस्' मा क्लिक गर्नुहोस्।");
    assert.deepEqual(await optionsOf(page, 'distSelect'), [['', '-- जिल्ला छान्नुहोस् --'], [DISTRICT, 'सिन्धुपाल्चोक']]);
    assert.deepEqual(await optionsOf(page, 'localSelect'), [['all', 'सबै स्थानीय तहहरू']]);
    assert.deepEqual(await optionsOf(page, 'vdcSelect'), [['all', 'सबै साविक गा.वि.स.हरू']]);
    await page.click('#loadBtn');
    await page.click('#excelBtn');
    assert.deepEqual(dialogs, ['जिल्ला छान्नुहोस्।', 'पहिले रिपोर्ट लोड गर्नुहोस्।']);
    // The spreadsheet library is fetched by the first export, not with the page.
    assert.deepEqual(await page.evaluate(() => [typeof window.XLSX,
      performance.getEntriesByType('resource').filter((entry) => entry.name.includes('xlsx')).length]), ['undefined', 0]);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('tables every local level with rates, dearest first, and exports one sheet per table', async () => {
    const { page, context, outside } = await open(harness);
    await page.selectOption('#distSelect', DISTRICT);
    assert.equal((await optionsOf(page, 'localSelect')).length, 13);
    await page.click('#loadBtn');
    const shown = await sections(page);
    assert.equal(shown.length, 5);
    assert.equal(shown[0].heading, 'सिन्धुपाल्चोक जिल्लाको न्युनत्तम मुल्याङ्कन आ.व. ०८३/८४');
    assert.deepEqual(shown[0].rows.slice(0, 3), [
      ['स्थानीय तह: चौतारा साँगाचोकगढी नगरपालिका'],
      ['क्र.सं.', 'सडकको नाम (वर्गीकरण)', 'साविक गा.वि.स. वडा नं.', 'न्युनत्तम मुल्याङ्कन'],
      ['१', 'वनदेउ चौतारा सडक', 'चौतारा ५, ८', 'रू. ६४,००,०००'],
    ]);
    assert.deepEqual(shown[0].rows[5], ['४', 'नभएको (आवासीय क्षेत्र)', 'स्याउले १-९, बतासे १-९', 'रू. ३,००,०००']);
    assert.deepEqual(shown.map((s) => s.rows.length - 2), [5, 1, 1, 2, 1]);

    const look = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const price = style('.report-table tbody td:last-child');
      const header = style('.report-table thead tr:nth-child(2) th');
      const title = style('.report-table thead th');
      return {
        price: [price.textAlign, price.fontWeight, price.borderTopColor, price.fontSize],
        header: [header.backgroundColor, header.textAlign, header.fontSize],
        title: [title.backgroundColor, title.textAlign, title.whiteSpace],
        area: document.getElementById('reportArea').getBoundingClientRect().width,
      };
    });
    assert.deepEqual(look.price, ['right', '700', 'rgb(0, 0, 0)', '14.6667px']);
    assert.deepEqual(look.header, ['rgb(243, 244, 246)', 'center', '13.3333px']);
    assert.deepEqual(look.title, ['rgb(248, 250, 252)', 'left', 'nowrap']);
    assert.ok(Math.abs(look.area - (210 * 96) / 25.4) < 1, `A4 wide on screen: ${look.area}`);

    const { name, book } = await download(page);
    assert.equal(name, 'सिन्धुपाल्चोक_Minimum_Valuation_2083_84.xlsx');
    assert.deepEqual(book.SheetNames, [
      'स्थानीय तह चौतारा साँगाचोकगढी ', 'स्थानीय तह बाह्रविसे नगरपालिका', 'स्थानीय तह इन्द्रावती गाउँपालि',
      'स्थानीय तह मेलम्ची नगरपालिका', 'स्थानीय तह त्रिपुरासुन्दरी गाउ',
    ]);
    for (const [i, sheet] of book.SheetNames.entries()) {
      assert.deepEqual(sheetRows(book, sheet), shown[i].rows.map((r) => (r.length === 1 ? [r[0], '', '', ''] : r)), sheet);
    }
    assert.deepEqual(outside, []);
    await context.close();
  });

  test('narrows to one local level and former VDC; a local level without rates gives nothing to export', async () => {
    const { page, context, dialogs } = await open(harness);
    await page.selectOption('#distSelect', DISTRICT);
    await page.selectOption('#localSelect', TRIPURA);
    assert.deepEqual((await optionsOf(page, 'vdcSelect')).map(([v]) => v),
      ['all', 'घोर्थली', 'चोकटी', 'टेकानपुर', 'तौथली', 'धुस्कुन', 'पिस्कर']);
    await page.selectOption('#vdcSelect', 'घोर्थली');
    await page.click('#loadBtn');
    const [only] = await sections(page);
    assert.deepEqual(only.rows[0], ['स्थानीय तह: त्रिपुरासुन्दरी गाउँपालिका (साविक: घोर्थली)']);
    assert.deepEqual(only.rows.slice(2), [['१', 'नभएको', 'घोर्थली ५-९', 'रू. ४०,०००']]);
    const { book } = await download(page);
    assert.deepEqual(book.SheetNames, ['स्थानीय तह त्रिपुरासुन्दरी गाउ']);

    // A new district choice resets the local levels and former VDCs.
    await page.selectOption('#distSelect', '');
    assert.deepEqual(await optionsOf(page, 'localSelect'), [['all', 'सबै स्थानीय तहहरू']]);
    assert.deepEqual(await optionsOf(page, 'vdcSelect'), [['all', 'सबै साविक गा.वि.स.हरू']]);

    await page.selectOption('#distSelect', DISTRICT);
    await page.selectOption('#localSelect', JUGAL);
    await page.click('#loadBtn');
    assert.equal(await page.locator('#reportArea table').count(), 0);
    await page.click('#excelBtn');
    assert.deepEqual(dialogs, ['पहिले रिपोर्ट लोड गर्नुहोस्।']);
    await context.close();
  });

  test('prints each local level from a new page, without the controls', async () => {
    const { page, context } = await open(harness);
    await page.selectOption('#distSelect', DISTRICT);
    await page.click('#loadBtn');
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('#controls'), false);
    const print = await page.evaluate(() => {
      const all = [...document.querySelectorAll('.report-section')].map((s) => getComputedStyle(s).breakBefore);
      const area = getComputedStyle(document.getElementById('reportArea'));
      return {
        breaks: all,
        thead: getComputedStyle(document.querySelector('.report-table thead')).display,
        row: getComputedStyle(document.querySelector('.report-table tbody tr')).breakInside,
        shadow: area.boxShadow,
      };
    });
    assert.deepEqual(print.breaks, ['auto', 'page', 'page', 'page', 'page']);
    assert.equal(print.thead, 'table-header-group');
    assert.equal(print.row, 'avoid');
    assert.equal(print.shadow, 'none');
    const pdf = (await page.pdf({ format: 'A4' })).toString('latin1');
    assert.equal(pdf.match(/\/Type\s*\/Page(?!s)/g).length, 5, 'one printed page per local level');
    await context.close();
  });

  test('without a readable dataset the district list stays empty and building asks for a district', async () => {
    for (const dataset of [null, '{ not json']) {
      const { page, context, dialogs, consoleErrors } = await open(harness, { dataset });
      assert.deepEqual(await optionsOf(page, 'distSelect'), [['', '-- जिल्ला छान्नुहोस् --']]);
      await page.click('#loadBtn');
      assert.deepEqual(dialogs, ['जिल्ला छान्नुहोस्।']);
      assert.ok(consoleErrors.some((e) => e.includes('land_valuation_final.json could not be loaded')), consoleErrors.join('\n'));
      await context.close();
    }
  });

  test('names from the dataset print as text', async () => {
    const dataset = JSON.stringify({
      districts: [{ id: '1', name: MARKUP, locals: [{ id: '2', name: MARKUP, mapping: [{ wardNo: '1', links: [{ vdc: MARKUP, oldW: '1' }] }] }] }],
      valuations: [{ id: '3', dId: '1', lId: '2', scope: 'specific', targets: [{ vdc: MARKUP, oldWard: '1' }], road: MARKUP, classification: MARKUP, price: '100' }],
    });
    const { page, context } = await open(harness, { dataset });
    await page.selectOption('#distSelect', '1');
    await page.selectOption('#localSelect', '2');
    await page.selectOption('#vdcSelect', MARKUP);
    await page.click('#loadBtn');
    const [only] = await sections(page);
    assert.equal(only.heading, `${MARKUP} जिल्लाको न्युनत्तम मुल्याङ्कन आ.व. ०८३/८४`);
    assert.deepEqual(only.rows[2], ['१', `${MARKUP} (${MARKUP})`, `${MARKUP} १`, 'रू. १००']);
    assert.equal(await page.locator('img').count(), 0);
    await context.close();
  });
});
