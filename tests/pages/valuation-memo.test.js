import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';
import { storedText } from '../support/drafting.js';
import { convertWithOffice } from '../support/office.js';

const MEMO = '/tippani/template.html';
const DATASET = '**/registration/land_valuation_final.json';
const LETTERHEAD = '**/reuse/letterhead.js';
const KEY = 'valuation_persistence';
const REQUIRED = 'गा.वि.स. र कित्ता अनिवार्य छ';
const RESET_QUESTION = 'के तपाईं भरिएको सबै विवरण मेटाउन चाहनुहुन्छ? यो फिर्ता हुने छैन।';
const EMPTY_PARAGRAPH = 'सिफारिस पत्रको विवरण भर्नुहोस्...';
const PARAGRAPH_END = 'को आधारमा तपशिलका कित्ता जग्गाहरूको न्युनतम मूल्याङ्कन निम्न बमोजिम हुने देखिन्छ ।';
const CLASSIFIED = ' र जग्गाको वर्गिकरण समेत';
const INDRAWATI = 'इन्द्रावती गाउँपालिका';
const CHAUTARA = 'चौतारा साँगाचोकगढी नगरपालिका';

async function ready(page) {
  await page.waitForSelector('html[data-ready="true"]');
}

async function open(harness, { missing = [], settings } = {}) {
  const session = await harness.newPage();
  for (const pattern of missing) {
    await session.context.route(pattern, (route) => route.fulfill({ status: 404, body: 'not found' }));
  }
  if (settings) {
    await session.context.addInitScript((record) => {
      localStorage.setItem('global_office_settings', JSON.stringify(record));
    }, settings);
  }
  await session.page.setViewportSize({ width: 1400, height: 1000 });
  await session.page.goto(harness.url(MEMO));
  await ready(session.page);
  return { ...session, dialogs: answerDialogs(session.page, { otherwise: 'dismiss' }) };
}

async function reload(page) {
  await page.reload();
  await ready(page);
}

const stored = async (page) => JSON.parse(await storedText(page, KEY));
const options = (page, id) => page.$$eval(`#${id} option`, (os) => os.map((o) => o.value));
const paragraph = (page) => page.textContent('#out_paragraph');
const footer = async (page) => [await page.textContent('#total_words'), await page.textContent('#total_figure')];
// Body rows of the document's table as the reader sees them (the area's two lines joined by "|").
const tableRows = (page) => page.$$eval('#memo_body tr', (trs) => trs.map((tr) => [...tr.cells]
  .filter((td) => !td.classList.contains('no-print'))
  .map((td) => [...td.childNodes].map((n) => n.textContent).filter((t) => t !== '').join('|'))));
const recRows = (page) => page.$$eval('#rec_body tr', (trs) => trs.map((tr) => [
  tr.cells[0].textContent, tr.cells[1].textContent,
  tr.querySelector('.rec-chalaani').value, tr.querySelector('.rec-date').value,
]));

// Fills the parcel section; `rapd` is [ropani, aana, paisa, dam], `sqm` switches to square metres.
async function fillParcel(page, { vdc, ward, kitta, rapd, sqm, road, category, price }) {
  if (vdc !== undefined) await page.fill('#old_vdc', vdc);
  if (ward !== undefined) await page.fill('#ward', ward);
  if (kitta !== undefined) await page.fill('#kitta', kitta);
  if (rapd) {
    await page.check('input[name="areaType"][value="traditional"]');
    for (const [id, value] of [['#ropani', rapd[0]], ['#aana', rapd[1]], ['#paisa', rapd[2]], ['#dam', rapd[3]]]) {
      await page.fill(id, value);
    }
  }
  if (sqm !== undefined) {
    await page.check('input[name="areaType"][value="sqm"]');
    await page.fill('#sqm_val', sqm);
  }
  if (road !== undefined) await page.fill('#road', road);
  if (category !== undefined) await page.fill('#category', category);
  if (price !== undefined) await page.fill('#pricePerRopani', price);
}

async function typeLetter(page, row, { number, date }) {
  const tr = page.locator('#rec_body tr').nth(row);
  if (number !== undefined) await tr.locator('.rec-chalaani').fill(number);
  if (date !== undefined) await tr.locator('.rec-date').fill(date);
}

