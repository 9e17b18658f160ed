import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { assertEmblemEverywhere, downloadWordFile, openDraftingPage, printedMargins, sheetText as sheet, storedText } from '../support/drafting.js';

const PAGE = '/tippani/pratilipi_purja/';
const KEY = 'copy_tp_v2';

const open = (harness, options) => openDraftingPage(harness, PAGE, options);

const stored = (page, key = KEY) => storedText(page, key);

async function addApplicant(page, name, f = '') {
  await page.fill('#app_name', name);
  await page.fill('#app_f', f);
  await page.click('#btn_add_app');
}

async function addParcel(page, vdc, ward, kitta, button = '#btn_same') {
  if (vdc !== null) {
    await page.fill('#l_vdc', vdc);
    await page.fill('#l_ward', ward);
  }
  await page.fill('#l_kitta', kitta);
  await page.click(button);
}

describe('duplicate certificate memo', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('a case typed through the page gives the memo and survives a reload with its fee and reason', async () => {
    const { context, page, consoleErrors } = await open(harness);
    await page.fill('#in_rn', '45');
    await page.fill('#in_rd', '2081.02.04');
    await addApplicant(page, 'राम थापा', 'हरि थापा');
    await addApplicant(page, 'सीता थापा', 'हरि थापा');
    assert.equal(await page.inputValue('#in_landowner'), 'राम थापा, सीता थापा');
    await addParcel(page, 'इर्खु', '3', '1');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'l_kitta', 'Same VDC returns to the number');
    await addParcel(page, null, null, '2', '#btn_newvdc');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'l_vdc', 'New VDC starts at the VDC');
    await addParcel(page, 'चौतारा', '4', '3');
    // two holds
    await page.uncheck('#chk_rokka');
    await page.fill('#r_office', 'बैंक क');
    await page.fill('#r_cn', '5');
    await page.fill('#r_dt', '2080.1.2');
    await page.check('#rokka_kittas label:has-text("१") input');
    await page.check('#rokka_kittas label:has-text("२") input');
    await page.click('#btn_add_rokka');
    assert.equal(await page.inputValue('#r_office'), '', 'the hold fields are emptied');
    await page.uncheck('#rokka_kittas label:has-text("१") input');
    await page.uncheck('#rokka_kittas label:has-text("२") input');
    await page.check('#rokka_kittas label:has-text("३") input');
    await page.fill('#r_office', 'अदालत');
    await page.fill('#r_cn', '7');
    await page.fill('#r_dt', '2080.3.4');
    await page.click('#btn_add_rokka');
    // the worn reason makes the fee 0; back to lost restores 500
    await page.selectOption('#in_reason', 'पुरानो/झुत्रो भएको');
    assert.equal(await page.inputValue('#fee_s'), '0');
    let text = await sheet(page);
    assert.ok(text.includes('सिन्धुपाल्चोक जिल्ला साविक इर्खु वडा नं. ३ को कि.नं. १, २ र साविक चौतारा वडा नं. ४ को कि.नं. ३ का जग्गाहरूको जग्गाधनी प्रमाणपूर्जा पुरानो/झुत्रो भएको हुनाले'), text);
    assert.ok(text.includes('निवेदक राम थापा र सीता थापाले यस कार्यालयमा द.नं. ४५ मिति २०८१।०२।०४ को निवेदन'), text);
    assert.ok(text.includes('र कि.नं. १, २ मा बैंक क को च.नं. ५ मिति २०८०।१।२ बाट रोक्का रहेको तथा कि.नं. ३ मा अदालत को च.नं. ७ मिति २०८०।३।४ बाट रोक्का रहेको भनी'), text);
    assert.ok(text.includes('आधारमा कि.नं. १, २ र ३ को पुरानो खिची नयाँ जग्गाधनी प्रमाणपुर्जा उपलब्ध गराउन'), text);
    assert.ok(!text.includes('राजस्व दस्तुर'), text);
    await page.selectOption('#in_reason', 'हराएको');
    assert.equal(await page.inputValue('#fee_s'), '500');
    // a fee typed by hand, then the worn reason again: kept as 0 across a reload
    await page.selectOption('#in_reason', 'पुरानो/झुत्रो भएको');
    const before = await sheet(page);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.inputValue('#fee_s'), '0', 'a reload keeps the fee as left');
    assert.equal(await page.inputValue('#in_reason'), 'पुरानो/झुत्रो भएको');
    assert.equal(await sheet(page), before);
    assert.equal(await page.isVisible('#rokka_panel'), true);
    // section ५: untick everything
    await page.uncheck('#issue_kittas input.select-all');
    text = await sheet(page);
    assert.ok(text.includes('उल्लेखित कित्ताहरूको पुरानो खिची नयाँ जग्गाधनी प्रमाणपुर्जा'), text);
    assert.deepEqual(JSON.parse(await stored(page)).state.issueKittas, []);
    // removing the first group drops its numbers from the parcels to issue and the choosers
    await page.check('#issue_kittas input.select-all');
    await page.click('#list_lands .chip-remove >> nth=0');
    assert.deepEqual(JSON.parse(await stored(page)).state.issueKittas, ['["चौतारा","4","3"]']);
    assert.equal(await page.locator('#issue_kittas input:not(.select-all)').count(), 1);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('prints typed markup as text and exports a Word file, named from the case, that a word processor reads', async () => {
    const { context, page } = await open(harness);
    await addApplicant(page, 'राम थापा', 'हरि थापा');
    await addApplicant(page, '<img src=x onerror=alert(1)>', '<b>बाबु</b>');
    await addParcel(page, 'इर्खु', '3', '9');
    await page.fill('#in_loc', 'चौतारा गा.पा.');
    const text = await sheet(page);
    assert.ok(text.includes('<img src=x onerror=alert(1)>'), text);
    assert.equal(await page.locator('#preview img[src="x"]').count(), 0);
    assert.ok(text.includes('चौतारा गा.पा.'), text);
    const word = await downloadWordFile(page);
    assert.equal(word.name, 'प्रतिलिपि_पुर्जा_टिप्पणी_राम_थापा.doc');
    assert.equal(word.raw.charCodeAt(0), 0xfeff);
    assert.ok(word.raw.includes('&lt;img src=x onerror=alert(1)&gt;') && !word.raw.includes('<img src=x'), 'typed markup is text');
    assert.ok(word.office.includes('मालपोत कार्यालय'), word.office);
    assert.ok(word.office.includes('<img src=x onerror=alert(1)>'), word.office);
    assert.ok(word.office.includes('प्रतिलिपि जग्गाधनी प्रमाणपुर्जा उपलब्ध गराउन आवश्यक निर्णयार्थ पेश'), word.office);
    await context.close();
  });

  test('a case that runs onto a second printed page keeps the binding margin on every page', async () => {
    const { context, page } = await open(harness);
    await addApplicant(page, 'राम थापा', 'हरि थापा');
    await page.uncheck('#chk_moth');
    await page.fill('#txt_moth_custom', 'मोठ श्रेस्ता तथा अन्य प्रमाण कागजातहरू भिडाइएको '.repeat(250));
    await page.emulateMedia({ media: 'print' });
    const pages = await printedMargins(page);
    assert.ok(pages.length >= 2, `${pages.length} printed page(s)`);
    const cm = 72 / 2.54;
    for (const [index, margins] of pages.entries()) {
      assert.ok(margins.left >= 2.4 * cm && margins.top >= 1.4 * cm && margins.bottom >= 1.4 * cm, `page ${index + 1}: ${JSON.stringify(margins)}`);
    }
    await context.close();
  });

  test('reset asks first; a corrupt record is kept aside', async () => {
    const { context, page, dialogs } = await open(harness, { storage: { [KEY]: '{"state": [' } });
    assert.equal(await stored(page, `${KEY}.corrupt`), '{"state": [');
    assert.ok((await sheet(page)).includes('प्रतिलिपि जग्गाधनी प्रमाणपुर्जा'));
    await addApplicant(page, 'राम');
    dialogs.answer(false);
    await page.click('#btn_reset');
    assert.equal(dialogs.seen.at(-1), 'डाटा मेटाउने?');
    assert.ok(JSON.parse(await stored(page)).state.apps.length === 1, 'Cancel keeps the case');
    dialogs.answer(true);
    await Promise.all([page.waitForEvent('load'), page.click('#btn_reset')]);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(JSON.parse(await stored(page)).state.apps.length, 0);
    await context.close();
  });

  test('the letterhead carries the national emblem on screen, in print and in the Word file', async () => {
    const { context, page } = await open(harness);
    await assertEmblemEverywhere(page);
    await context.close();
  });

  test('two parcels with one number in different VDCs are two issue ticks and print apart', async () => {
    const { context, page } = await open(harness);
    await addParcel(page, 'इर्खु', '3', '5', '#btn_newvdc');
    await addParcel(page, 'चौतारा', '4', '5');
    await addParcel(page, null, null, '6');
    assert.deepEqual((await page.locator('#issue_kittas label:not(:has(.select-all))').allInnerTexts()).map((t) => t.trim()),
      ['५ (इर्खु-३)', '५ (चौतारा-४)', '६']);
    await page.uncheck('#issue_kittas label:has-text("५ (इर्खु-३)") input');
    await page.uncheck('#chk_rokka');
    await page.fill('#r_office', 'बैंक');
    await page.check('#rokka_kittas label:has-text("५ (इर्खु-३)") input');
    await page.click('#btn_add_rokka');
    const text = await sheet(page);
    assert.ok(text.includes('र कि.नं. ५ (इर्खु-३) मा बैंक को'), text);
    assert.ok(text.includes('असुल गरि कि.नं. ५ (चौतारा-४) र ६ को प्रतिलिपि जग्गाधनी प्रमाणपुर्जा'), text);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await sheet(page), text);
    assert.equal(await page.isChecked('#issue_kittas label:has-text("५ (इर्खु-३)") input'), false);
    await context.close();
  });
});
