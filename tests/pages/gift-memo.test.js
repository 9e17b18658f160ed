import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import {
  addApplicant, addParcel, downloadWordFile, openDraftingPage, printedPageSizes, sheetText, storedText, waitForSheet,
} from '../support/drafting.js';

const PAGE = '/tippani/seba%20dakhila%20kharej/';
const KEY = 'malpot_sheba_v3';
const SETTINGS = JSON.stringify({ ministry: 'भूमि व्यवस्था मन्त्रालय', office: 'मालपोत कार्यालय चौतारा', def_dist: 'काभ्रेपलाञ्चोक' });

// One parcel valued 2,00,000 and a house, as the valuation dialog leaves them.
const VALUED_CASE = {
  applicants: [{ id: 1, name: 'सीता', f: 'राम', gf: '', dist: 'सिन्धुपाल्चोक', addr: 'चौतारा', relType: 'husband' }],
  owners: ['राम'],
  lands: [{ id: 7, vdc: 'स्याउले', ward: '3', kitta: '12', r: '1', a: '', p: '', d: '', sqm: '', area: '१-०-०-०', road: 'कच्ची मोटरबाटो', class: 'कृषि', rate: 200000 }],
  baseValuations: { 7: 200000 },
  houseEntries: [{ kitta: '12', count: '१', price: '1,00,000' }],
  svcPerc: '', profitPerc: '',
};

const sheet = (page) => sheetText(page, '#tippani-preview');

const CHAUTARA = 'चौतारा साँगाचोकगढी नगरपालिका';
// A small dataset: स्याउले lies in ward 2 of one local level, which has a road for its
// wards 1 to 5 (named under `oldW`) and one for the whole level.
const DATASET = JSON.stringify({
  districts: [{ id: 'd1', name: 'सिन्धुपाल्चोक', locals: [
    { id: 'L1', name: CHAUTARA, mapping: [{ wardNo: '2', links: [{ vdc: 'स्याउले', oldW: '1-9' }] }] },
  ] }],
  valuations: [
    { lId: 'L1', scope: 'all', targets: 'सबै पालिका', road: 'कच्ची मोटरबाटो', price: '400000' },
    { lId: 'L1', scope: 'specific', targets: [{ vdc: 'स्याउले', oldW: '1-5' }], road: 'कालोपत्रे', price: '1000000' },
  ],
});
const withDataset = (context) => context.route('**/registration/land_valuation_final.json',
  (route) => route.fulfill({ status: 200, contentType: 'application/json', body: DATASET }));
const dialog = '.valuation-dialog';

