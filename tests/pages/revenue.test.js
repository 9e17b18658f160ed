// The registration revenue calculators through their forms: the advanced one
// on the bundle's master data, and the simple one.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const ADVANCED = '/tool/advance_rajaswo_calculator.html';
const SIMPLE = '/tool/rajaswo_calculator.html';
const P = 'बागमती प्रदेश';

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });


async function openAdvanced({ route } = {}) {
  const opened = await harness.newPage();
  if (route) await opened.context.route('**/tool/land_revenue_master_data.json', route);
  opened.dialogs = answerDialogs(opened.page).seen;
  await opened.page.goto(harness.url(ADVANCED));
  return opened;
}

async function ready(page) {
  await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
  await page.waitForFunction(() => document.querySelector('#province').options.length > 0);
}

async function chooseTitle(page, title) {
  await page.click('#karobarInput');
  await page.fill('#karobarInput', title.slice(0, 6));
  await page.getByRole('option', { name: title, exact: true }).click();
}

async function setup(page, { level = 'metro_in', title, value }) {
  await ready(page);
  await page.selectOption('#province', P);
  await page.selectOption('#localLevel', level);
  await chooseTitle(page, title);
  if (value !== undefined) await page.fill('#thaili', String(value));
}

// The visible result rows as "label value" lines, then the total.
async function results(page) {
  return page.evaluate(() => {
    const card = document.querySelector('#resultCard');
    if (card.classList.contains('hidden')) return null;
    const rows = ['rowReg', 'rowLabha', 'rowSewa', 'rowBilamba', 'rowRokka']
      .map((id) => document.getElementById(id))
      .filter((row) => !row.classList.contains('hidden'))
      .map((row) => row.innerText.replace(/\s+/g, ' ').trim());
    return [...rows, document.querySelector('#resTotal').textContent];
  });
}

const isShown = (page, selector) => page.locator(selector).isVisible();

