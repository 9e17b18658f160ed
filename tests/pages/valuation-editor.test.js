// The valuation data editor: districts, local levels, the ward concordance and
// rate rows entered through the page, its working copy, and the exported file
// read back by the look-up page.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const EDITOR = '/registration/data-entry.html';
const LOOKUP = '/registration/';
const BUNDLE_FILE = fileURLToPath(new URL('../../ui/registration/land_valuation_final.json', import.meta.url));
const DISTRICT = 'सिन्धुपाल्चोक';
const LOCAL = 'चौतारा साँगाचोकगढी नगरपालिका';
const MARKUP = '<img src=x onerror=alert(1)>';

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });

async function openEditor() {
  const opened = await harness.newPage();
  opened.dialog = answerDialogs(opened.page);
  await opened.page.goto(harness.url(EDITOR));
  await opened.page.waitForSelector('html[data-ready="true"]');
  return opened;
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('land_db_v6')));
const storedText = (page) => page.evaluate(() => localStorage.getItem('land_db_v6'));
const counters = async (page) => [await page.textContent('#countDistricts'), await page.textContent('#countRecords')];
const tab = (page, name) => page.locator('.tab-btn', { hasText: name }).click();
const recordRows = (page) => page.locator('#recordsTable tbody tr:visible');
const recordTexts = (page) => page.$$eval('#recordsTable tbody tr', (rows) => rows.filter((r) => !r.hidden)
  .map((r) => [...r.cells].slice(0, 4).map((c) => c.innerText.replace(/\s+/g, ' ').trim())));
const targetRow = (page, ward, vdc) => page.locator('#targetTable tbody tr').filter({ has: page.locator(`td:nth-child(2):text-is("वडा ${ward}")`) })
  .filter({ has: page.locator(`td:nth-child(3):text-is("${vdc}")`) });

async function importFile(page, file) {
  await Promise.all([page.waitForEvent('load'), page.setInputFiles('#importFile', file)]);
  await page.waitForSelector('html[data-ready="true"]');
}

async function exportFile(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#exportBtn')]);
  assert.equal(download.suggestedFilename(), 'land_valuation_final.json');
  return readFile(await download.path(), 'utf8');
}

async function saveRate(page, dialog, { scope, road, classification, price }) {
  await page.check(`input[name="scope"][value="${scope}"]`);
  await page.fill('#roadType', road);
  if (classification !== undefined) await page.fill('#classification', classification);
  await page.fill('#price', price);
  await page.click('#saveBtn');
  return dialog.seen.at(-1);
}

