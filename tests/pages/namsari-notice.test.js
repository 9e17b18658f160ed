import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import {
  addNoticeApplicant, assertDistrictFromSettings, assertInOrder, assertStagingKept, openDraftingPage, sheetText as sheet, storedText, waitForSheet, withSavedDownload,
} from '../support/drafting.js';
import { convertWithOffice } from '../support/office.js';

const PAGE = '/tippani/namsari suchana aades/';
const KEY = 'namsari_v4';
const OFFICES = 'namsari_offices';
const RESET_QUESTION = 'के तपाइँ सबै विवरण रिसेट गर्न चाहनुहुन्छ? (जिल्ला प्रशासनको ठेगाना सुरक्षित रहनेछ)';
const ORDER_HEADING = 'भूमि प्रशासन अधिकृतबाट जारी भएको हकदावी सम्बन्धी आदेश';
const NOTICE_HEADING = 'हकदावी सम्बन्धी ३५ दिने सार्वजनिक सूचना';
const LETTER_SUBJECT = 'विषय: सूचना टाँस गरी जानकारी पठाइदिनुहुन सम्बन्धमा ।';

const open = (harness, options) => openDraftingPage(harness, PAGE, options);

const stored = (page, key = KEY) => storedText(page, key);
const regenerations = (page) => page.evaluate(() => Number(document.documentElement.dataset.regenerations));

async function typeCase(page) {
  await page.fill('#in_c_n', '45');
  await page.fill('#in_date', '2082.01.04');
  await page.fill('#in_misil', '12');
  await addNoticeApplicant(page, 'राजु थापा');
  await addNoticeApplicant(page, 'रमेश थापा');
  await addNoticeApplicant(page, 'सीता थापा', { type: 'wife', f: 'हरि थापा', gf: 'राम थापा' });
  await page.fill('#in_m_rel', 'बाबु');
  await page.fill('#in_m_name', 'हरि थापा');
  await page.fill('#in_m_date', '2081.01.01');
  await page.click('#btn_add_deceased');
  await page.fill('#l_vdc', 'चौतारा');
  await page.fill('#l_ward', '5');
  await page.fill('#l_kitta', '101');
  await page.click('#btn_same_vdc');
  await page.fill('#l_kitta', '102');
  await page.click('#btn_new_vdc');
  await page.fill('#in_local', 'चौतारा साँगाचोकगढी नगरपालिका');
  await page.fill('#in_s_auth', '5');
  await page.fill('#in_s_ch', '301');
  await page.fill('#in_s_date', '2081.12.20');
  await page.fill('#in_paper', 'गोरखापत्र');
  await page.fill('#in_upadafa', '१ठ');
}

const STATEMENT = 'यसमा काभ्रे जिल्ला धुलिखेल बस्ने राम थापाको नाति हरि थापाको छोरा राजु थापा र रमेश थापा र राम थापाको बुहारी '
  + 'हरि थापाको पत्नी सीता थापाले आफ्नो बाबु हरि थापाको मिति २०८१।०१।०१ मा मृत्यु भएकोले निज जग्गाधनीको नाममा दर्ता रहेको '
  + 'सिन्धुपाल्चोक जिल्ला साविक चौतारा वडा नं. ५ को कि.नं. १०१ र १०२ का जग्गाहरू नामसारी गरिपाउन निवेदन गरेकोमा निज जग्गाधनीको '
  + 'शेषपछिका हकवाला राजु थापा, रमेश थापा र सीता थापाको नाममा नामसारी गरिदिन चौतारा साँगाचोकगढी नगरपालिका ५ नं. वडा कार्यालयको '
  + 'च.नं. ३०१ मिति २०८१।१२।२० को सिफारिसबाट लेखि आएको';

async function openOffices(page) {
  await page.click('#btn_offices');
  await page.waitForSelector('#office_modal.open');
}
const officeRows = (page) => page.$$eval('#office_rows tr', (rows) => rows.map((row) => [
  row.querySelector('.office-sn').value, row.querySelector('.office-name').value,
]));