describe('advanced revenue calculator', () => {
  test('a sale over and under a million, with the choices remembered across a reload', async () => {
    const { page, context, outside, consoleErrors } = await openAdvanced();
    await setup(page, { title: 'राजीनामा', value: 2000000 });
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर १,०६,०००', 'लाभकर २,००,०००', 'रु. ३,०६,०००']);
    assert.equal(await isShown(page, '#labhakarBox'), true);
    assert.equal(await isShown(page, '#dartaPhariSection'), false);
    assert.equal(await isShown(page, '#vilambaYearWrapper'), false);

    await page.fill('#thaili', '900000');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर ४७,७००', 'रु. ४७,७००']);

    await page.selectOption('#localLevel', 'rural');
    assert.deepEqual(await page.evaluate(() => [localStorage.getItem('last_prov'), localStorage.getItem('last_local')]), [P, 'rural']);
    await page.reload();
    await ready(page);
    assert.equal(await page.inputValue('#province'), P);
    assert.equal(await page.inputValue('#localLevel'), 'rural');

    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('महिला छुट for one of two buyers, then removed again', async () => {
    const { page, context, dialogs, consoleErrors } = await openAdvanced();
    await setup(page, { title: 'राजीनामा', value: 2000000 });
    assert.equal(await isShown(page, '#discountWrapper'), true);
    await page.check('#hasDiscount');
    assert.equal(await isShown(page, '#discountInputs'), true);
    const offered = await page.locator('#exTypeSelector option').allTextContents();
    assert.equal(offered[0], 'छुट छान्नुहोस्...');
    assert.equal(offered.includes('ज्येष्ठ नागरिक'), false); // not listed for राजीनामा

    await page.click('#addExemptionBtn');
    assert.deepEqual(dialogs, ['छुट प्रकार र संख्या मिलाउनुहोस्']);

    await page.selectOption('#exTypeSelector', { label: 'महिला छुट' });
    await page.click('#addExemptionBtn');
    assert.equal(await page.locator('#addedExemptionsList li').innerText(), 'महिला छुट (१ जना)\n✕');
    assert.equal(await page.inputValue('#totalBuyers'), '1');
    assert.equal(await page.inputValue('#exTypeSelector'), '');
    await page.fill('#totalBuyers', '2');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर (106,000 - 13,250) ९२,७५०', 'लाभकर २,००,०००', 'रु. २,९२,७५०']);

    await page.click('#addedExemptionsList button');
    assert.equal(await page.locator('#addedExemptionsList li').count(), 0);
    assert.equal(await page.inputValue('#totalBuyers'), '1');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर १,०६,०००', 'लाभकर २,००,०००', 'रु. ३,०६,०००']);

    // A 100 % exemption removes the registration row.
    await page.selectOption('#exTypeSelector', { label: 'प्राकृतिक व्यक्तिबाट सरकारी निकायमा प्राप्त' });
    await page.click('#addExemptionBtn');
    assert.deepEqual(await results(page), ['लाभकर २,००,०००', 'रु. २,००,०००']);

    // Unticking drops every discount; a title without exemptions hides the box.
    await page.uncheck('#hasDiscount');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर १,०६,०००', 'लाभकर २,००,०००', 'रु. ३,०६,०००']);
    await page.check('#hasDiscount');
    await chooseTitle(page, 'संशोधन');
    assert.equal(await isShown(page, '#discountWrapper'), false);
    assert.equal(await page.isChecked('#hasDiscount'), false);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('दर्ताफारी: the excess share pays the sale rate, and a wrong total warns', async () => {
    const { page, context, consoleErrors } = await openAdvanced();
    await setup(page, { title: 'दर्ताफारी (राजीनामाबाट प्राप्त)', value: 10000000 });
    assert.equal(await isShown(page, '#dartaPhariSection'), true);
    assert.equal(await page.locator('#personRowsContainer > div').count(), 2);
    assert.equal(await page.locator('#personRowsContainer > div').first().innerText().then((t) => t.split('\n')[0]), 'व्यक्ति १ (Person १):');
    await page.fill('#total_land_r', '4');
    await page.fill('#p1_r', '3');
    await page.fill('#p2_r', '1');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर २,०७,५००', 'लाभकर १०,००,०००', 'रु. १२,०७,५००']);
    assert.equal(await page.textContent('#diff_p1'), '(+ 256.0 बढी)');
    assert.equal(await page.textContent('#diff_p2'), '');
    assert.equal(await page.textContent('#totalAreaLabel'), 'कारोबार हुने कुल क्षेत्रफल');

    await page.fill('#total_land_r', '5');
    assert.equal(await page.textContent('#totalAreaLabel'), 'कारोबार हुने कुल क्षेत्रफल (व्यक्तिहरूको जोडसँग मिलेन !)');
    assert.equal(await page.$eval('#totalAreaBox', (el) => getComputedStyle(el).backgroundColor), 'rgb(254, 226, 226)');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर २,०७,५००', 'लाभकर १०,००,०००', 'रु. १२,०७,५००']);

    // Equal areas: no split; a new unit rebuilds the fields empty.
    await page.check('input[name="areaType"][value="equal"]');
    assert.equal(await isShown(page, '#areaDetailInputs'), false);
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर १,००,०००', 'लाभकर १०,००,०००', 'रु. ११,००,०००']);
    await page.check('input[name="areaType"][value="different"]');
    await page.selectOption('#areaSystem', 'sqm');
    assert.equal(await page.inputValue('#p1_sqm'), '');
    assert.equal(await page.locator('#p1_r').count(), 0);

    // The inherited दर्ताफारी outside three generations asks the holding period.
    await chooseTitle(page, 'दर्ताफारी (अंश वा अपुताली प्राप्त)');
    await page.selectOption('#localLevel', 'rural');
    await page.fill('#thaili', '2000000');
    await page.check('input[name="areaType"][value="equal"]');
    assert.equal(await isShown(page, '#labhakarBox'), false);
    await page.check('input[name="pustaType"][value="outside"]');
    assert.equal(await isShown(page, '#labhakarBox'), true);
    await page.selectOption('#ownershipPeriod', 'old');
    assert.deepEqual(await results(page), ['रजिष्ट्रेशन दस्तुर १०,०००', 'लाभकर १,५०,०००', 'रु. १,६०,०००']);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('fixed sums hide the value field; late fees by title, with years where asked', async () => {
    const { page, context, consoleErrors } = await openAdvanced();
    await setup(page, { title: 'राजीनामा', value: 500000 });
    await chooseTitle(page, 'संशोधन');
    assert.equal(await isShown(page, '#thailiWrapper'), false);
    assert.equal(await isShown(page, '#labhakarBox'), false);
    assert.deepEqual(await results(page), ['सेवा शुल्क १,०००', 'रु. १,०००']);

    await chooseTitle(page, 'शेषपछिको बकसपत्र बमोजिम दाखिला खारेज (तीन पुस्ता बाहिर)');
    assert.equal(await isShown(page, '#thailiWrapper'), true);
    await page.selectOption('#localLevel', 'mun_out');
    await page.fill('#thaili', '3000000');
    await page.selectOption('#ownershipPeriod', 'old');
    assert.equal(await page.textContent('#vilambaLabel'), '(जग्गधनी मृत्यु भएको ६ महिना कटेको वर्ष ?):');
    assert.equal(await isShown(page, '#vilambaYear'), true);
    assert.equal(await page.inputValue('#vilambaYear'), '1');
    await page.fill('#vilambaYear', '2');
    assert.deepEqual(await results(page), ['लाभकर २,२५,०००', 'सेवा शुल्क १,३५,०००', 'विलम्व शुल्क १,०००', 'रु. ३,६१,०००']);

    await chooseTitle(page, 'नामसारी (तीन पुस्ता बाहिर)');
    await page.selectOption('#localLevel', 'rural');
    await page.fill('#thaili', '20000000');
    assert.equal(await page.textContent('#vilambaLabel'), '(मृत्यु भएको ३५ दिन कटेपछि विलम्व शुल्क लाग्ने)');
    assert.equal(await isShown(page, '#vilambaYear'), false);
    assert.deepEqual(await results(page), ['लाभकर १५,००,०००', 'सेवा शुल्क १५,०००', 'विलम्व शुल्क १००', 'रु. १५,१५,१००']);

    await chooseTitle(page, 'पत्रबाट रोक्का (ठाडो रोक्का)');
    assert.equal(await isShown(page, '#vilambaYearWrapper'), false);
    await page.fill('#thaili', '700000');
    assert.deepEqual(await results(page), ['रोक्का दस्तुर १,०००', 'रु. १,०००']);
    await page.fill('#thaili', '1200000');
    assert.deepEqual(await results(page), ['रु. ०']);

    // Reset empties the title and the value and hides the results.
    await page.click('#resetBtn');
    assert.equal(await page.inputValue('#karobarInput'), '');
    assert.equal(await page.inputValue('#thaili'), '');
    assert.equal(await results(page), null);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('the title list filters, closes outside, and a province without rates shows nothing', async () => {
    const { page, context } = await openAdvanced();
    await ready(page);
    await page.click('#karobarInput');
    assert.equal(await page.locator('#dropdownList [role="option"]').count(), 40);
    await page.fill('#karobarInput', 'दर्ताफारी');
    assert.deepEqual(await page.locator('#dropdownList [role="option"]').allTextContents(),
      ['दर्ताफारी (राजीनामाबाट प्राप्त)', 'दर्ताफारी (अंश वा अपुताली प्राप्त)']);
    await page.click('h1');
    assert.equal(await isShown(page, '#dropdownList'), false);

    await page.selectOption('#province', 'कोशी प्रदेश');
    assert.deepEqual(await page.locator('#localLevel option').allTextContents(), ['महानगरपालिका', 'उप-महानगरपालिका', 'नगरपालिका', 'गाउँपालिका']);
    await chooseTitle(page, 'राजीनामा');
    await page.fill('#thaili', '2000000');
    assert.equal(await results(page), null);
    await context.close();
  });

  test('a stored level of another scheme falls back to the first level', async () => {
    const { page, context } = await openAdvanced();
    await ready(page);
    await page.evaluate(() => { localStorage.setItem('last_prov', 'बागमती प्रदेश'); localStorage.setItem('last_local', 'metro'); });
    await page.reload();
    await ready(page);
    assert.equal(await page.inputValue('#province'), P);
    assert.equal(await page.inputValue('#localLevel'), 'metro_in');
    await context.close();
  });

  test('a missing or broken data file is reported and nothing is calculated', async () => {
    const cases = [
      ['not JSON', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: '{"titles": [' })],
      ['not master data', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: '[1, 2]' })],
      ['missing', (route) => route.fulfill({ status: 404, body: '' })],
    ];
    for (const [name, route] of cases) {
      const { page, context, consoleErrors } = await openAdvanced({ route });
      // The page still comes up, without provinces.
      await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
      assert.equal(await page.locator('#province option').count(), 0, name);
      assert.ok(consoleErrors.some((text) => text.startsWith('JSON Error')), name);
      assert.ok(consoleErrors.every((text) => text.startsWith('JSON Error') || text.includes('404')), `${name}: ${consoleErrors}`);
      await page.fill('#karobarInput', 'राजीनामा');
      await page.fill('#thaili', '2000000');
      assert.equal(await results(page), null, name);
      await context.close();
    }
  });
});

describe('simple revenue calculator', () => {
  const amounts = (page) => Promise.all(['#finalRajashwa', '#chhutAmount', '#payableAmount'].map((id) => page.textContent(id)));

  test('revenue, an exemption shared among the parties, and unticking it', async () => {
    const { page, context, outside, consoleErrors } = await harness.newPage();
    await page.goto(harness.url(SIMPLE));
    await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
    assert.deepEqual(await amounts(page), ['रु. ०', 'रु. ०', 'रु. ०']);
    assert.equal(await isShown(page, '#chhutResultRow'), false);

    await page.fill('#thailiAnka', '2000000');
    await page.fill('#rajashwaDar', '5.3');
    assert.deepEqual(await amounts(page), ['रु. १,०६,०००', 'रु. ०', 'रु. १,०६,०००']);

    await page.check('#hasDiscount');
    assert.equal(await isShown(page, '#discountSection'), true);
    await page.fill('#totalPeople', '2');
    await page.fill('#chhutPercent', '25');
    assert.deepEqual(await amounts(page), ['रु. १,०६,०००', 'रु. १३,२५०', 'रु. ९२,७५०']);

    await page.uncheck('#hasDiscount');
    assert.equal(await isShown(page, '#chhutResultRow'), false);
    assert.equal(await page.textContent('#payableAmount'), 'रु. १,०६,०००');

    await page.fill('#thailiAnka', '500000');
    await page.fill('#rajashwaDar', '4');
    assert.equal(await page.textContent('#finalRajashwa'), 'रु. २०,०००');
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('beneficiaries copy into the parties until the parties are typed; reset empties the page', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(SIMPLE));
    await page.check('#hasDiscount');
    await page.fill('#numBeneficiaries', '3');
    assert.equal(await page.inputValue('#totalPeople'), '3');
    await page.fill('#totalPeople', '5');
    await page.fill('#numBeneficiaries', '2');
    assert.equal(await page.inputValue('#totalPeople'), '5');

    await page.fill('#thailiAnka', '2000000');
    await Promise.all([page.waitForEvent('load'), page.click('#resetBtn')]);
    assert.equal(await page.inputValue('#thailiAnka'), '');
    assert.equal(await page.isChecked('#hasDiscount'), false);
    assert.equal(await page.textContent('#finalRajashwa'), 'रु. ०');
    await context.close();
  });
});
