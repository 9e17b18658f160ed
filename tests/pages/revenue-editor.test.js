// The revenue master-data editor: its working copy, its dialogs, and the
// exported file read back by the advanced calculator.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const EDITOR = '/tool/data-entry.html';
const CALCULATOR = '/tool/advance_rajaswo_calculator.html';
const BUNDLE_FILE = fileURLToPath(new URL('../../ui/tool/land_revenue_master_data.json', import.meta.url));
const P = 'बागमती प्रदेश';
const SALE = 'राजीनामा';
const MARKUP = '<img src=x onerror=alert(1)>';

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });

async function openEditor() {
  const opened = await harness.newPage();
  opened.dialog = answerDialogs(opened.page);
  await opened.page.goto(harness.url(EDITOR));
  await opened.page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
  return opened;
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('land_revenue_v2')));
const tableTitles = (page) => page.locator('#mainTable tbody tr td:first-child').allTextContents();
const cell = (page, title, column) =>
  page.locator('#mainTable tbody tr').filter({ has: page.locator('td:first-child', { hasText: title }) }).first().locator(`td[data-column="${column}"]`);

async function uploadBundleFile(page) {
  await page.setInputFiles('#uploadJson', BUNDLE_FILE);
  await page.waitForFunction(() => document.querySelectorAll('#mainTable tbody tr').length > 0);
}

async function downloadExport(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#downloadBtn')]);
  assert.equal(download.suggestedFilename(), 'land_revenue_master_data.json');
  return readFile(await download.path(), 'utf8');
}