describe('post-life gift-deed mutation memo', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('a case through the form gives the memo with the automatic late fee, and a reload restores ticks, enabling and the deceased owner', async () => {
    const { context, page, dialogs, consoleErrors } = await openDraftingPage(harness, PAGE);
    assert.equal(await page.title(), 'शेषपछिको बकसपत्र दाखिला खारेज टिप्पणी');
    assert.equal(await page.isEnabled('#profit_perc'), false);
    await page.fill('#in_danum', '45');
    await page.fill('#in_dadate', '2080-07-15');
    await page.fill('#in_misnum', '9');
    await page.fill('#in_ranum', '120');
    await page.fill('#in_parit_date', '2075-02-03');
    await addApplicant(page, { name: 'सीता', f: 'राम', gf: 'हरि', addr: 'मेलम्ची', rel: 'husband' });
    dialogs.answer('राम');
    await page.click('#btn_add_owner');
    dialogs.answer('गीता');
    await page.click('#btn_add_owner');
    assert.deepEqual(await page.locator('#owner-list .chip').allInnerTexts(), ['राम✕', 'गीता✕']);
    await page.selectOption('#dead_owner_select', 'राम');
    await page.fill('#death_date', '2080-01-15');
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '13' });
    await page.fill('#land-list-ui .land-card >> nth=0 >> input >> nth=0', '1');
    // a hold on parcel 12: the fields and the choice stay after saving
    await page.click('#rokka-kitta-selector .rokka-card >> nth=0');
    await page.check('input[name="r_status"][value="yes"]');
    await page.fill('#r_auth', 'बैंक');
    await page.fill('#r_chanum', '5');
    await page.fill('#r_date', '2079-01-02');
    await page.click('#btn_add_rokka');
    assert.equal(await page.inputValue('#r_auth'), 'बैंक');
    assert.equal(await page.locator('#rokka-kitta-selector .rokka-card >> nth=0').evaluate((el) => getComputedStyle(el).backgroundColor), 'rgb(204, 251, 241)');
    await page.check('#is_3_gen');
    await page.check('#has_profit');
    // removing another owner keeps the deceased owner chosen
    await page.click('#owner-list .chip >> nth=1');
    assert.equal(await page.inputValue('#dead_owner_select'), 'राम');
    const text = await sheet(page);
    for (const expected of [
      'टिप्पणी र आदेश मि.नं. ९ मितिः .......',
      'पतिको नाम ससुराको नाम स्थायी ठेगाना १ सीता राम हरि मेलम्ची, सिन्धुपाल्चोक',
      'उल्लिखित निवेदकले रामको नाममा जग्गाधनी श्रेस्ता कायम रहेको सिन्धुपाल्चोक जिल्ला साविक स्याउले वडा नं. ३ को कि.नं. १२ र १३ का जग्गाहरू र.नं. १२० मिति २०७५।०२।०३ को पारित शेषपछिको बकसपत्र लिखत बमोजिम दाखिला खारेज गरिपाउन द.नं. ४५ मिति २०८०।०७।१५ मा निवेदन गर्नुभएको ।',
      'उल्लिखित कित्ता जग्गाहरू मोठ कायम रहेको, कि.नं. १२ बैंकको च.नं. ५ मिति २०७९।०१।०२ को पत्रले रोक्का रहेको र कि.नं. १३ रोक्का नरहेको व्यहोरा मोठ तथा कम्प्युटर फाँटबाट',
      'माग भएका जग्गाहरूको मुल्याङ्कन को आधारमा देहाय बमोजिम मुल्याङ्कन कायम हुने ।',
      '१ स्याउले ३ १२ १-०-०-० ....... / ....... ० २ स्याउले ३ १३ ० ....... / ....... ० जम्मा न्युनत्तम मुल्याङ्कन: ० अक्षरेपि: शुन्य मात्र ।',
      'यसमा रामको मिति २०८०।०१।१५ मा मृत्यु भएको तथा अन्य उल्लिखित प्रमाणहरू को आधारमा कुल थैली रू. ० (शुन्य रूपैयाँ) को राजिनामा सरह ०.३% ले हुने रू. ० (शुन्य रूपैयाँ) सेवा शुल्क, ७.५% ले हुने रू. ० (शुन्य रूपैयाँ) लाभकर र १ वर्षको मुलुकी देवानी संहिता २०७४ को दफा ४२९(४) बमोजिम विलम्व शुल्क रू. ५०० (पाँच सय रूपैयाँ) असुल भई कि.नं. १२ र १३ निवेदक सीताको नाममा दा.खा. हुन निर्णयार्थ पेश ।',
    ]) assert.ok(text.includes(expected), `${expected}\n---\n${text}`);
    assert.equal(await page.isChecked('#has_bilamba'), true, 'six months after the death');
    assert.equal(await page.inputValue('#bilamba_years'), '१');
    const record = JSON.parse(await storedText(page, KEY));
    assert.deepEqual([record.deathOwner, record.is3Gen, record.hasProfit, record.hasBilamba, record.owners], ['राम', true, true, true, ['राम']]);
    assert.deepEqual(record.rokkaEntries.map((e) => [e.kittaIds, e.isRokka, e.selectedForFukuwa]), [[[record.lands[0].id], true, false]]);
    assert.ok(!('r_status' in record) && !('global_area_type' in record), 'the radios are not kept');

    // one day earlier is five months and 29 days: the tick goes again
    await page.fill('#in_dadate', '2080-07-14');
    assert.equal(await page.isChecked('#has_bilamba'), false);
    assert.equal(await page.isVisible('#bilamba_years'), false);
    await page.fill('#in_dadate', '2080-07-15');

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await sheet(page), text);
    assert.equal(await page.inputValue('#dead_owner_select'), 'राम');
    for (const id of ['#is_3_gen', '#has_profit', '#has_bilamba']) assert.equal(await page.isChecked(id), true, id);
    assert.equal(await page.isEnabled('#profit_perc'), true);
    assert.equal(await page.isEnabled('#has_profit'), true);
    assert.equal(await page.isVisible('#bilamba_years'), true);
    assert.equal(await page.isChecked('input[name="r_status"][value="no"]'), true, 'the hold radio starts at its default');
    await page.uncheck('#is_3_gen');
    assert.equal(await page.isEnabled('#profit_perc'), false);
    assert.ok((await sheet(page)).includes('को अंशवण्डा सरह ०.३% ले हुने रू. ० (शुन्य रूपैयाँ) सेवा शुल्क र १ वर्षको'));
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a case through the form and the valuation dialog: rate from the dataset, houses, and the memo redrawn when the houses change and the dialog closes', async () => {
    const { context, page, consoleErrors } = await openDraftingPage(harness, PAGE, { prepare: withDataset });
    await page.waitForFunction(() => document.querySelectorAll('#vdc_list option').length > 0);
    await addApplicant(page, { name: 'सीता' });
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    await page.fill('#land-list-ui .land-card >> nth=0 >> input >> nth=1', '8');
    await page.click('#btn_valuation');
    assert.equal(await page.innerText(`${dialog} h2`), 'न्युनत्तम मुल्याङ्कन र घरबाटो विवरण');
    const recommendation = `${dialog} .vd-recommendation >> nth=0`;
    assert.deepEqual(await page.$$eval(`${recommendation} >> input`, (inputs) => inputs.map((i) => i.value)), [CHAUTARA, '२', '', '']);
    const item = `${dialog} .vd-item >> nth=0`;
    assert.deepEqual(await page.$$eval(`${item} >> td`, (cells) => cells.slice(0, 2).map((c) => c.innerText)), ['१२', '०-८-०-०']);
    assert.deepEqual(await page.$$eval(`${item} >> datalist option`, (os) => os.map((o) => o.value)), ['कालोपत्रे', 'कच्ची मोटरबाटो']);
    await page.fill(`${item} >> input[aria-label="बाटोको प्रकार (Road)"]`, 'कालोपत्रे');
    assert.equal(await page.inputValue(`${item} >> input[aria-label="दर (Rate)"]`), '१००००००');
    assert.equal(await page.inputValue(`${item} >> input[aria-label="कुल थैली"]`), '५०००००');
    await page.fill(`${recommendation} >> input >> nth=2`, '120');
    await page.fill(`${recommendation} >> input >> nth=3`, '2080-01-05');
    const record = JSON.parse(await storedText(page, KEY));
    assert.deepEqual(record.baseValuations, { [record.lands[0].id]: 500000 }, 'stored at once');
    assert.ok((await sheet(page)).includes('अक्षरेपि: शुन्य मात्र ।'), 'the memo waits for the houses or the close');
    await page.click(`${dialog} button:has-text("+ घर थप्नुहोस्")`);
    const house = `${dialog} .vd-house >> nth=0`;
    await page.selectOption(`${house} >> select`, '12');
    await page.fill(`${house} >> input >> nth=0`, '2');
    await page.fill(`${house} >> input[aria-label="मुल्य (रू.)"]`, '5,00,000');
    await waitForSheet(page, 'कि.नं. १२ मा रहेको २ वटा घरको मूल्य रू ५,००,००० (पाँच लाख रूपैयाँ) समेत गरि हुन आउने', '#tippani-preview');
    await page.click(`${dialog} button:has-text("सुरक्षित गरी बन्द गर्नुहोस्")`);
    assert.equal(await page.isVisible(dialog), false);
    const text = await sheet(page);
    for (const expected of [
      `${CHAUTARA} वडा नं. २ कार्यालयको च.नं. १२० मिति २०८०।०१।०५ को घरबाटो सिफारिस को आधारमा देहाय बमोजिम मुल्याङ्कन कायम हुने ।`,
      '१ स्याउले ३ १२ ०-८-०-० कालोपत्रे / ....... ५,००,००० जम्मा न्युनत्तम मुल्याङ्कन: ५,००,००० अक्षरेपि: पाँच लाख मात्र ।',
      'यसमा अन्य उल्लिखित प्रमाणहरू को आधारमा कि.नं. १२ मा रहेको २ वटा घरको मूल्य रू ५,००,००० (पाँच लाख रूपैयाँ) समेत गरि हुन आउने कुल थैली रू. १०,००,००० (दस लाख रूपैयाँ) को अंशवण्डा सरह ०.३% ले हुने रू. ३,००० (तीन हजार रूपैयाँ) सेवा शुल्क असुल भई कि.नं. १२ निवेदक सीताको नाममा दा.खा. हुन निर्णयार्थ पेश ।',
    ]) assert.ok(text.includes(expected), `${expected}\n---\n${text}`);
    // a removed house redraws the memo at once
    await page.click('#btn_valuation');
    await page.click(`${dialog} .vd-house >> nth=0 >> button`);
    await waitForSheet(page, 'को आधारमा कुल थैली रू. ५,००,००० (पाँच लाख रूपैयाँ) को अंशवण्डा', '#tippani-preview');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('changing the area system leaves a parcel\'s area text until one of its area fields is edited', async () => {
    const { context, page } = await openDraftingPage(harness, PAGE);
    // the former VDCs of the office district, completed by Tab once one is left
    assert.ok(await page.locator('#vdc_list option').count() > 1);
    await page.fill('#l_vdc', 'इर्');
    await page.press('#l_vdc', 'Tab');
    assert.equal(await page.inputValue('#l_vdc'), 'इर्खु');
    await addParcel(page, { vdc: 'इर्खु', ward: '3', kitta: '12' });
    const card = '#land-list-ui .land-card >> nth=0';
    assert.deepEqual(await page.locator(`${card} >> input`).evaluateAll((els) => els.map((el) => el.placeholder)), ['र', 'आ', 'पै', 'दा']);
    await page.fill(`${card} >> input >> nth=1`, '8');
    await waitForSheet(page, '१ इर्खु ३ १२ ०-८-०-०', '#tippani-preview');
    await page.check('input[name="global_area_type"][value="metric"]');
    assert.deepEqual(await page.locator(`${card} >> input`).evaluateAll((els) => els.map((el) => el.placeholder)), ['व.मि.']);
    assert.ok((await sheet(page)).includes('१ इर्खु ३ १२ ०-८-०-०'));
    assert.equal(JSON.parse(await storedText(page, KEY)).lands[0].area, '०-८-०-०');
    await page.fill(`${card} >> input`, '100');
    await waitForSheet(page, '१ इर्खु ३ १२ १०० व.मि.', '#tippani-preview');
    await page.fill(`${card} >> input`, '');
    await waitForSheet(page, '१ इर्खु ३ १२ ० व.मि.', '#tippani-preview');
    await context.close();
  });

  test('the entry forms speak the page\'s own alerts and labels', async () => {
    const { context, page, dialogs } = await openDraftingPage(harness, PAGE);
    await page.click('#btn_add_app');
    await page.click('#btn_same');
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    await page.check('input[name="r_status"][value="yes"]');
    await page.click('#btn_add_rokka');
    await page.click('#rokka-kitta-selector .rokka-card >> nth=0');
    await page.fill('#r_auth', 'बैंक');
    await page.click('#btn_add_rokka');
    assert.deepEqual(dialogs.seen, ['निवेदकको नाम खाली छ', 'गा.वि.स. र कि.नं. अनिवार्य छ', 'रोक्काको विवरण अपुरो छ', 'रोक्काको विवरण अपुरो छ']);
    await addApplicant(page, { name: 'सीता' });
    await page.click('#applicant-list-items button:has-text("Edit")');
    assert.equal(await page.innerText('#btn_add_app'), 'Update गर्नुहोस्');
    await page.fill('#temp_app_name', 'सीता देवी');
    await page.click('#btn_add_app');
    assert.equal(await page.innerText('#btn_add_app'), '+ थप्नुहोस्');
    await page.click('#land-list-ui button:has-text("Edit")');
    assert.deepEqual([await page.innerText('#btn_same'), await page.innerText('#btn_new')], ['Update', '+ New']);
    await page.fill('#l_kitta', '14');
    await page.click('#btn_new');
    assert.equal(await page.innerText('#btn_same'), '+ Same');
    assert.ok((await sheet(page)).includes('कि.नं. १४ निवेदक सीता देवीको नाममा'));
    await context.close();
  });

  test('a stored case with empty rates prints the default rates, and Clear All asks first and removes only its own record', async () => {
    const { context, page, dialogs } = await openDraftingPage(harness, PAGE, {
      storage: { [KEY]: JSON.stringify(VALUED_CASE), global_office_settings: SETTINGS },
    });
    assert.deepEqual([await page.inputValue('#svc_perc'), await page.inputValue('#profit_perc')], ['0.3', '7.5']);
    assert.ok((await sheet(page)).includes('कि.नं. १२ मा रहेको एउटा घरको मूल्य रू १,००,००० (एक लाख रूपैयाँ) समेत गरि हुन आउने कुल थैली रू. ३,००,००० (तीन लाख रूपैयाँ) को अंशवण्डा सरह ०.३% ले हुने रू. ९०० (नौ सय रूपैयाँ) सेवा शुल्क असुल भई'), await sheet(page));
    assert.ok((await sheet(page)).includes('काभ्रेपलाञ्चोक जिल्ला'), 'the district of the office settings');
    dialogs.answer(false);
    await page.click('#btn_reset');
    assert.equal(dialogs.seen.at(-1), 'सबै मेटाउन चाहनुहुन्छ?');
    assert.ok(JSON.parse(await storedText(page, KEY)).lands.length, 'refused: the case stays');
    dialogs.answer(true);
    await Promise.all([page.waitForNavigation(), page.click('#btn_reset')]);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await storedText(page, 'global_office_settings'), SETTINGS);
    assert.equal(await page.locator('#land-list-ui .land-card').count(), 0);
    assert.ok((await sheet(page)).includes('र.नं. .... मिति .... को पारित'));
    await context.close();
  });

  test('keeps a corrupt record aside, prints typed markup as text, prints on A4 and exports a Word file with letterhead and decision', async () => {
    const { context, page, warnings } = await openDraftingPage(harness, PAGE, { storage: { [KEY]: '{not json', global_office_settings: SETTINGS } });
    assert.equal(await storedText(page, `${KEY}.corrupt`), '{not json');
    assert.ok(warnings.some((w) => w.includes(KEY)), warnings.join('\n'));
    await addApplicant(page, { name: 'सीता  देवी', f: '<b>राम</b>' });
    await addParcel(page, { vdc: 'स्याउले', ward: '3', kitta: '12' });
    await page.fill('#decision_extra', '<img src=x onerror=alert(1)>');
    const text = await sheet(page);
    assert.ok(text.includes('<b>राम</b>'), text);
    assert.ok(text.includes('तथा <img src=x onerror=alert(1)>को आधारमा'), text);
    assert.equal(await page.locator('#tippani-preview img[src="x"]').count(), 0);

    const word = await downloadWordFile(page);
    assert.equal(word.name, 'सीता_देवी_Seba_Tippani.doc');
    assert.ok(word.raw.startsWith('\ufeff') && word.raw.includes('size: 21cm 29.7cm; margin: 1.27cm 1.27cm 1.27cm 3.175cm;'));
    assert.ok(word.raw.includes('<img src="data:image/') && !word.raw.includes('<img src=x'), 'the emblem, and typed markup as text');
    for (const expected of ['नेपाल सरकार', 'भूमि व्यवस्था मन्त्रालय', 'मालपोत कार्यालय चौतारा', 'टिप्पणी र आदेश',
      'कि.नं. १२ निवेदक सीता देवीको नाममा दा.खा. हुन निर्णयार्थ पेश ।']) assert.ok(word.office.includes(expected), `${expected}\n---\n${word.office}`);

    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('.input-column'), false);
    assert.equal(await page.$eval('#tippani-preview', (el) => getComputedStyle(el).paddingLeft), '0px');
    const boxes = await printedPageSizes(page);
    assert.ok(boxes.length >= 1);
    for (const box of boxes) assert.deepEqual(box, [595, 842], 'A4 portrait in points');
    await context.close();
  });
});