describe('valuation memo page', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('values parcels at the dataset\'s rates, names the filled letters and keeps it all across a reload', async () => {
    const { page, context, dialogs, outside, consoleErrors } = await open(harness);
    assert.equal(await page.textContent('title'), 'न्युनतम मुल्याङकन रिपोर्ट ');
    assert.equal(await paragraph(page), EMPTY_PARAGRAPH);
    assert.deepEqual(await footer(page), ['जम्मा : शुन्य रूपैँया मात्र', '०.००']);
    assert.equal(await page.inputValue('#fy'), '०८३/८४');
    assert.equal(await page.isVisible('#rec_note'), true);
    assert.equal(await page.textContent('.common-ministry'), 'भूमि व्यवस्था, सहकारी, संघीय मामिला तथा सामान्य प्रशासन मन्त्रालय');
    assert.deepEqual(await options(page, 'road_list'), ['नभएको', 'गोरेटो बाटो', 'कच्ची बाटो', 'पक्की बाटो']);
    const vdcs = await options(page, 'vdc_list');
    assert.ok(vdcs.includes('कुन्चोक') && vdcs.includes('घोर्थली') && new Set(vdcs).size === vdcs.length);

    // Tab completes the former VDC and the road; the ward places the parcel in
    // इन्द्रावती, whose municipality-wide rate is proposed, not another local level's.
    await page.fill('#old_vdc', 'कुन्');
    await page.press('#old_vdc', 'Tab');
    assert.equal(await page.inputValue('#old_vdc'), 'कुन्चोक');
    await fillParcel(page, { ward: '3', kitta: '12', rapd: ['', '8', '', ''] });
    assert.deepEqual(await recRows(page), [[INDRAWATI, '२', '', '']]);
    assert.equal(await page.isVisible('#rec_note'), false);
    assert.deepEqual(await options(page, 'road_list'), ['अन्य मोटरबाटो']);
    await page.fill('#road', 'अन्य');
    await page.press('#road', 'Tab');
    assert.equal(await page.inputValue('#road'), 'अन्य मोटरबाटो');
    assert.equal(await page.inputValue('#pricePerRopani'), '५०००००');
    assert.equal(await page.inputValue('#ward'), '३', 'Latin digits become Devanagari on leaving the field');
    await page.click('#add_new');
    for (const id of ['#old_vdc', '#ward', '#kitta', '#aana', '#road', '#category', '#pricePerRopani']) {
      assert.equal(await page.inputValue(id), '', id);
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'old_vdc');

    // A class picks its row's rate and marks the land classified.
    await fillParcel(page, { vdc: 'स्याउले', ward: '२', kitta: '40', sqm: '254.37', road: 'नभएको', category: 'आवासीय' });
    assert.equal(await page.inputValue('#pricePerRopani'), '३०००००');
    assert.equal(await page.isChecked('#is_classified'), true);
    await page.click('#add_same');
    assert.equal(await page.inputValue('#old_vdc'), 'स्याउले');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'kitta');

    await page.fill('#kitta', '');
    await page.click('#add_same');
    assert.deepEqual(dialogs.seen, [REQUIRED]);

    // Only the letter with both number and date is named.
    assert.deepEqual(await recRows(page), [[INDRAWATI, '२', '', ''], [CHAUTARA, '१', '', '']]);
    await typeLetter(page, 0, { number: '7' });
    await typeLetter(page, 1, { number: '12', date: '2082.01.04' });
    assert.deepEqual((await recRows(page))[1], [CHAUTARA, '१', '१२', '२०८२।०१।०४']);
    const named = `${CHAUTARA} वडा नं. १ को च.नं. १२ मिति २०८२।०१।०४ को घरबाटो सिफारिस${CLASSIFIED}${PARAGRAPH_END}`;
    assert.equal(await paragraph(page), named);

    assert.deepEqual(await tableRows(page), [
      ['१', '', 'कुन्चोक', '३', '१२', '०-८-०-०|(२५४.३७ व.मि)', 'अन्य मोटरबाटो', '', '५,००,०००', '२,५०,०००'],
      ['२', '', 'स्याउले', '२', '४०', '२५४.३७ व.मि', 'नभएको', 'आवासीय', '३,००,०००', '१,५०,०००'],
    ]);
    assert.equal(await page.$eval('#memo_body tr small', (el) => el.textContent), '(२५४.३७ व.मि)');
    assert.deepEqual(await footer(page), ['जम्मा : चार लाख रूपैँया मात्र', '४,००,०००']);

    // A deleted parcel stays deleted; the rest, the letters, the class mark and the year come back.
    await page.fill('#fy', '०८२/८३');
    await page.click('#memo_body tr:nth-child(1) .del-parcel');
    await reload(page);
    assert.deepEqual((await tableRows(page)).map((row) => row.slice(0, 3)), [['१', '', 'स्याउले']]);
    assert.deepEqual(await footer(page), ['जम्मा : एक लाख पचास हजार रूपैँया मात्र', '१,५०,०००']);
    assert.deepEqual(await recRows(page), [[INDRAWATI, '२', '७', ''], [CHAUTARA, '१', '१२', '२०८२।०१।०४']]);
    assert.equal(await paragraph(page), named);
    assert.equal(await page.inputValue('#fy'), '०८२/८३');
    const record = await stored(page);
    assert.deepEqual(record.activeRecs.map((row) => row.id), [`${INDRAWATI}-2`, `${CHAUTARA}-1`]);
    assert.deepEqual(record.upper, [{ t1: CHAUTARA, t2: '१', t3: '१२', t4: '२०८२।०१।०४' }]);
    assert.deepEqual(record.lower, [{
      vdc: 'स्याउले', ward: '२', kitta: '४०', areaStr: '२५४.३७ व.मि', totalRopani: 0.5,
      road: 'नभएको', cat: 'आवासीय', price: 300000, minValue: 150000,
    }]);
    assert.equal(record.fy, '०८२/८३');

    // Removing the named letter empties the paragraph; removing the last row brings the note back.
    await page.click('#rec_body tr:nth-child(2) .rec-remove');
    assert.equal(await paragraph(page), EMPTY_PARAGRAPH);
    await page.click('#rec_body tr:nth-child(1) .rec-remove');
    assert.equal(await page.isVisible('#rec_note'), true);
    assert.deepEqual((await stored(page)).activeRecs, []);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('typed markup is printed as text', async () => {
    const { page, context, consoleErrors } = await open(harness, {
      settings: { office: '<b>कार्यालय</b>', def_dist: '<i>जिल्ला</i>' },
    });
    const markup = '<img src=x onerror="document.title=1">';
    await fillParcel(page, { vdc: 'स्याउले', ward: '1' });
    await typeLetter(page, 0, { number: '<b>1</b>', date: '<i>2082.1.2</i>' });
    await fillParcel(page, { vdc: '<b>गा</b>', kitta: '5', rapd: ['1', '', '', ''], road: markup, category: '<b>x</b>', price: '1000' });
    await page.click('#add_same');
    assert.deepEqual((await tableRows(page))[0], ['१', '<i>जिल्ला</i>', '<b>गा</b>', '१', '५', '१-०-०-०|(५०८.७४ व.मि)',
      markup, '<b>x</b>', '१,०००', '१,०००']);
    assert.match(await paragraph(page), /को च\.नं\. <b>१<\/b> मिति <i>२०८२।१।२<\/i> को घरबाटो/);
    assert.equal(await page.textContent('.common-office'), '<b>कार्यालय</b>');
    assert.equal(await page.locator('#document b, #document i, #memo_table img, #out_paragraph img').count(), 0);
    assert.equal(await page.textContent('title'), 'न्युनतम मुल्याङकन रिपोर्ट ');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a stored record that is not the page\'s is kept aside and the page starts empty', async () => {
    const { page, context } = await open(harness);
    for (const bad of ['{"lower": [{"vdc": "x"}, broken', '{"lower": "not a list", "fy": "०८०/८१"}']) {
      await page.evaluate(([key, text]) => {
        localStorage.removeItem(`${key}.corrupt`);
        localStorage.setItem(key, text);
      }, [KEY, bad]);
      await reload(page);
      assert.equal(await page.evaluate((key) => localStorage.getItem(`${key}.corrupt`), KEY), bad);
      assert.deepEqual(await tableRows(page), []);
      assert.equal(await paragraph(page), EMPTY_PARAGRAPH);
      assert.equal(await page.inputValue('#fy'), '०८३/८४');
    }
    await fillParcel(page, { vdc: 'घोर्थली', kitta: '1', rapd: ['1', '0', '0', '0'], price: '1000' });
    await page.click('#add_same');
    assert.equal((await stored(page)).lower.length, 1);
    assert.equal(await page.evaluate((key) => localStorage.getItem(`${key}.corrupt`), KEY), '{"lower": "not a list", "fy": "०८०/८१"}');
    await context.close();
  });

  test('without the dataset and the letterhead script, parcels are still valued at typed rates', async () => {
    const { page, context, consoleErrors, outside } = await open(harness, { missing: [DATASET, LETTERHEAD] });
    assert.deepEqual(await options(page, 'vdc_list'), []);
    await fillParcel(page, { vdc: 'कुन्चोक', ward: '3', kitta: '12', rapd: ['0', '8', '0', '0'], road: 'अन्य मोटरबाटो', price: '300000' });
    assert.deepEqual(await recRows(page), []);
    assert.equal(await page.isVisible('#rec_note'), true);
    assert.deepEqual(await options(page, 'road_list'), ['नभएको', 'गोरेटो बाटो', 'कच्ची बाटो', 'पक्की बाटो']);
    assert.equal(await page.inputValue('#pricePerRopani'), '300000');
    await page.click('#add_same');
    // An unreadable rate adds the parcel at rate 0.
    await fillParcel(page, { kitta: '13', rapd: ['1', '0', '0', '0'], price: 'दर' });
    await page.click('#add_same');
    assert.deepEqual((await tableRows(page)).map((row) => row.slice(4)), [
      ['१२', '०-८-०-०|(२५४.३७ व.मि)', 'अन्य मोटरबाटो', '', '३,००,०००', '१,५०,०००'],
      ['१३', '१-०-०-०|(५०८.७४ व.मि)', '', '', '०', '०'],
    ]);
    assert.deepEqual(await footer(page), ['जम्मा : एक लाख पचास हजार रूपैँया मात्र', '१,५०,०००']);
    assert.equal(await page.locator('#common-header-container *').count(), 0);
    assert.ok(consoleErrors.includes('letterhead.js फाइल भेटिएन ।'), consoleErrors.join('\n'));
    assert.ok(consoleErrors.some((text) => text.includes('land_valuation_final.json')), consoleErrors.join('\n'));
    assert.deepEqual(outside, []);
    await context.close();
  });

  test('reset asks first: cancel keeps everything, OK clears the record', async () => {
    const { page, context, dialogs } = await open(harness);
    await fillParcel(page, { vdc: 'स्याउले', ward: '1', kitta: '9', rapd: ['1', '0', '0', '0'], price: '1000' });
    await page.click('#add_same');
    await page.fill('#fy', '०८२/८३');

    dialogs.answer(false);
    await page.click('#reset_btn');
    assert.equal((await tableRows(page)).length, 1);
    assert.equal((await stored(page)).lower.length, 1);

    dialogs.answer(true);
    await Promise.all([page.waitForEvent('load'), page.click('#reset_btn')]);
    await ready(page);
    assert.deepEqual(dialogs.seen, [RESET_QUESTION, RESET_QUESTION]);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), null);
    assert.deepEqual(await tableRows(page), []);
    assert.deepEqual(await recRows(page), []);
    assert.equal(await page.inputValue('#fy'), '०८३/८४');
    assert.deepEqual(await footer(page), ['जम्मा : शुन्य रूपैँया मात्र', '०.००']);
    await context.close();
  });

  test('prints without the input panel and exports a Word file a word processor reads', async () => {
    const { page, context, consoleErrors } = await open(harness, {
      settings: { gov: 'नेपाल सरकार', ministry: 'मन्त्रालय क', dept: 'विभाग ख', office: 'मालपोत कार्यालय ग', addr: 'ठेगाना घ', def_dist: 'सिन्धुपाल्चोक' },
    });
    await fillParcel(page, { vdc: 'स्याउले', ward: '1', kitta: '40', rapd: ['0', '8', '0', '0'], road: 'नभएको' });
    assert.equal(await page.inputValue('#pricePerRopani'), '६२५००');
    await page.fill('#pricePerRopani', '300000');
    await page.click('#add_same');
    await typeLetter(page, 0, { number: '12', date: '2082.01.04' });

    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.isVisible('.input-panel'), false);
    assert.equal(await page.isVisible('#memo_table th.no-print'), false);
    assert.equal(await page.isVisible('#out_paragraph'), true);
    assert.equal(await page.$eval('#document', (el) => getComputedStyle(el).paddingLeft), '0px');
    assert.equal(await page.$eval('#total_words', (el) => getComputedStyle(el).textAlign), 'right');
    await page.emulateMedia({ media: 'screen' });

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#word_btn')]);
    assert.equal(download.suggestedFilename(), 'मुल्याङ्कन_रिपोर्ट.doc');
    const file = await download.path();
    const bytes = await readFile(file);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const html = bytes.toString('utf8');
    assert.match(html, /<img src="data:image\/jpeg;base64,[A-Za-z0-9+/=]{100,}" width="75" height="75"/);
    assert.doesNotMatch(html, /Action|✕/);

    const text = await convertWithOffice(file);
    for (const line of ['नेपाल सरकार', 'मन्त्रालय क', 'विभाग ख', 'मालपोत कार्यालय ग', 'ठेगाना घ',
      `${CHAUTARA} वडा नं. १ को च.नं. १२ मिति २०८२।०१।०४ को घरबाटो सिफारिस${PARAGRAPH_END}`,
      'न्युनतम मूल्य', 'सिन्धुपाल्चोक', 'स्याउले', '०-८-०-०', '(२५४.३७ व.मि)', '३,००,०००',
      'जम्मा : एक लाख पचास हजार रूपैँया मात्र', '१,५०,०००']) {
      assert.ok(text.includes(line), `${line} in:\n${text}`);
    }
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });
});