describe('revenue master-data editor', () => {
  test('starts empty, adds, renames and deletes titles, and prints typed markup as text', async () => {
    const { page, context, dialog, outside, consoleErrors } = await openEditor();
    assert.deepEqual(await tableTitles(page), []);
    assert.deepEqual(await stored(page), { titles: [], rates: { 'कोशी प्रदेश': {} }, exemptions: [], relations: { 'कोशी प्रदेश': {} } });

    dialog.answer(MARKUP);
    await page.click('#addTitleBtn');
    dialog.answer(SALE);
    await page.click('#addTitleBtn');
    dialog.answer(SALE);
    await page.click('#addTitleBtn');
    assert.deepEqual(await tableTitles(page), [MARKUP, SALE]);
    assert.equal(await page.locator('#mainTable img').count(), 0);
    assert.equal(dialog.seen.at(-1), 'यो नाम पहिल्यै छ!');
    assert.equal(await cell(page, SALE, 'registration').textContent(), '० (सेट)');

    dialog.answer('बिक्री');
    await cell(page, SALE, 'registration').locator('xpath=..').getByRole('button', { name: 'Edit' }).click();
    assert.deepEqual(await tableTitles(page), [MARKUP, 'बिक्री']);
    assert.equal(dialog.seen.at(-1), 'शिर्षक र सम्बन्धित सबै डाटा सफलतापुर्वक अपडेट भयो।');

    dialog.answer(false);
    await page.locator('#mainTable tbody tr').first().getByRole('button', { name: 'X' }).click();
    assert.deepEqual(await tableTitles(page), [MARKUP, 'बिक्री']);
    dialog.answer(true);
    await page.locator('#mainTable tbody tr').first().getByRole('button', { name: 'X' }).click();
    assert.deepEqual(await tableTitles(page), ['बिक्री']);
    assert.equal(dialog.seen.at(-1), 'के तपाइँ यो शिर्षक मेटाउन चाहनुहुन्छ? यसले यससँग जोडिएका सम्बन्धहरू पनि मेटाउनेछ।');
    assert.deepEqual((await stored(page)).titles, ['बिक्री']);

    await page.fill('#mainSearch', 'xyz');
    assert.deepEqual(await tableTitles(page), []);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('slab editor: lower bounds follow, the first cell fills its kind, rows are saved as typed', async () => {
    const { page, context, dialog } = await openEditor();
    await page.selectOption('#currentProvince', P);
    assert.equal(await page.evaluate(() => localStorage.getItem('last_selected_province')), P);
    dialog.answer(SALE);
    await page.click('#addTitleBtn');

    await cell(page, SALE, 'labhakar').click();
    assert.equal(await page.textContent('#matrixTitle'), `${SALE} - लाभकर`);
    const headers = await page.locator('#matrixTable thead tr').nth(1).locator('th').allTextContents();
    assert.deepEqual(headers.slice(0, 4), ['देखि', 'सम्म', 'पुरानो', 'नयाँ']);
    const row = (n) => page.locator('#matrixTable tbody tr').nth(n);
    assert.equal(await row(0).locator('[data-field="from"]').inputValue(), '0');
    await row(0).locator('[data-field="to"]').fill('999999');
    await page.click('#addRowBtn');
    assert.equal(await row(1).locator('[data-field="from"]').inputValue(), '1000000');
    await row(1).locator('[data-field="metro_in_new"]').fill('10');
    await row(1).locator('[data-field="metro_in_old"]').fill('7.5');
    assert.equal(await row(1).locator('[data-field="rural_new"]').inputValue(), '10');
    assert.equal(await row(1).locator('[data-field="rural_old"]').inputValue(), '7.5');
    await row(1).locator('[data-field="rural_new"]').fill('12');
    assert.equal(await row(1).locator('[data-field="metro_in_new"]').inputValue(), '10');
    await page.click('#saveMatrixBtn');
    assert.equal(await page.locator('#matrixModal').isVisible(), false);
    assert.equal(await cell(page, SALE, 'labhakar').textContent(), 'डाटा भरिएको छ');

    const gains = (await stored(page)).rates[P][SALE].labhakar;
    assert.deepEqual(gains.map((r) => [r.from, r.to, r.metro_in_old, r.metro_in_new, r.rural_new]),
      [['0', '999999', '0', '0', '0'], ['1000000', '', '7.5', '10', '12']]);

    // Cancel keeps the rows; X removes a row only when saved.
    await cell(page, SALE, 'labhakar').click();
    await row(0).getByRole('button', { name: 'X' }).click();
    assert.equal(await page.locator('#matrixTable tbody tr').count(), 1);
    await page.getByRole('button', { name: 'रद्द' }).click();
    assert.equal((await stored(page)).rates[P][SALE].labhakar.length, 2);
    await context.close();
  });

  test('bulk update: columns of one kind share a table; capital gains with others is refused', async () => {
    const { page, context, dialog } = await openEditor();
    await page.selectOption('#currentProvince', P);
    await uploadBundleFile(page);

    await page.click('#bulkBtn');
    await page.click('#bulkNextBtn');
    assert.equal(dialog.seen.at(-1), 'शिर्षक र महल छान्नुहोस्');

    const tick = (list, name) => page.locator(list).getByLabel(name, { exact: true });
    await tick('#bulkTitles', 'संशोधन').check();
    await tick('#bulkColumns', 'लाभकर').check();
    await tick('#bulkColumns', 'सेवा शुल्क').check();
    await page.click('#bulkNextBtn');
    assert.match(dialog.seen.at(-1), /लाभकर .*एकैपटक बल्क अपडेट गर्न मिल्दैन/);
    assert.equal(await page.locator('#matrixModal').isVisible(), false);

    await tick('#bulkColumns', 'लाभकर').uncheck();
    await tick('#bulkColumns', 'रोक्का दस्तुर').check();
    await page.click('#bulkNextBtn');
    assert.equal(await page.textContent('#matrixTitle'), 'बल्क दर अपडेट');
    assert.equal(await page.textContent('#bulkInfoColumns'), 'सेवा शुल्क, रोक्का दस्तुर');
    await page.locator('#matrixTable tbody tr').first().locator('[data-field="metro_in"]').fill('700');
    await page.click('#saveMatrixBtn');
    const rates = (await stored(page)).rates[P]['संशोधन'];
    assert.deepEqual(rates.sewa, rates.rokka);
    assert.deepEqual([rates.sewa[0].from, rates.sewa[0].to, rates.sewa[0].rural], ['0', '', '700']);
    await context.close();
  });

  test('relations and exemptions are kept per province', async () => {
    const { page, context, dialog } = await openEditor();
    await page.selectOption('#currentProvince', P);
    for (const title of [SALE, 'लक्ष्य']) {
      dialog.answer(title);
      await page.click('#addTitleBtn');
    }
    await cell(page, SALE, 'registration').click();
    await page.locator('#matrixTable tbody tr').first().locator('[data-field="metro_in"]').fill('5.3');
    await page.click('#saveMatrixBtn');

    await page.click('#relationBtn');
    await page.selectOption('#relTargetTitle', SALE);
    await page.selectOption('#relTargetCol', 'registration');
    await page.selectOption('#relSourceTitle', SALE);
    await page.selectOption('#relSourceCol', 'registration');
    await page.click('#saveRelationBtn');
    assert.equal(dialog.seen.at(-1), 'स्रोत र लक्ष्य एउटै हुन सक्दैन!');
    await page.selectOption('#relTargetTitle', 'लक्ष्य');
    await page.selectOption('#relTargetCol', 'sewa');
    await page.click('#saveRelationBtn');
    assert.equal(dialog.seen.at(-1), 'सम्बन्ध कायम भयो र डाटा सिङ्क भयो। अब क्याल्कुलेटरले यो डाटा चिन्नेछ।');
    assert.deepEqual(await page.locator('#relationTable tbody td').allTextContents(), ['लक्ष्य > सेवा शुल्क', '🔗 राजीनामा > रजिष्ट्रेशन', 'X']);
    await page.locator('#relationModal .close-modal').click();
    assert.equal(await cell(page, 'लक्ष्य', 'sewa').textContent(), '🔗 राजीनामा.. (रजिष्ट्रेशन)');
    assert.equal((await stored(page)).rates[P]['लक्ष्य'].sewa[0].rural, '5.3');

    await page.click('#exemptionBtn');
    await page.click('#saveExemptionBtn');
    assert.equal(dialog.seen.at(-1), 'नाम र शिर्षक अनिवार्य छ');
    await page.fill('#exName', MARKUP);
    await page.locator('#exTitleList').getByLabel(SALE, { exact: true }).check();
    await page.locator('#exColList').getByLabel('रजिष्ट्रेशन', { exact: true }).check();
    await page.fill('#ex_rate_metro_in', '25');
    assert.equal(await page.inputValue('#ex_rate_rural'), '25');
    await page.fill('#ex_rate_rural', '35');
    await page.click('#saveExemptionBtn');
    assert.equal(dialog.seen.at(-1), 'छुट सफलतापूर्वक सेभ भयो।');
    assert.equal(await page.inputValue('#exName'), '');
    assert.equal(await page.locator('#exTitleList input:checked').count(), 0);
    assert.equal(await page.locator('#exemptionTable tbody td').first().textContent(), MARKUP);
    assert.equal(await page.locator('#exemptionTable img').count(), 0);
    const [saved] = (await stored(page)).exemptions;
    assert.deepEqual(Object.keys(saved.rates), [P]);
    assert.deepEqual([saved.rates[P].metro_in, saved.rates[P].rural, saved.columns], ['25', '35', ['registration']]);

    // Edit: the name is marked, the save updates the same exemption.
    await page.locator('#exemptionTable').getByRole('button', { name: 'Edit' }).click();
    assert.equal(await page.inputValue('#exName'), MARKUP);
    assert.equal(await page.$eval('#exName', (el) => el.style.borderColor), 'rgb(59, 130, 246)');
    await page.fill('#exName', 'महिला छुट');
    await page.click('#saveExemptionBtn');
    const edited = (await stored(page)).exemptions;
    assert.deepEqual(edited.map((ex) => [ex.id, ex.name]), [[saved.id, 'महिला छुट']]);

    dialog.answer(true);
    await page.locator('#exemptionTable').getByRole('button', { name: 'X' }).click();
    assert.equal(dialog.seen.at(-1), 'मेटाउने हो?');
    assert.deepEqual((await stored(page)).exemptions, []);
    await context.close();
  });

  test('a malformed upload is refused and nothing is lost; a corrupt stored copy is kept aside', async () => {
    const { page, context, dialog, consoleErrors } = await openEditor();
    await uploadBundleFile(page);
    const before = await page.evaluate(() => localStorage.getItem('land_revenue_v2'));
    const cases = [
      ['not JSON', '{"titles": ['],
      ['not master data', '{"titles": "राजीनामा", "rates": {}}'],
      ['rows that are not a list', '{"titles": [], "rates": {"कोशी प्रदेश": {"क": {"sewa": 5}}}}'],
    ];
    for (const [name, text] of cases) {
      const seen = dialog.seen.length;
      await page.setInputFiles('#uploadJson', { name: 'land_revenue_master_data.json', mimeType: 'application/json', buffer: Buffer.from(text) });
      while (dialog.seen.length === seen) await page.waitForTimeout(50);
      assert.match(dialog.seen.at(-1) ?? '', /^फाइल अपलोड गरिएन: .+हालको डाटा जस्ताको तस्तै राखिएको छ।$/, name);
      assert.equal(await page.evaluate(() => localStorage.getItem('land_revenue_v2')), before, name);
      assert.equal(await page.locator('#mainTable tbody tr').count(), 40, name);
    }
    assert.deepEqual(consoleErrors, []);

    await page.evaluate(() => localStorage.setItem('land_revenue_v2', '{"titles": [oops'));
    await page.reload();
    assert.equal(await page.evaluate(() => localStorage.getItem('land_revenue_v2.corrupt')), '{"titles": [oops');
    assert.match(await page.textContent('#loadNotice'), /land_revenue_v2\.corrupt/);
    assert.deepEqual((await stored(page)).titles, []);
    await context.close();
  });

  test('reset all removes only this page\'s keys', async () => {
    const { page, context, dialog } = await openEditor();
    await page.evaluate(() => localStorage.setItem('last_prov', 'बागमती प्रदेश'));
    dialog.answer(SALE);
    await page.click('#addTitleBtn');
    dialog.answer(false);
    await page.click('#resetAllBtn');
    assert.deepEqual((await stored(page)).titles, [SALE]);
    dialog.answer(true);
    await Promise.all([page.waitForEvent('load'), page.click('#resetAllBtn')]);
    assert.equal(dialog.seen.at(-1), 'के तपाइँ सबै डाटा मेटाउन चाहनुहुन्छ?');
    assert.deepEqual((await stored(page)).titles, []);
    assert.equal(await page.evaluate(() => localStorage.getItem('last_prov')), 'बागमती प्रदेश');
    await context.close();
  });
});

describe('an exported file in place of the bundle file', () => {
  test('the calculator reads the edited export the same way', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await uploadBundleFile(page);
    await page.selectOption('#currentProvince', 'मधेश प्रदेश');
    await page.selectOption('#currentProvince', P);
    editor.dialog.answer(MARKUP);
    await page.click('#addTitleBtn');

    // राजीनामा at 6 % everywhere: the relation carries it to छोडपत्र (तीन पुस्ता बाहिर).
    await cell(page, SALE, 'registration').click();
    await page.locator('#matrixTable tbody tr').first().locator('[data-field="metro_in"]').fill('6');
    await page.click('#saveMatrixBtn');
    const text = await downloadExport(page);
    assert.doesNotMatch(text, /\n/);
    const exported = JSON.parse(text);
    assert.deepEqual(exported.rates['मधेश प्रदेश'], {});
    assert.equal(exported.rates[P]['छोडपत्र (तीन पुस्ता बाहिर)'].registration[0].rural, '6');
    await editor.context.close();

    const { page: calc, context, outside, consoleErrors } = await harness.newPage();
    await context.route('**/tool/land_revenue_master_data.json',
      (route) => route.fulfill({ status: 200, contentType: 'application/json', body: text }));
    await calc.goto(harness.url(CALCULATOR));
    await calc.waitForFunction(() => document.querySelector('#province').options.length > 0);
    assert.deepEqual(await calc.locator('#province option').allTextContents(), ['कोशी प्रदेश', P, 'मधेश प्रदेश']);
    await calc.selectOption('#province', P);
    await calc.selectOption('#localLevel', 'metro_in');

    const choose = async (title) => {
      await calc.fill('#karobarInput', '');
      await calc.click('#karobarInput');
      await calc.getByRole('option', { name: title, exact: true }).click();
    };
    await choose(SALE);
    await calc.fill('#thaili', '2000000');
    assert.equal(await calc.textContent('#resReg'), '१,२०,०००');
    assert.equal(await calc.textContent('#resTotal'), 'रु. ३,२०,०००');
    await choose('छोडपत्र (तीन पुस्ता बाहिर)');
    assert.equal(await calc.textContent('#resReg'), '१,२०,०००');

    // Everything else reads as the bundle file did.
    await calc.selectOption('#localLevel', 'rural');
    await choose('संशोधन');
    assert.equal(await calc.textContent('#resTotal'), 'रु. ६००');
    await calc.click('#karobarInput');
    assert.equal(await calc.locator('#dropdownList [role="option"]').last().textContent(), MARKUP);
    assert.equal(await calc.locator('#dropdownList img').count(), 0);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });
});
