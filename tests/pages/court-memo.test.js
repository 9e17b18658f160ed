import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import {
  addApplicant, addParcel, downloadWordFile, openDraftingPage, printedPageSizes, sheetText, storedText,
} from '../support/drafting.js';

const PAGE = '/tippani/adalat%20Dakhila%20Kharej/';
const KEY = 'court_dakha_v1';
const SETTINGS = JSON.stringify({ gov: 'नेपाल सरकार', office: 'मालपोत कार्यालय चौतारा', def_dist: 'काभ्रेपलाञ्चोक' });

const TITLE = 'अदालत वा न्यायिक निकायको फैसला बमोजिम लिलाम बढाबढ दाखिला खारेज';
// One old parcel split in two: one part to the applicant, one left with the owner.
const SPLIT_CASE = {
  applicants: [{ id: 1, name: 'राम', f: '', gf: '', dist: 'सिन्धुपाल्चोक', addr: 'चौतारा', rel_type: 'father' }],
  owners: ['हरि'],
  lands: [{ id: 10, vdc: 'स्याउले', ward: '3', kitta: '12', r: '1', a: '', p: '', d: '', sqm: '', selectedOwners: [], valuation: 900000 }],
  haalKittas: { 10: [
    { kitta: '101', r: '0', a: '8', p: '0', d: '0', sqm: '', selectedOwners: ['राम'], valuation: 600000 },
    { kitta: '102', r: '0', a: '8', p: '0', d: '0', sqm: '', selectedOwners: ['हरि'], valuation: 400000 },
  ] },
  courtEntries: [{ name: 'उच्च अदालत', ch: '5', dt: '2078-05-01' }],
  dadate: '2080-05-02', has_kk: false, rev_applicable: true, trans_title: TITLE, profit_tax_perc: '5',
};

const sheet = (page) => sheetText(page, '#tippani-preview');