describe('mutation order, notice and letter page', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('a fresh page shows the order with its blank marks and stores the hidden fiscal-year prefix', async () => {
    const { page, context, outside, consoleErrors } = await open(harness);
    assert.equal(await page.title(), 'नामसारी-आदेश, सूचना र पत्र');
    const text = await sheet(page);
    for (const part of [
      'सङ्घीय मामिला', ORDER_HEADING, 'निवेदक: ....... मिति: ....... मि.नं.: .......',
      'यसमा ....... जिल्ला ....... बस्ने ....... को नाति ....... को छोरा .......ले आफ्नो ....... को मिति ....... मा मृत्यु भएकोले',
      'उपदफा १ख बमोजिम', 'राष्ट्रिय दैनिकमा समेत',
    ]) assert.ok(text.includes(part), `${part}\n in ${text}`);
    assert.equal(await page.getAttribute('#btn_aadesh', 'class'), 'tab-active');
    assert.match(await page.innerText('#office_summary'), /^छानिएका: जिल्ला प्रशासन कार्यालय, जिल्ला समन्वय/);
    const record = JSON.parse(await stored(page));
    assert.deepEqual(record.inputs.find((p) => p.id === 'in_p_s'), { id: 'in_p_s', val: '०८३।८४' });
    assert.deepEqual([record.lands, record.applicants, record.deceasedList], [[], [], []]);
    assert.equal(await page.getAttribute('a[download]', 'href'), '/Mukta.zip');
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(outside, []);
    await context.close();
  });

  test('quick typing regenerates once, 300 ms after the last key', async () => {
    const { page, context } = await open(harness);
    await page.evaluate(() => {
      window.drawTimes = [];
      new MutationObserver(() => window.drawTimes.push(performance.now()))
        .observe(document.documentElement, { attributes: true, attributeFilter: ['data-regenerations'] });
    });
    const before = await regenerations(page);
    // Four keystrokes in one task, so that a loaded machine cannot spread
    // them further apart than the pause.
    const lastKey = await page.evaluate(() => {
      const box = document.getElementById('in_c_n');
      for (const key of '4567') {
        box.value += key;
        box.dispatchEvent(new InputEvent('input', { bubbles: true, data: key, inputType: 'insertText' }));
      }
      return performance.now();
    });
    await page.waitForFunction((n) => Number(document.documentElement.dataset.regenerations) > n, before);
    assert.equal(await regenerations(page), before + 1);
    const drawTimes = await page.evaluate(() => window.drawTimes);
    assert.equal(drawTimes.length, 1);
    assert.ok(drawTimes[0] - lastKey >= 295, `drawn ${drawTimes[0] - lastKey} ms after the last key`);
    assert.equal(JSON.parse(await stored(page)).inputs.find((p) => p.id === 'in_c_n').val, '4567');
    // a staging field alone does not regenerate; adding the entry does
    await page.fill('#in_app_name', 'राम');
    await page.click('#btn_add_app');
    assert.equal(await regenerations(page), before + 2);
    await context.close();
  });

  test('a full case gives the wording in every tab, prints only the current document and survives a reload', async () => {
    const { page, context, consoleErrors } = await open(harness);
    await typeCase(page);
    await page.fill('#in_faraka', 'पुर्जामा नाम फरक');
    await waitForSheet(page, 'पुर्जामा नाम फरक');
    let text = await sheet(page);
    for (const part of [
      ORDER_HEADING, 'निवेदक: राजु थापा, रमेश थापा र सीता थापा मिति: २०८२।०१।०४ मि.नं.: १२',
      `${STATEMENT}मा पुर्जामा नाम फरक भूमि प्रशासन निर्देशिका, २०८१ को दफा १९९ को उपदफा १ठ बमोजिम`, 'गोरखापत्रमा समेत',
    ]) assert.ok(text.includes(part), `${part}\n in ${text}`);
    assert.equal(await page.textContent('#list_apps'), 'राजु थापा (छोरा)×रमेश थापा (छोरा)×सीता थापा (पत्नी)×');
    assert.equal(await page.textContent('#list_lands'), 'चौतारा-5: १०१,१०२×');

    await page.click('#btn_suchana');
    text = await sheet(page);
    assert.ok(text.includes(`${NOTICE_HEADING} मितिः २०८२।०१।०४ ${STATEMENT}मा पुर्जामा नाम फरक यो सुचना प्रकाशित गरिएको छ ।`), text);
    assert.ok(!text.includes(ORDER_HEADING));
    assert.equal(await page.getAttribute('#btn_suchana', 'class'), 'tab-active');
    assert.equal(await page.getAttribute('#btn_aadesh', 'class'), '');

    await page.click('#btn_chithi');
    text = await sheet(page);
    for (const part of [
      'पत्र सङ्ख्या: ०८३।८४', 'चलानी नं: ४५', 'मिति: २०८२।०१।०४', LETTER_SUBJECT,
      'श्री जिल्ला प्रशासन कार्यालय, चौतारा, सिन्धुपाल्चोक।',
      'प्रकाशित काभ्रे जिल्ला धुलिखेल बस्ने राजु थापा, रमेश थापा र सीता थापाले मृतक ज.ध. हरि थापाको नाममा रहेको जग्गा',
      'बोधार्थ: १. श्री जिल्ला समन्वय समितीको कार्यालय, सिन्धुपाल्चोक: सूचना टाँस गरी जानकारी पठाइदिनुहुन ।',
      '३. श्री चौतारा साँगाचोकगढी नगरपालिका, सिन्धुपाल्चोक', '४. श्री चौतारा साँगाचोकगढी नगरपालिका ५ नं. वडा कार्यालय, सिन्धुपाल्चोक',
      '५. श्री गोरखापत्र: सेवा शुल्क',
    ]) assert.ok(text.includes(part), `${part}\n in ${text}`);
    assert.ok(!text.includes(NOTICE_HEADING));

    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('#panel'), false);
    assert.equal(await page.isVisible('.tab-bar'), false);
    const printed = (await page.innerText('body')).replace(/\s+/g, ' ');
    assert.ok(printed.includes(LETTER_SUBJECT) && !printed.includes(ORDER_HEADING) && !printed.includes('मिलाउनुहोस्'));
    assert.equal(await page.$eval('#preview', (el) => getComputedStyle(el).paddingLeft), '0px');
    await page.emulateMedia({ media: 'screen' });

    await page.fill('#in_aadesh_final', 'सम्पादित आदेश राष्ट्रिय दैनिक');
    await page.waitForFunction(() => localStorage.getItem('namsari_v4').includes('सम्पादित आदेश'));
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.getAttribute('#btn_aadesh', 'class'), 'tab-active', 'the view is not stored');
    assert.equal(await page.inputValue('#in_aadesh_final'), 'सम्पादित आदेश राष्ट्रिय दैनिक');
    assert.equal(await page.inputValue('#in_paper'), 'गोरखापत्र');
    assert.equal(await page.textContent('#list_lands'), 'चौतारा-5: १०१,१०२×');
    assert.ok((await sheet(page)).includes('सम्पादित आदेश गोरखापत्र'));
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('the office dialog moves, adds and deletes offices, and stores them only when saved and closed', async () => {
    const { page, context, dialogs } = await open(harness);
    await openOffices(page);
    await page.fill('#office_rows tr[data-id="5"] .office-sn', '2');
    await page.dispatchEvent('#office_rows tr[data-id="5"] .office-sn', 'change');
    assert.deepEqual(await officeRows(page), [
      ['1', 'श्री जिल्ला प्रशासन कार्यालय,'], ['2', 'श्री वडा कार्यालय,'], ['3', 'श्री जिल्ला समन्वय समितीको कार्यालय,'],
      ['4', 'श्री नापी कार्यालय,'], ['5', 'श्री स्थानीय तह (पालिका),'], ['6', 'राष्ट्रिय दैनिक पत्रिका'],
    ]);
    await page.click('#btn_add_office');
    assert.deepEqual((await officeRows(page)).at(-1), ['7', 'नयाँ कार्यालयको नाम']);
    assert.equal(await page.inputValue('#office_rows tr:last-child .office-addr'), 'सिन्धुपाल्चोक');
    await page.fill('#office_rows tr:last-child .office-name', 'श्री <b>मालपोत</b>,');
    dialogs.answer(false);
    await page.click('#office_rows tr[data-id="3"] .office-delete');
    assert.equal((await officeRows(page)).length, 7);
    dialogs.answer(true);
    await page.click('#office_rows tr[data-id="3"] .office-delete');
    assert.equal((await officeRows(page)).length, 6);
    assert.deepEqual(dialogs.seen, ['के तपाइँ यो कार्यालय हटाउन चाहनुहुन्छ?', 'के तपाइँ यो कार्यालय हटाउन चाहनुहुन्छ?']);
    assert.equal(await stored(page, OFFICES), null, 'nothing is stored before save and close');

    await page.click('#btn_save_offices');
    assert.equal(await page.isVisible('#office_modal'), false);
    const list = JSON.parse(await stored(page, OFFICES));
    assert.deepEqual(list.map((o) => o.sn), [1, 2, 3, 5, 6, 7]);
    assert.match(await page.innerText('#office_summary'), /वडा कार्यालय, जिल्ला समन्वय .* <b>मालपोत<\/b>$/);

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.click('#btn_chithi');
    const text = await sheet(page);
    assert.ok(text.includes('बोधार्थ: १. श्री ....... ....... नं. वडा कार्यालय, सिन्धुपाल्चोक'), text);
    assert.ok(text.includes('५. श्री <b>मालपोत</b>, सिन्धुपाल्चोक'), text);
    assert.equal(await page.locator('#preview b:text-is("मालपोत")').count(), 0);

    // nothing ticked: the red message and the addressee as blank marks
    await openOffices(page);
    for (const box of await page.$$('#office_rows .office-checked')) await box.uncheck();
    await page.click('#btn_save_offices');
    assert.equal(await page.innerText('#office_summary'), 'कुनै पनि कार्यालय छानिएको छैन !');
    assert.equal(await page.$eval('#office_summary span', (el) => getComputedStyle(el).color), 'rgb(255, 0, 0)');
    const letter = await sheet(page);
    assert.ok(letter.includes(`${LETTER_SUBJECT} ....... .......। प्रस्तुत`), letter);
    await context.close();
  });

  test('Reset: Cancel keeps everything; OK keeps the district administration address and brings back the built-ins', async () => {
    const { page, context, dialogs } = await open(harness);
    await addNoticeApplicant(page, 'राम');
    await page.fill('#in_suchana_final', 'बदलिएको');
    await openOffices(page);
    await page.fill('#office_rows tr[data-id="1"] .office-addr', 'धुलिखेल, काभ्रे');
    dialogs.answer(true);
    await page.click('#office_rows tr[data-id="4"] .office-delete');
    await page.click('#btn_save_offices');
    await page.waitForFunction(() => localStorage.getItem('namsari_v4')?.includes('बदलिएको'));
    const before = [await stored(page), await stored(page, OFFICES)];

    dialogs.answer(false);
    await page.click('#btn_reset');
    assert.equal(dialogs.seen.at(-1), RESET_QUESTION);
    assert.deepEqual([await stored(page), await stored(page, OFFICES)], before);

    dialogs.answer(true);
    await Promise.all([page.waitForEvent('load'), page.click('#btn_reset')]);
    await page.waitForSelector('html[data-ready="true"]');
    const offices = JSON.parse(await stored(page, OFFICES));
    assert.deepEqual(offices.map((o) => [o.id, o.addr]), [
      [1, 'धुलिखेल, काभ्रे'], [2, 'सिन्धुपाल्चोक'], [3, 'सिन्धुपाल्चोक'], [4, 'सिन्धुपाल्चोक'], [5, 'सिन्धुपाल्चोक'], [6, ''],
    ]);
    assert.equal(offices[5].name, 'पत्रिका');
    assert.equal(await page.textContent('#list_apps'), '');
    assert.ok((await page.inputValue('#in_suchana_final')).startsWith(' यो सुचना प्रकाशित गरिएको छ ।'));
    assert.ok((await page.inputValue('#in_aadesh_final')).startsWith('भूमि प्रशासन निर्देशिका, २०८१'));
    await context.close();
  });

  test('the Word file opened by LibreOffice holds the letterhead and the three documents in order', async () => {
    const { page, context } = await open(harness);
    await typeCase(page);
    await page.fill('#in_paper', '');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn_word')]);
    assert.equal(download.suggestedFilename(), 'नामसारी_सूचना_राजु थापा.doc');
    await withSavedDownload(download, 'notice.doc', async (file) => {
      const bytes = await readFile(file);
      assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
      const html = bytes.toString('utf8');
      assert.ok(html.includes('urn:schemas-microsoft-com:office:word'));
      const text = (await convertWithOffice(file)).replace(/\s+/g, ' ');
      assertInOrder(text, ['भूमि प्रशासन कार्यालय', 'भूमि प्रशासन अधिकृतबाट जारी भएको आदेश', `${STATEMENT} ।`,
        'उपदफा १ठ बमोजिम', '.........मा समेत', 'भूमि प्रशासन कार्यालय', NOTICE_HEADING, 'भूमि प्रशासन कार्यालय', 'विषय: सूचना टाँस गरी जानकारी पठाइदिने सम्बन्धमा ।',
        'श्री जिल्ला प्रशासन कार्यालय, चौतारा, सिन्धुपाल्चोक प्रस्तुत', '५. श्री .........: सेवा शुल्क']);
    });
    await context.close();
  });

  test('typed markup prints as text', async () => {
    const { page, context, consoleErrors } = await open(harness);
    await addNoticeApplicant(page, '<img src=x onerror=alert(1)>');
    await page.fill('#in_local', '<b>पालिका</b>');
    await page.fill('#in_paper', '$&');
    // the newspaper is put in literally
    await waitForSheet(page, '$&मा समेत');
    const text = await sheet(page);
    assert.ok(text.includes('<img src=x onerror=alert(1)>'));
    assert.ok(text.includes('गरिदिन <b>पालिका</b> ....... नं. वडा'), text);
    assert.equal(await page.locator('#preview img:not([src^="data:"]), #preview b:text-is("पालिका")').count(), 0);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('unreadable stored values are kept under ".corrupt" and the page starts from its defaults', async () => {
    const { page, context, warnings, consoleErrors } = await open(harness, { storage: { [KEY]: '{"lands": [1', [OFFICES]: '{"not": "a list"}' } });
    assert.equal(await stored(page, `${KEY}.corrupt`), '{"lands": [1');
    assert.equal(await stored(page, `${OFFICES}.corrupt`), '{"not": "a list"}');
    assert.ok(warnings.some((w) => w.includes(KEY)) && warnings.some((w) => w.includes(OFFICES)), warnings.join('\n'));
    assert.ok((await sheet(page)).includes(ORDER_HEADING));
    assert.match(await page.innerText('#office_summary'), /^छानिएका: जिल्ला प्रशासन कार्यालय,/);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('the applicant district starts from the office settings, and Reset puts it back', async () => {
    await assertDistrictFromSettings(harness, PAGE, {
      box: '#in_dist', key: KEY,
      stored: (district) => ({ lands: [], applicants: [], deceasedList: [], inputs: [{ id: 'in_dist', val: district }] }),
    });
  });

  test('entries typed but not added are kept with the case across going Home and a reload', async () => {
    const { context, page } = await open(harness);
    await assertStagingKept(harness, page, PAGE, {
      '#in_app_name': 'गीता थापा', '#in_rel_type': 'daughter', '#in_addr': 'धुलिखेल', '#in_f': 'हरि थापा', '#in_gf': 'राम थापा',
      '#in_m_rel': 'बाबु', '#in_m_name': 'हरि थापा', '#in_m_date': '2080.1.2', '#l_vdc': 'चौतारा', '#l_ward': '5', '#l_kitta': '101',
    }, 'गीता थापा');
    await context.close();
  });
});
