import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';

const bundleText = await readFile(new URL('../../ui/kutabali calculator/kutabali_data.json', import.meta.url), 'utf8');
const malpotText = await readFile(new URL('../../ui/malpot calculator/config.json', import.meta.url), 'utf8');
const bundle = JSON.parse(bundleText);
const [HILLS, KOSHI] = bundle.regions;
const CALCULATOR = '/kutabali calculator/';
const EDITOR = '/kutabali calculator/data-entry.html';
const KEY = 'kutabali_admin_config';
const RANGE_MESSAGE = 'आना १६ भन्दा कम, पैसा र दाम ४ भन्दा कम हुनुपर्छ';
const LOAD_ERROR = 'डाटा लोड हुन सकेन (kutabali_data.json फाइल पाथ चेक गर्नुहोस्)';
const AREA = ['ropani', 'aana', 'paisa', 'daam'];

const figures = (page) => page.evaluate(() => ['bakyaota', 'chalu', 'jarivana', 'jamma'].map((id) => document.getElementById(id).textContent));
const areaValues = (page) => page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), AREA);
// The editor draws its tables again in a task queued by the change; a timer
// queued after the Tab runs after it.
const redrawn = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
const optionTexts = (page, id) => page.$$eval(`#${id} option`, (options) => options.map((o) => o.textContent));

async function openCalculator(page, url) {
  await page.goto(url(CALCULATOR));
  await page.waitForSelector('html[data-ready="true"]');
  assert.equal(await page.isVisible('#selectors'), true);
}

async function fillArea(page, [ropani, aana, paisa, daam]) {
  for (const [id, value] of [['ropani', ropani], ['aana', aana], ['paisa', paisa], ['daam', daam]]) await page.fill(`#${id}`, String(value));
}

// Serves `text` in place of the bundle's kutabali_data.json.
const serveData = (context, text, status = 200, contentType = 'application/json') =>
  context.route('**/kutabali_data.json', (route) => route.fulfill({ status, contentType, body: text }));