describe('court-decision mutation memo', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('a case through the form gives the memo paragraphs, and a reload shows it again', async () => {
    const { context, page, dialogs, consoleErrors } = await openDraftingPage(harness, PAGE);
    assert.equal(await page.title(), 'अदालत दाखिला खारेज टिप्पणी');
    await page.fill('#in_danum', '45');
    await page.fill('#in_dadate', '2080-01-10');
    await addApplicant(page, { name: 'राम', f: 'हरि', gf: 'गोपाल', addr: 'चौतारा' });
    await addApplicant(page, { name: 'सीता', f: 'श्याम', gf: 'मोहन', addr: 'मेलम्ची', rel: 'husband' });
    dialogs.answer('हरि');
    await page.click('#btn_add_owner');
    assert.equal(dialogs.seen.at(-1), 'धनीको नाम:');
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '5' });
    await page.fill('#case_type_input', 'दर्ताफारी');
    await page.fill('#c_name', 'जिल्ला अदालत');
    await page.fill('#c_ch', '120');
    await page.fill('#c_dt', '2080-01-05');
    await page.click('#btn_add_court');
    // a hold on parcel 12 only
    await page.click('#rokka-kitta-selector .rokka-card >> nth=0');
    await page.check('input[name="r_status"][value="yes"]');
    await page.fill('#r_auth', 'मालपोत कार्यालय');
    await page.fill('#r_chanum', '7');
    await page.fill('#r_date', '2079-05-05');
    await page.click('#btn_add_rokka');
    await page.check('#rev_applicable');
    await page.check('#svc_fixed_mode');
    await page.fill('#svc_fixed_val', '5000');
    const text = await sheet(page);
    for (const expected of [
      '१ राम हरि गोपाल चौतारा, सिन्धुपाल्चोक',
      'पतिको नाम ससुराको नाम स्थायी ठेगाना २ सीता श्याम मोहन मेलम्ची, सिन्धुपाल्चोक',
      'उल्लिखित निवेदकले हरिको नाममा जग्गाधनी श्रेस्ता कायम रहेको सिन्धुपाल्चोक जिल्ला साविक स्याउले ३ को कि.नं. ५ र १२ का जग्गाहरू अदालतबाट भएको दर्ताफारी मुद्दाको फैसला बमोजिम दा.खा. गरिदिन जिल्ला अदालतको च.नं. १२० मिति २०८०।०१।०५ को पत्र, ....... संलग्न राखी दाखिला खारेज गरिपाउन द.नं. ४५ मिति २०८०।०१।१० मा निवेदन दिनुभएको ।',
      'उल्लिखित कित्ता जग्गाहरू मोठ कायम रहेको र कि.नं. १२ मालपोत कार्यालयको च.नं. ७ मिति २०७९।०५।०५ को पत्रले रोक्का रहेको, कि.नं. ५ रोक्का नरहेको व्यहोरा सम्बन्धीत फाँटबाट भिडि आएको ।',
      'यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. ० (शुन्य रूपैँया) को रू. ५,००० (पाँच हजार रूपैँया) सेवा शुल्क असुल भई कि.नं. १२ र ५ राम र सीताको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।',
    ]) assert.ok(text.includes(expected), `${expected}\n---\n${text}`);
    assert.equal(await page.isChecked('#late_fee_applicable'), false, 'five days after the letter owe no late fee');
    const record = JSON.parse(await storedText(page, KEY));
    assert.deepEqual(record.rokkaEntries.map((e) => [e.ids.length, e.isRokka]), [[1, true]]);
    assert.deepEqual(record.owners, ['हरि']);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await sheet(page), text);
    assert.equal(await page.isChecked('#svc_fixed_mode'), true);
    assert.equal(await page.isChecked('input[name="r_status"][value="yes"]'), true);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('Clear All asks, removes only the case, and keeps the province and the office settings', async () => {
    const { context, page, dialogs } = await openDraftingPage(harness, PAGE, { storage: { global_office_settings: SETTINGS } });
    await page.selectOption('#in_province', 'कोशी प्रदेश');
    await addApplicant(page, { name: 'राम' });
    assert.ok(await storedText(page, KEY));
    dialogs.answer(true);
    await Promise.all([page.waitForNavigation(), page.click('#btn_reset')]);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(dialogs.seen.at(-1), 'सबै मेट्न चाहनुहुन्छ?');
    assert.equal(await page.inputValue('#in_province'), 'कोशी प्रदेश');
    assert.equal(await storedText(page, 'persistent_province'), 'कोशी प्रदेश', 'the province is kept as plain text');
    assert.equal(await storedText(page, 'global_office_settings'), SETTINGS);
    assert.equal(await page.locator('#applicant-list-items .applicant-row').count(), 0);
    assert.equal(await page.inputValue('#temp_app_dist'), 'सिन्धुपाल्चोक');
    const record = JSON.parse(await storedText(page, KEY));
    assert.deepEqual(record.expenses.map((e) => e.title), ['खरिद मूल्य', 'रजिष्ट्रेशन दस्तुर']);
    assert.ok((await sheet(page)).includes('यसमा उल्लिखित प्रमाणहरूका आधारमा आवश्यक निर्णयार्थ पेश ।'));
    await context.close();
  });

  test('without its two data files the page still takes a case', async () => {
    const session = await harness.newPage();
    const { context, page, consoleErrors } = session;
    await context.route(/land_valuation_final\.json|land_revenue_master_data\.json/, (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(harness.url(PAGE));
    await page.waitForSelector('html[data-ready="true"]');
    await addApplicant(page, { name: 'राम' });
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    assert.ok((await sheet(page)).includes('कि.नं. १२ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'));
    assert.equal(await page.locator('#vdc_list option').count(), 0);
    assert.ok(consoleErrors.every((e) => !/TypeError|ReferenceError/.test(e)), consoleErrors.join('\n'));
    await context.close();
  });

  test('keeps a corrupt record aside, prints typed markup as text and exports a Word file with letterhead and decision', async () => {
    const { context, page } = await openDraftingPage(harness, PAGE, { storage: { [KEY]: '{not json', global_office_settings: SETTINGS } });
    assert.equal(await storedText(page, `${KEY}.corrupt`), '{not json');
    await addApplicant(page, { name: 'राम  बहादुर', f: '<b>हरि</b>' });
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    await page.fill('#decision_extra', '<img src=x onerror=alert(1)>');
    const text = await sheet(page);
    assert.ok(text.includes('<b>हरि</b>'), text);
    assert.ok(text.includes('साथै <img src=x onerror=alert(1)> लगायतका आधारमा'), text);
    assert.equal(await page.locator('#tippani-preview img[src="x"]').count(), 0);
    const word = await downloadWordFile(page);
    assert.equal(word.name, 'राम_बहादुर_Dakhaa_Tippani.doc');
    assert.ok(word.raw.includes('size: 21cm 29.7cm;'), 'A4');
    for (const typed of ['<img src=x', '<b>हरि</b>']) assert.ok(!word.raw.includes(typed), `${typed} is kept as text`);
    assert.ok(word.office.includes('मालपोत कार्यालय चौतारा'), word.office);
    assert.ok(word.office.includes('कि.नं. १२ राम बहादुरको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।'), word.office);
    await context.close();
  });

  test('split rows with the split box unticked: the table shows the old parcel, the decision and both automatic ticks go by the rows; it prints on A4', async () => {
    const { context, page } = await openDraftingPage(harness, PAGE, { storage: { [KEY]: JSON.stringify(SPLIT_CASE) } });
    // the capital-gains tick follows the master data, which may arrive after the ready mark
    await page.waitForFunction(() => document.getElementById('has_profit_tax').checked);
    assert.equal(await page.isChecked('#late_fee_applicable'), true, 'two years and a day after the court letter');
    assert.equal(await page.inputValue('#late_fee_years'), '3');
    assert.equal(await page.isEnabled('#late_fee_years'), true);
    const text = await sheet(page);
    assert.ok(text.includes('दाखा हुने जग्गाधनी न्युनत्तम मुल्याङ्कन १ स्याउले ३ १२ १-०-०-० राम ९००००० जम्मा न्युनत्तम मुल्यः ९०००००'), text);
    assert.ok(!text.includes('१०१ ०-८-०-०'), text);
    assert.ok(text.includes('यसमा उल्लिखित प्रमाणहरूका आधारमा थैली रू. १०,००,००० (दस लाख रूपैँया) को ५% ले हुने रू. ५०,००० (पचास हजार रूपैँया) लाभकर र मुलुकी देवानी कार्यविधी संहिताको दफा २३९(३) बमोजिम ३ वर्षको रू. १,५०० (एक हजार पाँच सय रूपैँया) विलम्व शुल्क असुल भई कि.नं. १०१ रामको नाममा दा.खा. हुन र कि.नं. १०२ हरिको नाममा बाँकी रहन आवश्यक निर्णयार्थ पेश ।'), text);
    assert.equal(await page.locator('#land-list-ui .land-card-badge').innerText(), 'कित्ताकाट भएको');
    assert.equal(JSON.parse(await storedText(page, KEY)).has_profit_tax, true, 'the automatic tick is stored');
    // printed on A4 with the memo alone, unpadded
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('.input-column'), false);
    assert.equal(await page.$eval('#tippani-preview', (el) => getComputedStyle(el).paddingLeft), '0px');
    const boxes = await printedPageSizes(page);
    assert.ok(boxes.length >= 1);
    for (const box of boxes) assert.deepEqual(box, [595, 842], 'A4 portrait in points');
    await context.close();
  });

  test('a claimed expense and its basis survive a reload, so the printed tax does not rise', async () => {
    const { context, page } = await openDraftingPage(harness, PAGE, { storage: { [KEY]: JSON.stringify(SPLIT_CASE) } });
    await page.waitForFunction(() => document.getElementById('has_profit_tax').checked);
    await page.check('#claim_expense_chk');
    await page.fill('#expense_doc_input', 'र.नं. २५ को लिखत');
    await page.fill('#expense-list input >> nth=1', '2,00,000');
    const claim = 'र.नं. २५ को लिखत अनुसारको खर्च रू. २,००,००० (दुई लाख रूपैँया) कट्टा गरि बाँकी हुन आउने रू. ८,००,००० (आठ लाख रूपैँया) को ५% ले हुने रू. ४०,००० (चालीस हजार रूपैँया) लाभकर';
    assert.ok((await sheet(page)).includes(claim), await sheet(page));
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForFunction(() => document.getElementById('has_profit_tax').checked);
    assert.equal(await page.isChecked('#claim_expense_chk'), true);
    assert.equal(await page.isVisible('#expense_ui'), true);
    assert.ok((await sheet(page)).includes(claim), await sheet(page));
    await context.close();
  });

  // The hold, the classification tick and the house name parcel 12 by its number.
  for (const [name, act, decision, holdTicks] of [
    ['renumbered', async (page) => {
      await page.click('#land-list-ui .land-card >> nth=0 >> text=Edit');
      await page.fill('#l_kitta', '21');
      await page.click('#btn_same');
    }, 'तथा कि.नं. २१ को जग्गा बैंक कर्जा रोक्का राख्न', [' कि.नं. २१', ' कि.नं. १३']],
    ['removed', async (page, dialogs) => {
      dialogs.answer(true);
      await page.click('#land-list-ui .land-card >> nth=0 >> .land-remove');
    }, 'कि.नं. १३ रामको नाममा दा.खा. हुन आवश्यक निर्णयार्थ पेश ।', [' कि.नं. १३']],
  ]) {
    test(`a hold on a parcel follows it when it is ${name}`, async () => {
      const { context, page, dialogs } = await openDraftingPage(harness, PAGE);
      await addApplicant(page, { name: 'राम' });
      await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
      await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '13' });
      await page.check('#post_rokka_enable');
      await page.locator('#post_rokka_list label', { hasText: 'कि.नं. १२' }).locator('input').check();
      await page.fill('#post_rokka_purpose', 'बैंक कर्जा');
      assert.ok((await sheet(page)).includes('तथा कि.नं. १२ को जग्गा बैंक कर्जा रोक्का राख्न'));
      await act(page, dialogs);
      const text = await sheet(page);
      assert.ok(text.includes(decision), text);
      assert.ok(!text.includes('१२'), text);
      assert.deepEqual(await page.locator('#post_rokka_list label').allInnerTexts(), holdTicks);
      const stored = JSON.parse(await storedText(page, KEY));
      assert.ok(!stored.post_rokka.kittas.includes('12'), JSON.stringify(stored.post_rokka));
      assert.ok(!stored.classification_update.selectedKittas.includes('12'), JSON.stringify(stored.classification_update));
      await context.close();
    });
  }

  test('"Cancel" while editing keeps the parcel; removing work asks first and the last removal comes back', async () => {
    const { context, page, dialogs } = await openDraftingPage(harness, PAGE, { storage: { [KEY]: JSON.stringify(SPLIT_CASE) } });
    const decision = 'कि.नं. १०१ रामको नाममा दा.खा. हुन र कि.नं. १०२ हरिको नाममा बाँकी रहन';
    const card = page.locator('#land-list-ui .land-card >> nth=0');
    await card.locator('text=Edit').click();
    assert.equal(await page.inputValue('#l_kitta'), '12');
    await card.locator('.land-remove').click();
    assert.equal(await page.innerText('#btn_same'), '+ Same', 'the editing ended');
    assert.equal(await page.inputValue('#l_kitta'), '');
    assert.equal(await page.locator('#land-list-ui .land-card').count(), 1);
    assert.equal(await page.locator('#land-list-ui .land-card-badge').innerText(), 'कित्ताकाट भएको');
    assert.ok((await sheet(page)).includes(decision));

    dialogs.answer(false);
    await card.locator('.land-remove').click();
    assert.equal(dialogs.kinds.at(-1), 'confirm');
    assert.equal(await page.locator('#land-list-ui .land-card').count(), 1, 'a refused removal removes nothing');
    dialogs.answer(true);
    await card.locator('.land-remove').click();
    assert.equal(await page.locator('#land-list-ui .land-card').count(), 0);
    assert.equal(JSON.parse(await storedText(page, KEY)).haalKittas['10'], undefined);
    await page.click('#land-list-ui + .entry-undo');
    assert.equal(await page.locator('#land-list-ui .land-card').count(), 1);
    assert.equal(await page.isVisible('.entry-undo'), false);
    assert.ok((await sheet(page)).includes(decision));
    const stored = JSON.parse(await storedText(page, KEY));
    assert.deepEqual(stored.haalKittas['10'].map((row) => row.valuation), [600000, 400000]);

    // an applicant named in an owner list asks too; one that is not goes at once
    const asked = dialogs.seen.length;
    dialogs.answer(true);
    await page.click('.applicant-row >> nth=0 >> .applicant-remove');
    assert.equal(dialogs.seen.length, asked + 1);
    assert.equal(await page.locator('.applicant-row').count(), 0);
    await page.click('#applicant-list-items + .entry-undo');
    assert.deepEqual(await page.locator('.applicant-row > span').allInnerTexts(), ['१. राम']);
    await context.close();
  });

  // Each automatic value: what the clerk sets by hand, an unrelated change and a
  // reload keep it, a change of what it is worked from sets it again.
  for (const [name, byHand, handValue, auto, inputChange, mark] of [
    ['capital-gains tick', (page) => page.uncheck('#has_profit_tax'), (page) => page.isChecked('#has_profit_tax'), true,
      (page) => page.fill('#v_muchulka', '2000000'), '#has_profit_tax_auto'],
    ['late-fee years', (page) => page.fill('#late_fee_years', '5'), (page) => page.inputValue('#late_fee_years'), '3',
      (page) => page.fill('#in_dadate', '2080-05-01'), '#late_fee_auto'],
  ]) {
    test(`the ${name} set by hand stays until its inputs change`, async () => {
      const { context, page } = await openDraftingPage(harness, PAGE, { storage: { [KEY]: JSON.stringify(SPLIT_CASE) } });
      await page.waitForFunction(() => document.getElementById('has_profit_tax').checked);
      assert.equal(await handValue(page), auto);
      assert.equal(await page.isVisible(mark), true, 'marked as worked out');
      await byHand(page);
      const mine = await handValue(page);
      assert.notEqual(mine, auto);
      await page.fill('#decision_extra', 'सर्जमिन');
      assert.equal(await handValue(page), mine, 'an unrelated change keeps it');
      assert.equal(await page.isVisible(mark), false);
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
      await page.waitForFunction(() => document.getElementById('title_list').children.length > 0);
      assert.equal(await handValue(page), mine, 'a reload keeps it');
      await inputChange(page);
      await page.waitForFunction((sel) => !document.querySelector(sel).hidden, mark);
      assert.notEqual(await handValue(page), mine, 'a change of its inputs sets it again');
      await context.close();
    });
  }
});
