import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { assertDistrictFromSettings, assertUnreadableCaseTold, openDraftingPage, printedMargins, sheetText, storedText, waitForSheet } from '../support/drafting.js';
import { convertWithOffice } from '../support/office.js';

const PAGE = '/tippani/jagga%20darta%20sifaris/';
const KEY = 'jagga_darta_fixed_v4';
const BLANK = '................';

const open = (harness, options = {}) => openDraftingPage(harness, PAGE, { width: 1500, ...options });
const sheet = (page) => sheetText(page);
const stored = (page, key = KEY) => storedText(page, key);
const waitForRecommendation = (page, text) => page.waitForFunction((t) => document.querySelector('#q22').value.includes(t), text);
const landBox = (page, row, field) => page.locator(`#land_rows tr:nth-child(${row}) input[data-field="${field}"]`);

// Fills a box and leaves it, as a clerk does: input events, then change.
async function enter(locator, value) {
  await locator.fill(value);
  await locator.dispatchEvent('change');
}

async function addApplicant(page, name, { parent = 'Same', rel1 = 'हरि', rel2 = 'राम' } = {}) {
  await page.fill('#inp_app_name', name);
  await page.fill('#inp_rel1_name', rel1);
  await page.fill('#inp_rel2_name', rel2);
  await page.click(`text=+ Add (${parent} Parent)`);
}

async function landRow(page, row, { vdc, ward, kit }) {
  if (vdc !== undefined) await landBox(page, row, 'vdc').fill(vdc);
  if (ward !== undefined) await landBox(page, row, 'ward').fill(ward);
  await enter(landBox(page, row, 'kit'), kit);
}