describe('kutabali calculator', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('starts from the bundle data and reckons the crop-share examples through the form', async () => {
    const { page, context, outside, consoleErrors, url } = await harness.newPage();
    await openCalculator(page, url);
    assert.equal(await page.title(), 'कुतबाली असुली क्याल्कुलेटर - गुठी');
    assert.equal(await page.textContent('#sub-header-text'), 'आ.व. 83/84 को दररेट अनुसार');
    assert.deepEqual(await optionTexts(page, 'regionSelect'), [HILLS, KOSHI]);
    assert.deepEqual(await optionTexts(page, 'bodySelect'), ['नगरपालिका / गाउँपालिका']);
    const years = await optionTexts(page, 'financialYear');
    assert.deepEqual([years.length, years[0], years.at(-1), await page.inputValue('#financialYear')], [69, '82/83', '14/15', '82/83']);
    assert.deepEqual(await optionTexts(page, 'land_type'), ['खेत अब्बल', 'खेत दोयम', 'पाखो सबै', 'खेत सीम/चाहार']);
    assert.deepEqual(await figures(page), ['०', '०', '०', 'रु. ०']);

    const cases = [
      // region, body option, land class, area, last paid → बक्यौता, चालु, जरिवाना, total
      [HILLS, 'नगरपालिका', 'खेत अब्बल', [1, 0, 0, 0], '80/81', ['५४०', '२७०', '५४', 'रु. ८६४']],
      [HILLS, 'नगरपालिका', 'खेत दोयम', [2, 4, 0, 0], '70/71', ['४,९६२', '४५६', '४९७', 'रु. ५,९१५']],
      [HILLS, 'नगरपालिका', 'खेत अब्बल', [3, 0, 0, 0], '82/83', ['०', '८१०', '०', 'रु. ८१०']],
      [KOSHI, 'उपमहानगर', 'खेत अब्बल', [1, 0, 0, 0], '81/82', ['३,१०५', '३,१०५', '३११', 'रु. ६,५२१']],
    ];
    for (const [region, body, landType, area, lastPaid, expected] of cases) {
      await page.selectOption('#regionSelect', region);
      await page.selectOption('#bodySelect', body);
      await page.selectOption('#land_type', landType);
      await page.selectOption('#financialYear', lastPaid);
      await fillArea(page, area);
      assert.deepEqual(await figures(page), expected, `${landType} ${area.join('-')} ${lastPaid}`);
    }
    assert.deepEqual(await optionTexts(page, 'bodySelect'), ['नगरपालिका / गाउँपालिका', 'उपमहानगर']);

    await page.click('#clearButton');
    assert.deepEqual(await areaValues(page), ['', '', '', '']);
    assert.deepEqual(await figures(page), ['०', '०', '०', 'रु. ०']);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('out-of-range आना, पैसा and दाम are marked and the range message replaces the total', async () => {
    const { page, context, consoleErrors, url } = await harness.newPage();
    await openCalculator(page, url);
    await page.selectOption('#financialYear', '80/81');
    await fillArea(page, [1, 16, 4, 3.5]);
    const marks = () => page.evaluate((ids) => ids.map((id) => {
      const style = getComputedStyle(document.getElementById(id));
      return [style.borderTopColor, style.borderTopWidth, style.backgroundColor].join(' ');
    }), AREA);
    const red = 'rgb(239, 68, 68) 2px rgb(254, 226, 226)';
    const [ropani, aana, paisa, daam] = await marks();
    assert.deepEqual([aana, paisa], [red, red]);
    assert.notEqual(ropani, red);
    assert.notEqual(daam, red);
    assert.deepEqual(await figures(page), ['०', '०', '०', RANGE_MESSAGE]);
    assert.equal(await page.$eval('#jamma', (e) => getComputedStyle(e).fontSize), '24px');

    await fillArea(page, [1, 0, '', '']);
    assert.ok((await marks()).every((m) => m !== red));
    assert.deepEqual(await figures(page), ['५४०', '२७०', '५४', 'रु. ८६४']);
    assert.notEqual(await page.$eval('#jamma', (e) => getComputedStyle(e).fontSize), '24px');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('the chosen region and local body come back after a reload; stale choices fall back', async () => {
    const { page, context, consoleErrors, url } = await harness.newPage();
    await openCalculator(page, url);
    await page.selectOption('#regionSelect', KOSHI);
    await page.selectOption('#bodySelect', 'उपमहानगर');
    const stored = () => page.evaluate(() => [localStorage.getItem('last_region'), localStorage.getItem('last_body')]);
    assert.deepEqual(await stored(), [KOSHI, 'उपमहानगर']);

    await page.reload();
    await page.waitForSelector('#selectors:not([hidden])');
    assert.deepEqual([await page.inputValue('#regionSelect'), await page.inputValue('#bodySelect')], [KOSHI, 'उपमहानगर']);
    await fillArea(page, [1, 0, 0, 0]);
    await page.selectOption('#financialYear', '81/82');
    assert.equal((await figures(page))[3], 'रु. ६,५२१');

    await page.evaluate(() => { localStorage.setItem('last_region', 'हराएको क्षेत्र'); localStorage.setItem('last_body', '<b>x</b>'); });
    await page.reload();
    await page.waitForSelector('#selectors:not([hidden])');
    assert.deepEqual([await page.inputValue('#regionSelect'), await page.inputValue('#bodySelect')], [HILLS, 'नगरपालिका']);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('the adder in its frame fills the area fields and the result follows', async () => {
    const { page, context, outside, consoleErrors, url } = await harness.newPage();
    await openCalculator(page, url);
    await page.selectOption('#land_type', 'खेत दोयम');
    await page.selectOption('#financialYear', '70/71');
    const adder = page.frameLocator('#adder-frame');
    await adder.locator('#in-ropani').fill('2');
    await adder.locator('#in-aana').fill('4');
    await adder.locator('#btn-add').click();
    await page.waitForFunction(() => document.getElementById('ropani').value === '2');
    assert.deepEqual(await areaValues(page), ['2', '4', '0', '0']);
    assert.deepEqual(await figures(page), ['४,९६२', '४५६', '४९७', 'रु. ५,९१५']);

    // Only the adder's own messages fill the fields.
    await page.evaluate(() => {
      window.postMessage({ source: 'other', ropani: 9, aana: 9, paisa: 9, daam: 9 }, '*');
      window.postMessage({ source: 'ropani-adder', ropani: 'x', aana: 1, paisa: 1, daam: 1 }, '*');
    });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 50)));
    assert.deepEqual(await areaValues(page), ['2', '4', '0', '0']);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a missing or broken data file leaves the page inert with the load message', async () => {
    const cases = [
      ['not found', 'not found', 404, 'text/plain'],
      ['not JSON', '{ "activeFY": ', 200, 'application/json'],
      ['the home page instead', '<!DOCTYPE html><title>Zelvor</title>', 200, 'text/html'],
      ['JSON of another shape', malpotText, 200, 'application/json'],
    ];
    for (const [name, body, status, type] of cases) {
      const { page, context, consoleErrors, url } = await harness.newPage();
      await serveData(context, body, status, type);
      await page.goto(url(CALCULATOR));
      await page.waitForFunction((text) => document.getElementById('sub-header-text').textContent === text, LOAD_ERROR);
      assert.equal(await page.isHidden('#regionSelect'), true, name);
      assert.equal(await page.isHidden('#bodySelect'), true, name);
      await fillArea(page, [5, 0, 0, 0]);
      await page.click('#calculateButton');
      await page.evaluate(() => window.postMessage({ source: 'ropani-adder', ropani: 1, aana: 0, paisa: 0, daam: 0 }, '*'));
      assert.deepEqual(await figures(page), ['०', '०', '०', 'रु. ०'], name);
      assert.deepEqual(consoleErrors.filter((e) => !e.startsWith('Failed to load resource')), [], name);
      await context.close();
    }
  });
});

describe('kutabali rate editor', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  const stored = (page) => page.evaluate((key) => localStorage.getItem(key), KEY);
  const importText = (page, text, name = 'kutabali_data.json') =>
    page.setInputFiles('#importJson', { name, mimeType: 'application/json', buffer: Buffer.from(text) });

  async function exportedText(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=JSON डाउनलोड')]);
    assert.equal(download.suggestedFilename(), 'kutabali_data.json');
    return readFile(await download.path(), 'utf8');
  }

  async function openEditor(page, url) {
    await page.goto(url(EDITOR));
    await page.waitForSelector('html[data-ready="true"]');
  }

  test('importing the bundle file and exporting it gives the same file', async () => {
    const { page, context, outside, consoleErrors, url } = await harness.newPage();
    await openEditor(page, url);
    assert.equal(await page.title(), 'Tamrex - Kutabali Management');
    await importText(page, bundleText);
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, KEY);
    assert.deepEqual(JSON.parse(await stored(page)), bundle);
    assert.equal(await exportedText(page), bundleText);
    assert.equal(await page.evaluate(() => localStorage.getItem('guthi_admin_config')), null);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a configuration built on the page, exported, gives the calculator the bundle\'s results', async () => {
    const { page, context, outside, consoleErrors, url } = await harness.newPage();
    const alerts = [];
    page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });
    await openEditor(page, url);
    assert.equal(await page.inputValue('#activeFY'), '83/84');
    await page.fill('#fyStart', '80');
    await page.fill('#fyEnd', '83');
    await page.click('text=Generate Years');
    for (let i = 0; i < 4; i += 1) await page.click('#ltList button');
    await page.fill('#newLT', ' खेत अब्बल ');
    await page.click('#btn-add-lt');
    assert.deepEqual(await page.$$eval('#ltList li span', (s) => s.map((x) => x.textContent)), ['खेत अब्बल']);

    const region = 'पहाड <b>१</b>';
    await page.click('[data-tab="tab-linking"]');
    for (const name of [region, 'कोशी']) {
      await page.fill('#newRegion', name);
      await page.click('text=+ क्षेत्र थप्नुहोस्');
    }
    assert.equal(await page.locator('.region-card .region-name').first().textContent(), region);
    assert.equal(await page.locator('#regionConfigList b').count(), 0);
    for (const card of await page.locator('.region-card').all()) {
      await card.getByLabel('महानगर', { exact: true }).uncheck();
      await card.getByLabel('उपमहानगर', { exact: true }).uncheck();
    }

    await page.click('text=Bulk Link (क्षेत्र-क्षेत्र)');
    await page.selectOption('#srcR', 'कोशी');
    await page.selectOption('#tarR', 'कोशी');
    await page.click('text=Save Link');
    assert.deepEqual(alerts, ['Source र Target एउटै हुन सक्दैन']);
    assert.equal(await page.isVisible('#linkModal'), true);
    await page.selectOption('#srcR', region);
    await page.click('text=Save Link');
    assert.equal(await page.isHidden('#linkModal'), true);
    assert.equal((await page.textContent('#activeLinksDisplay li')).replace(/\s+/g, ' ').trim(), `कोशी← synched from${region}×`.replace(/\s+/g, ' '));

    await page.click('[data-tab="tab-rates"]');
    await page.fill('[data-fy="80/81"][data-column="valley"]', '2700');
    await page.press('[data-fy="80/81"][data-column="valley"]', 'Tab');
    await redrawn(page);
    assert.equal(await page.inputValue('[data-fy="83/84"][data-column="outside"]'), '2700');
    // the table is drawn again, yet Tab went on to the next field
    assert.equal(await page.evaluate(() => document.activeElement.dataset.key), 'paddy|80/81|outside');
    await page.click('#btn-kutabali');
    const cell = (body, unit) => `#rateTableContainer input[data-land="खेत अब्बल"][data-body="${body}"][data-unit="${unit}"]`;
    await page.fill(cell('नगरपालिका', 'pathi'), '2');
    await page.press(cell('नगरपालिका', 'pathi'), 'Tab');
    await redrawn(page);
    assert.equal(await page.inputValue(cell('गाउँपालिका', 'pathi')), '2');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.key), 'rent|खेत अब्बल|नगरपालिका|mana');
    await page.selectOption('#entryRegionSelect', 'कोशी');
    assert.equal(await page.isDisabled(cell('गाउँपालिका', 'pathi')), true);
    assert.equal(await page.inputValue(cell('गाउँपालिका', 'pathi')), '2');

    const exported = await exportedText(page);
    assert.deepEqual(JSON.parse(exported), JSON.parse(await stored(page)));

    // The export served as the calculator's data file.
    await serveData(context, exported);
    await page.goto(url(CALCULATOR));
    await page.waitForSelector('#selectors:not([hidden])');
    assert.deepEqual(await optionTexts(page, 'regionSelect'), [region, 'कोशी']);
    assert.equal(await page.locator('#regionSelect b').count(), 0);
    for (const name of [region, 'कोशी']) {
      await page.selectOption('#regionSelect', name);
      assert.deepEqual(await optionTexts(page, 'bodySelect'), ['नगरपालिका / गाउँपालिका'], name);
      await page.selectOption('#financialYear', '80/81');
      await fillArea(page, [1, 0, 0, 0]);
      assert.deepEqual(await figures(page), ['५४०', '२७०', '५४', 'रु. ८६४'], name);
    }
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a file that is not a kutabali configuration is refused and nothing is lost', async () => {
    const { page, context, consoleErrors, url } = await harness.newPage();
    const alerts = [];
    page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });
    await openEditor(page, url);
    await page.click('[data-tab="tab-linking"]');
    await page.fill('#newRegion', 'मेरो क्षेत्र');
    await page.click('text=+ क्षेत्र थप्नुहोस्');
    const before = await stored(page);
    assert.ok(before.includes('मेरो क्षेत्र'));

    for (const [name, text] of [['broken.json', '{ "regions": ['], ['config.json', malpotText]]) {
      await importText(page, text, name);
      await page.waitForFunction((n) => document.getElementById('status').textContent.startsWith('यो फाइल'), name);
      assert.match(alerts.at(-1), /^यो फाइल कुतबाली डाटा होइन, त्यसैले लोड गरिएन: .+। काम गरिरहेको डाटा जस्ताको तस्तै छ।$/, name);
      assert.equal(await stored(page), before, name);
      assert.equal(await page.textContent('.region-card .region-name'), 'मेरो क्षेत्र');
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    }
    assert.equal(alerts.length, 2);

    await page.click('text=सबै रिसेट');
    await page.waitForLoadState('load');
    await page.waitForFunction(() => document.getElementById('activeFY').value !== '');
    assert.equal(alerts.at(-1), 'सबै डाटा मेटिनेछ, के तपाइँ निश्चित हुनुहुन्छ?');
    assert.equal(await stored(page), null);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('an unreadable working copy is kept aside and the editor starts from the defaults', async () => {
    const { page, context, consoleErrors, url } = await harness.newPage();
    await openEditor(page, url);
    await page.evaluate((key) => localStorage.setItem(key, '{"regions": [oops'), KEY);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.evaluate((key) => localStorage.getItem(`${key}.corrupt`), KEY), '{"regions": [oops');
    assert.equal(await stored(page), null);
    assert.equal(await page.inputValue('#activeFY'), '83/84');
    assert.deepEqual(await page.$$eval('#ltList li span', (s) => s.map((x) => x.textContent)), ['अब्बल', 'दोयम', 'सीम', 'चाहार']);
    await page.click('[data-tab="tab-linking"]');
    assert.equal(await page.locator('.region-card').count(), 0);
    assert.match(await page.textContent('#status'), /kutabali_admin_config\.corrupt/);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });
});