describe('valuation data editor', () => {
  test('enters a district, a local level, a ward mapping and rate rows; the export is what the look-up page reads', async () => {
    const { page, context, dialog, outside, consoleErrors } = await openEditor();
    assert.equal(await page.textContent('#tabTitle'), 'जिल्ला र पालिका सेटअप');
    assert.deepEqual(await counters(page), ['0', '0']);
    assert.equal(await page.textContent('#localList'), 'जिल्ला छान्नुहोस्');
    assert.equal(await storedText(page), null, 'nothing is written before a change');
    await page.click('#addDistBtn');
    assert.equal(await storedText(page), null, 'an empty name changes nothing');

    // Setup: a local level needs a district; typed markup prints as text.
    await page.fill('#localInput', LOCAL);
    await page.click('#addLocalBtn');
    assert.equal(dialog.seen.at(-1), 'जिल्ला छान्नुहोस्');
    for (const name of [`  ${DISTRICT} `, MARKUP, '   ']) {
      await page.fill('#distInput', name);
      await page.click('#addDistBtn');
    }
    assert.deepEqual(await page.locator('#distList li').allTextContents(), [DISTRICT, MARKUP]);
    assert.equal(await page.locator('img').count(), 0);
    dialog.answer(false);
    await page.locator('#distList li').nth(1).getByRole('button', { name: 'मेटाउनुहोस्' }).click();
    dialog.answer(true);
    await page.locator('#distList li').nth(1).getByRole('button', { name: 'मेटाउनुहोस्' }).click();
    assert.deepEqual(dialog.seen.slice(-2), Array(2).fill('जिल्ला र यसका सबै डाटाहरू मेटिनेछन्। निश्चित हुनुहुन्छ?'));
    assert.deepEqual(await counters(page), ['1', '0']);

    await page.selectOption('#distSelectSetup', { label: DISTRICT });
    await page.fill('#localInput', 'चौतारा');
    await page.click('#addLocalBtn');
    dialog.answer(LOCAL);
    await page.locator('#localList li').first().getByRole('button', { name: 'सच्याउनुहोस्' }).click();
    assert.equal(dialog.seen.at(-1), 'पालिकाको नाम सच्याउनुहोस्:');
    assert.deepEqual(await page.locator('#localList li').allTextContents(), [LOCAL]);

    // Mapping: wards 1 to 12 generated twice stay twelve; links per ward.
    await tab(page, 'वडा र साविक म्यापिङ');
    assert.equal(await page.textContent('#tabTitle'), 'वडा र साविक म्यापिङ');
    await page.click('#generateBtn');
    assert.equal(dialog.seen.at(-1), 'विवरण पुगेन');
    await page.selectOption('#mapLocalSelect', { label: `${DISTRICT} -> ${LOCAL}` });
    const { districts: [{ id: districtId, locals: [{ id: localId }] }] } = await stored(page);
    assert.equal(await page.evaluate(() => localStorage.getItem('last_l')), localId);
    await page.fill('#wFrom', '1');
    await page.fill('#wTo', '12');
    await page.click('#generateBtn');
    await page.click('#generateBtn');
    assert.equal(await page.locator('.ward-card').count(), 12);
    assert.equal(await page.locator('.ward-card').nth(9).locator('p').textContent(), 'हालको वडा नं. 10');
    const card = (ward) => page.locator(`.ward-card[data-ward="${ward}"]`);
    assert.equal(await card(5).locator('li').textContent(), 'साविक विवरण जोडिएको छैन');

    dialog.answer('चौतारा'); // the proposed ward list is taken as offered
    await card(5).getByRole('button', { name: '+ साविक थप्नुहोस्' }).click();
    assert.deepEqual(dialog.seen.slice(-2), ['साविक गा.वि.स.को नाम लेख्नुहोस्:', 'साविक वडा नं. लेख्नुहोस्:\n(रेन्जको लागि १-९ वा छुट्टाछुट्टैको लागि १, ४, ५ लेख्नुहोस्)']);
    assert.equal(await card(5).locator('.link-item').textContent(), 'साविक चौतारा (वडा: १-९)');
    dialog.answer(false);
    await card(1).getByRole('button', { name: '+ साविक थप्नुहोस्' }).click();
    dialog.answer(' स्याउले', '1-9 ');
    await card(1).getByRole('button', { name: '+ साविक थप्नुहोस्' }).click();
    dialog.answer('बतासे', false);
    await card(1).getByRole('button', { name: 'सच्याउनुहोस्' }).click();
    assert.equal(await card(1).locator('.link-item').textContent(), 'साविक स्याउले (वडा: 1-9)', 'a cancelled second answer changes nothing');
    dialog.answer('बतासे', '१-५');
    await card(2).getByRole('button', { name: '+ साविक थप्नुहोस्' }).click();
    await card(2).getByRole('button', { name: 'मेटाउनुहोस्' }).click();
    assert.equal(await card(2).locator('.link-item').count(), 0);
    const mapping = (await stored(page)).districts[0].locals[0].mapping;
    assert.deepEqual(mapping.filter((m) => m.links.length).map((m) => [m.wardNo, m.links.map((l) => [l.vdc, l.oldW])]),
      [['1', [['स्याउले', '1-9']]], ['5', [['चौतारा', '१-९']]]]);

    // Rate rows: a narrowed ward list for one road, then two roads at once.
    await tab(page, 'मूल्य प्रविष्टि');
    await page.selectOption('#mainDist', districtId);
    assert.equal(await page.evaluate(() => localStorage.getItem('last_d')), districtId);
    await page.selectOption('#mainLocal', localId);
    assert.equal(await page.isVisible('#targetTable'), false);
    assert.equal(await saveRate(page, dialog, { scope: 'specific', road: 'वनदेउ चौतारा सडक', price: '6400000' }), 'कृपया कम्तिमा एउटा क्षेत्र छान्नुहोस्।');
    assert.equal(await page.locator('#targetTable tbody tr').count(), 12);
    assert.deepEqual(await page.locator('#targetTable tbody tr').nth(1).locator('td').allInnerTexts(), ['', 'वडा 2', 'साविक विवरण छैन', '']);
    assert.equal(await page.locator('#targetTable tbody tr').nth(1).locator('.target-wards').inputValue(), 'N/A');
    await targetRow(page, 5, 'चौतारा').locator('.target-tick').check();
    await targetRow(page, 5, 'चौतारा').locator('.target-wards').fill('5,8');
    await page.fill('#price', '');
    await page.click('#saveBtn');
    assert.equal(dialog.seen.at(-1), 'विवरण पुरा भर्नुहोस्।');
    assert.equal(await saveRate(page, dialog, { scope: 'specific', road: 'वनदेउ चौतारा सडक', price: '6400000' }), '1 वटा सडक सुरक्षित भयो।');
    assert.equal(await page.textContent('#tabTitle'), 'विवरण रिपोर्ट');
    assert.equal(await page.isVisible('#recordsTable'), true);

    await tab(page, 'मूल्य प्रविष्टि');
    assert.equal(await page.inputValue('#roadType'), '');
    assert.equal(await page.inputValue('#classification'), 'सबै');
    assert.equal(await saveRate(page, dialog, { scope: 'all', road: 'अन्य मोटरबाटो; गोरेटो बाटो', classification: MARKUP, price: '1600000' }), '2 वटा सडक सुरक्षित भयो।');
    const rows = (await stored(page)).valuations;
    assert.deepEqual(rows.map((r) => [r.scope, r.targets, r.road, r.classification, r.price]), [
      ['specific', [{ currentWard: '5', vdc: 'चौतारा', oldWard: '5,8' }], 'वनदेउ चौतारा सडक', 'सबै', '6400000'],
      ['all', 'सबै पालिका', 'अन्य मोटरबाटो', MARKUP, '1600000'],
      ['all', 'सबै पालिका', 'गोरेटो बाटो', MARKUP, '1600000'],
    ]);
    assert.equal(BigInt(rows[2].id) - BigInt(rows[1].id), 1n);
    assert.ok(rows.every((r) => r.dId === districtId && r.lId === localId));
    assert.deepEqual(await counters(page), ['1', '3']);
    const [high, low] = await page.evaluate(() => [6400000, 1600000].map((n) => n.toLocaleString()));
    assert.deepEqual(await recordTexts(page), [
      [LOCAL, 'वडा 5 (साविक चौतारा: 5,8)', 'वनदेउ चौतारा सडक वर्गीकरण: सबै', `रु. ${high}`],
      [LOCAL, 'सबै पालिका', `अन्य मोटरबाटो वर्गीकरण: ${MARKUP}`, `रु. ${low}`],
      [LOCAL, 'सबै पालिका', `गोरेटो बाटो वर्गीकरण: ${MARKUP}`, `रु. ${low}`],
    ]);
    assert.equal(await page.locator('img').count(), 0);

    // Editing brings back the narrowed list; the save replaces the row.
    await recordRows(page).first().getByRole('button', { name: 'सच्याउनुहोस्' }).click();
    assert.equal(await page.isChecked('input[name="scope"][value="specific"]'), true);
    assert.equal(await targetRow(page, 5, 'चौतारा').locator('.target-tick').isChecked(), true);
    assert.equal(await targetRow(page, 5, 'चौतारा').locator('.target-wards').inputValue(), '5,8');
    assert.equal(await page.inputValue('#roadType'), 'वनदेउ चौतारा सडक');
    await page.fill('#price', '6500000');
    await page.click('#saveBtn');
    assert.equal(dialog.seen.at(-1), 'अपडेट भयो');
    assert.deepEqual((await stored(page)).valuations.map((r) => r.price), ['6500000', '1600000', '1600000']);

    await page.fill('#searchBox', 'गोरेटो');
    await page.press('#searchBox', 'End'); // the table follows each key release
    assert.deepEqual((await recordTexts(page)).map((r) => r[2]), [`गोरेटो बाटो वर्गीकरण: ${MARKUP}`]);

    // The remembered choices come back after a reload.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.inputValue('#mainDist'), districtId);
    assert.equal(await page.inputValue('#mainLocal'), localId);
    assert.equal(await page.inputValue('#mapLocalSelect'), localId);
    assert.equal(await page.locator('.ward-card').count(), 12);

    const text = await exportFile(page);
    assert.doesNotMatch(text, /\n/);
    assert.deepEqual(JSON.parse(text), await stored(page));
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();

    // The look-up page served the export in place of the bundle file.
    const lookup = await harness.newPage();
    await lookup.context.route('**/registration/land_valuation_final.json',
      (route) => route.fulfill({ status: 200, contentType: 'application/json', body: text }));
    const look = lookup.page;
    await look.goto(harness.url(LOOKUP));
    await look.waitForSelector('html[data-ready="true"]');
    const choose = async (selector, value) => {
      await look.fill(selector, value);
      await look.$eval(selector, (input) => input.blur());
    };
    await look.click('#sys-json');
    await choose('#distSelect', DISTRICT);
    assert.deepEqual(await look.$$eval('#vdcList option', (os) => os.map((o) => o.value)), ['चौतारा', 'स्याउले']);
    await choose('#vdcSelect', 'चौतारा');
    await look.fill('#wadaNo', '8');
    assert.deepEqual(await look.$$eval('#batoList option', (os) => os.map((o) => o.value)), ['वनदेउ चौतारा सडक', 'अन्य मोटरबाटो', 'गोरेटो बाटो']);
    await choose('#batoType', 'वनदेउ चौतारा सडक');
    assert.equal(await look.inputValue('#ratePerRopani'), '6500000');
    await look.fill('#wadaNo', '3');
    assert.deepEqual(await look.$$eval('#batoList option', (os) => os.map((o) => o.value)), ['अन्य मोटरबाटो', 'गोरेटो बाटो']);
    assert.deepEqual(lookup.outside, []);
    assert.deepEqual(lookup.consoleErrors, []);
    await lookup.context.close();
  });

  test('the bundle dataset imported and exported again is unchanged; deletions take their rows at once', async () => {
    const { page, context, dialog, consoleErrors } = await openEditor();
    await importFile(page, BUNDLE_FILE);
    const bundle = JSON.parse(await readFile(BUNDLE_FILE, 'utf8'));
    const rowCount = bundle.valuations.length;
    assert.deepEqual(await counters(page), ['1', String(rowCount)]);
    assert.equal(await page.locator('#recordsTable tbody tr').count(), rowCount);
    assert.deepEqual(JSON.parse(await exportFile(page)), bundle);

    // The concordance as the office lists it, ward 10 after ward 9.
    await tab(page, 'वडा र साविक म्यापिङ');
    await page.selectOption('#mapLocalSelect', '1785300621491');
    const cards = await page.locator('.ward-card').evaluateAll((els) => els.map((e) => [e.dataset.ward, [...e.querySelectorAll('.link-item span:first-child')].map((s) => s.textContent)]));
    assert.equal(cards.length, 13);
    assert.deepEqual(cards[9], ['10', ['साविक शिखरपुर (वडा: १-९)', 'साविक ज्यामिरे (वडा: २)']]);

    await tab(page, 'जिल्ला र पालिका सेटअप');
    await page.selectOption('#distSelectSetup', '1785161009215');
    assert.equal(await page.locator('#localList li').count(), 12);
    const ofLocal = bundle.valuations.filter((row) => row.lId === '1785161089791').length;
    assert.ok(ofLocal > 0);
    dialog.answer(true);
    await page.locator('#localList li', { hasText: LOCAL }).getByRole('button', { name: 'मेटाउनुहोस्' }).click();
    assert.equal(dialog.seen.at(-1), 'पालिका र यसका सबै डाटाहरू मेटिनेछन्।');
    assert.deepEqual(await counters(page), ['1', String(rowCount - ofLocal)]);
    assert.equal(await page.locator('#recordsTable tbody tr', { hasText: LOCAL }).count(), 0);

    await tab(page, 'विवरण रिपोर्ट');
    dialog.answer(false);
    await recordRows(page).first().getByRole('button', { name: 'मेटाउनुहोस्' }).click();
    dialog.answer(true);
    await recordRows(page).first().getByRole('button', { name: 'मेटाउनुहोस्' }).click();
    assert.deepEqual(dialog.seen.slice(-2), Array(2).fill('यो मूल्याङ्कन रेकर्ड मेट्नुहुन्छ?'));
    assert.deepEqual(await counters(page), ['1', String(rowCount - ofLocal - 1)]);
    dialog.answer(true);
    await page.click('#deleteAllBtn');
    assert.equal(dialog.seen.at(-1), 'सावधान! सबै मूल्याङ्कन विवरणहरू मेटिनेछन्।');
    const left = await stored(page);
    assert.deepEqual([left.valuations, left.districts[0].locals.length], [[], 11]);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a malformed import is refused and nothing is lost; a corrupt working copy is kept aside', async () => {
    const { page, context, dialog, consoleErrors } = await openEditor();
    await importFile(page, BUNDLE_FILE);
    const before = await storedText(page);
    const full = await counters(page);
    const cases = [
      ['not JSON', '{"districts": ['],
      ['another editor\'s file', '{"titles": [], "rates": {}}'],
      ['rows that are not a list', '{"districts": [], "valuations": {}}'],
      ['a row without a scope', '{"districts": [], "valuations": [{"id": "1", "dId": "2", "lId": "3", "road": "क", "price": "5"}]}'],
    ];
    let loads = 0;
    page.on('load', () => { loads += 1; });
    for (const [name, body] of cases) {
      const seen = dialog.seen.length;
      await page.setInputFiles('#importFile', { name: 'land_valuation_final.json', mimeType: 'application/json', buffer: Buffer.from(body) });
      while (dialog.seen.length === seen) await page.waitForTimeout(50);
      assert.match(dialog.seen.at(-1), /^यो फाइल मूल्याङ्कन डाटा .+फाइल लिइएन; हालको डाटा जस्ताको तस्तै छ।$/, name);
      assert.equal(await storedText(page), before, name);
      assert.deepEqual(await counters(page), full, name);
    }
    assert.equal(loads, 0);
    assert.deepEqual(consoleErrors, []);

    await page.evaluate(() => localStorage.setItem('land_db_v6', '{"districts": [oops'));
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.evaluate(() => localStorage.getItem('land_db_v6.corrupt')), '{"districts": [oops');
    assert.match(await page.textContent('#notice'), /land_db_v6\.corrupt/);
    assert.deepEqual(await counters(page), ['0', '0']);
    await importFile(page, BUNDLE_FILE);
    assert.deepEqual(await counters(page), full);
    assert.equal(await page.evaluate(() => localStorage.getItem('land_db_v6.corrupt')), '{"districts": [oops');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });
});