describe('land registration committee recommendation form', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('a new form focuses the registration number and fills the recommendation with both blanks at the first change', async () => {
    const { page, context, consoleErrors, outside } = await open(harness);
    assert.equal(await page.title(), 'जग्गा दर्ता समितिको सिफारिस');
    await page.waitForFunction(() => document.activeElement?.id === 'reg_no');
    const text = await sheet(page);
    for (const part of ['जग्गादर्ताको लागि सिफारिस गर्दा भर्नु पर्ने फारम', 'निवेदक विवरण भरिएको छैन',
      '[विवरण भरेर "सिफारिस तयार पार्नुहोस्" बटन थिच्नुहोस्]', 'प्रमुख भूमि प्रशासन अधिकृत']) assert.ok(text.includes(part), part);
    assert.equal(await page.inputValue('#q22'), '');
    assert.equal(await page.locator('#heir_rows tr').count(), 1);
    assert.equal(await page.inputValue('#heir_rows input[data-field="rem"]'), 'फिल्डबुकको ज.ध.');
    assert.equal(await page.locator('#land_rows tr').count(), 1);
    assert.equal(await page.textContent('#fb_virah_list'), 'माथि कित्ता नं. भर्नुहोस्');

    await page.selectOption('#loose_sheet', 'छैन');
    await waitForRecommendation(page, 'मतैक्य');
    const recommendation = await page.inputValue('#q22');
    assert.ok(recommendation.includes(`समेत ${BLANK} हकदार हुन् भन्ने`), recommendation);
    assert.ok(recommendation.includes(`नाउँमा ${BLANK} को जग्गा दर्ता गरी`), recommendation);
    await waitForSheet(page, 'ग. लुजसीट भिडेको छ/छैन ? - छैन');
    const record = JSON.parse(await stored(page));
    assert.equal(record.inputs.loose_sheet, 'छैन');
    assert.equal(record.inputs.req_type, 'दर्ता');
    assert.equal(record.lastType, 'दर्ता');
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(outside, []);
    await context.close();
  });

  test('applicants and parcels flow into the recommendation, the user\'s own words kept, and the type switches everywhere', async () => {
    const { page, context, dialogs, consoleErrors } = await open(harness);
    await page.click('text=+ Add (Same Parent)');
    assert.deepEqual(dialogs.seen, ['नाम अनिवार्य छ']);
    await page.fill('#inp_app_cit', '12.345');
    assert.equal(await page.inputValue('#inp_app_cit'), '१२।३४५');
    await addApplicant(page, 'राम थापा');
    assert.equal(await page.inputValue('#inp_app_name'), '');
    assert.equal(await page.inputValue('#inp_app_cit'), '');
    assert.equal(await page.inputValue('#inp_rel1_name'), 'हरि', 'Same Parent keeps the relatives');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'inp_app_name');
    await landRow(page, 1, { vdc: 'चौतारा', ward: '5', kit: '101' });
    await waitForRecommendation(page, 'निवेदक राम थापा हकदार हुन्');
    await waitForRecommendation(page, 'नाउँमा साबिक चौतारा गा.वि.स. वडा नं. ५ को कि.नं. १०१ को जग्गा दर्ता गरी');

    // The clerk writes in the box; a second applicant changes only the phrase.
    const edited = `${await page.inputValue('#q22')} थप: हातले लेखिएको।`;
    await page.fill('#q22', edited);
    await addApplicant(page, 'श्याम थापा', { parent: 'New' });
    assert.equal(await page.inputValue('#inp_rel1_name'), '');
    await waitForRecommendation(page, 'निवेदकहरू राम थापा र श्याम थापा हकदारहरू हुन्');
    assert.ok((await page.inputValue('#q22')).endsWith('थप: हातले लेखिएको।'));
    await waitForSheet(page, 'निवेदकहरू राम थापा र श्याम थापा हकदारहरू हुन्');
    assert.equal(await page.locator('#preview b', { hasText: 'राम थापा र श्याम थापा' }).count(), 1, 'the names in bold');

    await page.check('input[name="req_type"][value="नामसारी दर्ता"]');
    await waitForRecommendation(page, 'को जग्गा नामसारी दर्ता गरी');
    const text = await sheet(page);
    assert.ok(text.includes('निवेदकले हकभोग गरी आएको जग्गा नामसारी दर्ता हुन छुट भएकोले नियमानुसार नामसारी दर्ता गरी दिनू ।'), text);
    assert.ok(text.includes('निवेदकले नामसारी दर्ताका लागि चाहिने'), text);
    assert.equal((await page.inputValue('#q22')).match(/नामसारी/g).length, 1);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a parcel in two rows has one class box, its tenant and dispute in both; the same number in another VDC is another parcel; an empty row gives table rows only', async () => {
    const { page, context } = await open(harness);
    await addApplicant(page, 'राम');
    await landRow(page, 1, { vdc: 'A', ward: '1', kit: '5' });
    await page.click('text=+ Add (Same Gavisa)');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.field), 'kit');
    await landRow(page, 2, { kit: '6' });
    await page.click('text=+ Add (New Gavisa)');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.field), 'vdc');
    await landRow(page, 3, { vdc: 'B', ward: '2', kit: '5' });
    await page.click('text=+ Add (New Gavisa)');
    await landRow(page, 4, { vdc: 'C', ward: '3', kit: '' });
    await page.click('text=+ Add (New Gavisa)');
    await landRow(page, 5, { vdc: 'A', ward: '1', kit: '5' });

    assert.equal(await page.locator('#fb_virah_list input').count(), 3);
    assert.equal(await page.textContent('#fb_virah_list'), 'कि.नं. ५ (A-१):कि.नं. ६:कि.नं. ५ (B-२):');
    await page.fill('#fb_virah_list .class-line:has-text("५ (A-१)") input', 'अब्बल बारी');

    const a5 = (list) => page.locator(`#${list} label:has-text("५ (A-१)") input`);
    await page.check('input[name="mohi_opt"][value="chha"]');
    await page.fill('#new_mohi_name', 'कृष्ण');
    await a5('mohi_kittas').check();
    await page.click('text=+ Assign Mohi');
    await page.check('input[name="jhagada_opt"][value="chha"]');
    await a5('jhagada_kittas').check();
    await page.check('input[name="fb_opt"][value="chha"]');
    await page.fill('#new_fb_remark', 'झगडा जनिएको');
    await a5('fb_kittas').check();
    await page.click('text=+ Add Remark');

    const parcelRows = [
      'A १ / ५ राम कृष्ण झगडा जनिएको उल्लेख छैन छ अब्बल बारी १ / ६ छैन छैन उल्लेख छैन छैन',
      'B २ / ५ छैन छैन उल्लेख छैन छैन C ३ / छैन छैन उल्लेख छैन छैन',
      'A १ / ५ कृष्ण झगडा जनिएको उल्लेख छैन छ अब्बल बारी ख.',
    ];
    await waitForSheet(page, parcelRows[2]);
    let text = await sheet(page);
    for (const part of parcelRows) assert.ok(text.includes(part), `${part}\n${text}`);
    assert.equal(await page.textContent('#mohi_list'), 'कृष्ण (कि.नं.: ५ (A-१))X');
    await stored(page);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    text = await sheet(page);
    for (const part of parcelRows) assert.ok(text.includes(part), `after a reload: ${part}\n${text}`);
    await waitForRecommendation(page, 'नाउँमा साबिक A गा.वि.स. वडा नं. १ को कि.नं. ५ र ६ र साबिक B गा.वि.स. वडा नं. २ को कि.नं. ५ को जग्गा');
    assert.ok(!(await page.inputValue('#q22')).includes('साबिक C'));
    // Three VDC runs: A over two rows.
    assert.equal(await page.locator('#preview td[rowspan="2"]', { hasText: /^A$/ }).count(), 4, 'A merged in items ३, ९क and ९ख');

    await page.check('input[name="fb_opt"][value="chhaina"]');
    await waitForSheet(page, 'A १ / ५ राम कृष्ण छैन उल्लेख छैन छ अब्बल बारी');
    await context.close();
  });

  test('tenant and remark entries are refused without a name or a parcel', async () => {
    const { page, context, dialogs } = await open(harness);
    await landRow(page, 1, { vdc: 'A', ward: '1', kit: '5' });
    await page.check('input[name="mohi_opt"][value="chha"]');
    await page.click('text=+ Assign Mohi');
    await page.fill('#new_mohi_name', 'कृष्ण');
    await page.click('text=+ Assign Mohi');
    await page.check('input[name="fb_opt"][value="chha"]');
    await page.click('text=+ Add Remark');
    await page.fill('#new_fb_remark', 'कैफियत');
    await page.click('text=+ Add Remark');
    assert.deepEqual(dialogs.seen, ['मोहीको नाम लेख्नुहोस्', 'कित्ता छान्नुहोस्', 'कैफियत लेख्नुहोस्', 'कित्ता छान्नुहोस्']);
    assert.equal(await page.textContent('#mohi_list'), '');
    assert.equal(await page.inputValue('#new_mohi_name'), 'कृष्ण');
    await context.close();
  });

  test('a case survives a reload, also with its land table emptied', async () => {
    const { page, context, dialogs } = await open(harness);
    await page.fill('#reg_no', '45');
    await page.check('input[name="req_type"][value="नामसारी दर्ता"]');
    await page.selectOption('#subject_opt', 'custom');
    await page.fill('#subject_custom', 'अर्को विषय');
    await addApplicant(page, 'राम');
    await landRow(page, 1, { vdc: 'A', ward: '1', kit: '5' });
    await page.check('input[name="jhagada_opt"][value="chha"]');
    await page.check('#jhagada_kittas input');
    await page.fill('#fb_virah_list input', 'दोयम');
    await waitForRecommendation(page, 'कि.नं. ५ को जग्गा नामसारी दर्ता गरी');
    await waitForSheet(page, 'कि.नं. ५ को जग्गा नामसारी दर्ता गरी');
    const before = await sheet(page);

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await sheet(page), before);
    assert.equal(await page.inputValue('#reg_no'), '४५');
    assert.equal(await page.isChecked('input[name="req_type"][value="नामसारी दर्ता"]'), true);
    assert.equal(await page.isVisible('#subject_custom'), true);
    assert.equal(await page.isChecked('#jhagada_kittas input'), true);
    assert.equal(await page.isVisible('#jhagada_block'), true);
    assert.equal(await page.inputValue('#fb_virah_list input'), 'दोयम');
    const record = JSON.parse(await stored(page));
    assert.equal(record.lastLandText, 'साबिक A गा.वि.स. वडा नं. १ को कि.नं. ५');
    assert.equal(record.inputs.jhagada_opt, 'chha');
    // the parcel's VDC corrected: its class and dispute tick go with it
    await landBox(page, 1, 'vdc').fill('AB');
    assert.equal(await page.inputValue('#fb_virah_list input'), 'दोयम');
    assert.equal(await page.isChecked('#jhagada_kittas input'), true);
    await waitForSheet(page, 'AB १ / ५');
    assert.ok((await sheet(page)).includes('छ दोयम'));

    dialogs.answer(true);
    await page.click('#land_rows button');
    await page.waitForFunction(() => document.querySelectorAll('#land_rows tr').length === 0);
    await page.waitForFunction((k) => JSON.parse(localStorage.getItem(k)).landRows.length === 0, KEY);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.inputValue('#reg_no'), '४५', 'the rest of the case is still there');
    assert.equal(await page.textContent('#app_list'), '1. राम (बाबु: हरि)X');
    assert.equal(await page.locator('#land_rows tr').count(), 1);
    await context.close();
  });

  test('Sync asks first; OK writes the recommendation afresh', async () => {
    const { page, context, dialogs } = await open(harness);
    await addApplicant(page, 'राम');
    await waitForRecommendation(page, 'निवेदक राम हकदार हुन्');
    await page.fill('#q22', 'हातले लेखिएको सिफारिस');
    dialogs.answer(false);
    await page.click('#btn_sync');
    assert.deepEqual(dialogs.seen, ['विवरण रि-सिंक गर्दा तपाईंले बीचमा लेख्नुभएको केही कुराहरू हट्न सक्छन्। जारी राख्न चाहनुहुन्छ?']);
    assert.equal(await page.inputValue('#q22'), 'हातले लेखिएको सिफारिस');
    dialogs.answer(true);
    await page.click('#btn_sync');
    assert.ok((await page.inputValue('#q22')).startsWith('मिसिल साथ संलग्न फिल्डबुक'));
    assert.ok((await sheet(page)).includes('निवेदक राम हकदार हुन् भन्ने'));
    await context.close();
  });

  test('typed markup prints as text', async () => {
    const { page, context, consoleErrors } = await open(harness);
    const evil = '<img src=x onerror=alert()>';
    await page.fill('#reg_no', evil);
    await addApplicant(page, evil);
    await landRow(page, 1, { vdc: '<b>गाउँ</b>', ward: '1', kit: '<i>5</i>' });
    await page.check('input[name="mohi_opt"][value="chha"]');
    await page.fill('#mohi_statement', '<u>भनाइ</u>');
    await waitForRecommendation(page, '<b>गाउँ</b>');
    const text = await sheet(page);
    for (const part of [evil, 'साबिक <b>गाउँ</b> गा.वि.स.', '<u>भनाइ</u>']) assert.ok(text.includes(part), part);
    assert.equal(await page.locator('#preview img, #preview i, #preview u, #panel img').count(), 0);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('an unreadable record is kept aside and the form starts new', async () => {
    const { page, context, warnings } = await open(harness, { storage: { [KEY]: '{"landRows": [' } });
    assert.equal(await stored(page, `${KEY}.corrupt`), '{"landRows": [');
    assert.ok(warnings.some((w) => w.includes(KEY)));
    assert.equal(await page.locator('#land_rows tr').count(), 1);
    await addApplicant(page, 'राम');
    assert.equal(JSON.parse(await stored(page)).applicants[0].name, 'राम');
    await assertUnreadableCaseTold(page, KEY);
    await context.close();
  });

  test('Reset asks "Are you sure?" and clears the case', async () => {
    const { page, context, dialogs } = await open(harness);
    await addApplicant(page, 'राम');
    dialogs.answer(false);
    await page.click('#btn_reset');
    assert.deepEqual(dialogs.seen, ['Are you sure?']);
    assert.equal(JSON.parse(await stored(page)).applicants.length, 1);
    dialogs.answer(true);
    await Promise.all([page.waitForEvent('load'), page.click('#btn_reset')]);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.textContent('#app_list'), '');
    await context.close();
  });

  test('printing gives A4 pages without the form pane, the margins on every page', async () => {
    const { page, context } = await open(harness);
    await addApplicant(page, 'राम');
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('#panel'), false);
    const pdf = (await page.pdf({ preferCSSPageSize: true })).toString('latin1');
    const boxes = [...pdf.matchAll(/\/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/g)].map((m) => [Math.round(m[1]), Math.round(m[2])]);
    assert.ok(boxes.length >= 2, 'the form runs over more than one page');
    for (const box of boxes) assert.deepEqual(box, [595, 842], 'A4 portrait in points');
    const cm = 72 / 2.54;
    for (const [index, margins] of (await printedMargins(page)).entries()) {
      assert.ok(margins.left >= 3.1 * cm && margins.top >= 2.4 * cm && margins.bottom >= 2.4 * cm, `page ${index + 1}: ${JSON.stringify(margins)}`);
    }
    await context.close();
  });

  test('the Word file opens in a word processor with its Devanagari intact', async () => {
    const { page, context } = await open(harness);
    await addApplicant(page, 'राम बहादुर');
    await landRow(page, 1, { vdc: 'चौतारा', ward: '5', kit: '101' });
    await waitForRecommendation(page, 'कि.नं. १०१ को जग्गा');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn_word')]);
    assert.equal(download.suggestedFilename(), 'दर्ता_सिफारिस_राम_बहादुर.doc');
    const dir = await mkdtemp(path.join(tmpdir(), 'jagga-darta-'));
    try {
      const file = path.join(dir, 'form.doc');
      await download.saveAs(file);
      const bytes = await readFile(file);
      assert.equal(bytes.subarray(0, 3).toString('hex'), 'efbbbf', 'starts with a byte-order mark');
      const html = bytes.toString('utf8');
      for (const part of ['<meta charset="utf-8">', '<title>Export</title>', 'urn:schemas-microsoft-com:office:word',
        '@page Section1 { size: 21cm 29.7cm; margin: 2.54cm 1.27cm 2.54cm 3.175cm;']) assert.ok(html.includes(part), part);
      for (const tag of html.match(/<table\b[^>]*>/g)) assert.match(tag, /\swidth="100%"/, tag);
      const text = (await convertWithOffice(file)).replace(/\s+/g, ' ');
      for (const part of ['जग्गादर्ताको लागि सिफारिस गर्दा भर्नु पर्ने फारम', 'राम बहादुर', 'साबिक चौतारा गा.वि.स. वडा नं. ५ को कि.नं. १०१ को जग्गा',
        'प्रमुख भूमि प्रशासन अधिकृत']) assert.ok(text.includes(part), `${part}\n in ${text}`);
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
    await context.close();
  });

  test('the issuing district starts from the office settings, and Reset puts it back', async () => {
    await assertDistrictFromSettings(harness, PAGE, {
      box: '#inp_app_dist', key: KEY,
      stored: (district) => ({ landRows: [{ vdc: 'क', ward: '1', kit: '5' }], inputs: { inp_app_dist: district } }),
    });
  });
});
