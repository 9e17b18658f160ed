import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';

const ADDER = '/ropani adder/';
const RAPD = ['#in-ropani', '#in-aana', '#in-paisa', '#in-daam'];

// What the total panel and the history list show.
async function shown(page) {
  return page.evaluate(() => ({
    rapd: document.getElementById('disp-rapd').textContent,
    sqm: document.getElementById('disp-sqm').textContent,
    rows: [...document.querySelectorAll('#log-list li')].map((li) => ({
      text: li.innerText.replace('✕', '').trim().split(/\s*\n\s*/).join(' | '),
      edge: getComputedStyle(li).borderLeftColor,
    })),
  }));
}

const fieldValues = (page) => page.evaluate(
  () => [...document.querySelectorAll('input')].map((input) => input.value),
);

async function typeRapd(page, parts) {
  for (const [index, value] of parts.entries()) await page.fill(RAPD[index], String(value));
}

const GREEN = 'rgb(22, 163, 74)';
const RED = 'rgb(220, 38, 38)';

describe('area adder page', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('starts empty, in R-A-P-D mode, with its menu, from the bundle alone', async () => {
    const { page, context, outside, consoleErrors } = await harness.newPage();
    await page.goto(harness.url(ADDER));
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.title(), 'क्षेत्रफल (रोपनी-वर्ग मि.) एडर \\ कन्भर्टर');
    assert.deepEqual(await shown(page), {
      rapd: '0-0-0-0', sqm: '0 Sq. Meters', rows: [{ text: 'No entries yet', edge: 'rgb(203, 213, 225)' }],
    });
    assert.equal(await page.isVisible('#form-rapd'), true);
    assert.equal(await page.isVisible('#form-sqm'), false);
    assert.match(await page.evaluate(() => getComputedStyle(document.body).fontFamily), /^Poppins/);

    assert.equal(await page.isVisible('#side-menu a'), false);
    await page.click('#menu-btn');
    await page.waitForSelector('#side-menu a[href="/"]', { state: 'visible' });
    const links = await page.$$eval('#side-menu a', (as) => as.map((a) => [a.textContent, a.getAttribute('href')]));
    assert.deepEqual(links, [
      ['Home', '/'], ['मालपोत असुली', '/malpot calculator/'], ['कुतबाली असुली', '/kutabali calculator/'],
      ['रोपनी जोड्न', '/ropani adder/'], ['क्षेत्रफल भाग लगाउन', '/ropani divider/'],
      ['न्युनत्तम मूल्याङ्कन', '/registration/'], ['टिप्पणी फर्म्याटहरू', '/tippani/'],
      ['सम्पर्क', '/index.html#feedback'],
    ]);
    await page.mouse.click(450, 300); // the dimmed overlay
    await page.waitForSelector('#side-menu a[href="/"]', { state: 'hidden' });
    await page.click('#menu-btn');
    await page.click('#menu-btn'); // the button closes it too
    await page.waitForSelector('#side-menu a[href="/"]', { state: 'hidden' });

    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('adds by Enter, Tab and the button, lists newest first, marks subtractions and deletes', async () => {
    const { page, context, consoleErrors } = await harness.newPage();
    await page.goto(harness.url(ADDER));

    await typeRapd(page, ['', 16, '', '']);
    await page.press('#in-aana', 'Enter');
    assert.deepEqual(await shown(page), {
      rapd: '1-0-0-0.00', sqm: '508.740 Sq. Meters',
      rows: [{ text: '0-16-0-0 | (508.74 m²)', edge: GREEN }],
    });
    assert.deepEqual(await fieldValues(page), ['', '', '', '', '']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-ropani');

    await typeRapd(page, [1, 2, 0, 1.5]);
    await page.click('text=+ Add (जोड्नुहोस)');
    await typeRapd(page, ['', -8, '', '']);
    await page.focus('#in-daam');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-ropani');

    // 508.74 + 575.3133984375 − 254.37
    const three = await shown(page);
    assert.equal(three.rapd, '1-10-0-1.50');
    assert.equal(three.sqm, '829.683 Sq. Meters');
    assert.deepEqual(three.rows, [
      { text: '0--8-0-0 | (-254.37 m²)', edge: RED },
      { text: '1-2-0-1.5 | (575.31 m²)', edge: GREEN },
      { text: '0-16-0-0 | (508.74 m²)', edge: GREEN },
    ]);

    // Deleting a middle row takes that entry only, at once.
    await page.click('#log-list li:nth-child(2) .delete-entry');
    assert.deepEqual(await shown(page), {
      rapd: '0-8-0-0.00', sqm: '254.370 Sq. Meters',
      rows: [{ text: '0--8-0-0 | (-254.37 m²)', edge: RED }, { text: '0-16-0-0 | (508.74 m²)', edge: GREEN }],
    });
    await page.click('#log-list li:nth-child(2) .delete-entry');
    const negative = await shown(page);
    assert.deepEqual([negative.rapd, negative.sqm], ['- 0-8-0-0.00', '-254.370 Sq. Meters']);
    await page.click('#log-list .delete-entry');
    assert.deepEqual(await shown(page), {
      rapd: '0-0-0-0.00', sqm: '0.000 Sq. Meters', rows: [{ text: 'No entries yet', edge: 'rgb(203, 213, 225)' }],
    });
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('square-metre mode rounds to hundredths of a दाम before the split', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(ADDER));
    await page.fill('#in-ropani', '7'); // a mode switch keeps what was typed
    await page.click('#btn-mode-sqm');
    assert.equal(await page.isVisible('#form-rapd'), false);
    await page.waitForFunction(() => document.activeElement.id === 'in-sqm');
    assert.equal(await page.getAttribute('#btn-mode-sqm', 'aria-pressed'), 'true');

    await page.fill('#in-sqm', '508.738');
    await page.keyboard.press('Tab');
    assert.deepEqual(await shown(page), {
      rapd: '1-0-0-0.00', sqm: '508.738 Sq. Meters',
      rows: [{ text: '508.738 Sq.m | (508.74 m²)', edge: GREEN }],
    });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-sqm');
    assert.equal(await page.inputValue('#in-ropani'), '');

    await page.fill('#in-sqm', '-708.738');
    await page.press('#in-sqm', 'Enter');
    const total = await shown(page);
    assert.deepEqual([total.rapd, total.sqm, total.rows[0]],
      ['- 0-6-1-0.64', '-200.000 Sq. Meters', { text: '-708.738 Sq.m | (-708.74 m²)', edge: RED }]);
    await context.close();
  });

  test('with nothing to add, Add, Enter and Tab do nothing and Tab keeps the focus', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(ADDER));
    await typeRapd(page, ['0', '', '0', '']);
    await page.click('#btn-add');
    await page.press('#in-ropani', 'Enter');
    assert.deepEqual(await fieldValues(page), ['0', '', '0', '', '']);
    await page.focus('#in-daam');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-daam');
    assert.deepEqual(await fieldValues(page), ['0', '', '0', '', '']);
    await page.keyboard.press('Shift+Tab'); // the way out of the form
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-paisa');

    await page.click('#btn-mode-sqm');
    await page.fill('#in-sqm', '0');
    await page.press('#in-sqm', 'Enter');
    await page.press('#in-sqm', 'Tab');
    assert.equal(await page.inputValue('#in-sqm'), '0');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-sqm');
    assert.deepEqual(await shown(page), {
      rapd: '0-0-0-0', sqm: '0 Sq. Meters', rows: [{ text: 'No entries yet', edge: 'rgb(203, 213, 225)' }],
    });
    await context.close();
  });

  test('Reset All asks first; declined keeps everything, accepted empties list and fields', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(ADDER));
    const questions = [];
    let accept = false;
    page.on('dialog', (dialog) => {
      questions.push([dialog.type(), dialog.message()]);
      return accept ? dialog.accept() : dialog.dismiss();
    });
    await typeRapd(page, [1, '', '', '']);
    await page.press('#in-ropani', 'Enter');
    await typeRapd(page, [2, 3, '', '']);

    await page.click('#btn-reset');
    assert.deepEqual(questions, [['confirm', 'Are you sure you want to clear all data?']]);
    assert.equal((await shown(page)).rows.length, 1);
    assert.deepEqual(await fieldValues(page), ['2', '3', '', '', '']);

    accept = true;
    await page.click('#btn-reset');
    assert.equal(questions.length, 2);
    assert.deepEqual(await shown(page), {
      rapd: '0-0-0-0.00', sqm: '0.000 Sq. Meters', rows: [{ text: 'No entries yet', edge: 'rgb(203, 213, 225)' }],
    });
    assert.deepEqual(await fieldValues(page), ['', '', '', '', '']);
    await context.close();
  });

  test('an embedding page receives the magnitude after every recompute', async () => {
    // The host page is only the frame's parent: whatever it logs by itself
    // is the baseline, and the framed adder must add nothing to it.
    const host = await harness.newPage();
    await host.page.goto(harness.url('/'), { waitUntil: 'networkidle' });
    await host.page.waitForTimeout(200);
    const hostErrors = host.consoleErrors;
    await host.context.close();

    const { page, context, outside, consoleErrors } = await harness.newPage();
    await page.goto(harness.url('/'));
    await page.evaluate((address) => new Promise((resolve) => {
      window.adderMessages = [];
      window.addEventListener('message', (event) => {
        window.adderMessages.push({ fromFrame: event.source === frame.contentWindow, data: event.data });
      });
      const frame = document.createElement('iframe');
      frame.id = 'adder-frame';
      frame.src = address;
      frame.style.width = '520px';
      frame.style.height = '700px';
      frame.addEventListener('load', resolve);
      document.body.append(frame);
    }), ADDER);
    const adder = page.frameLocator('#adder-frame');
    const received = async (count) => {
      await page.waitForFunction((n) => window.adderMessages.length >= n, count);
      return page.evaluate(() => window.adderMessages);
    };
    assert.deepEqual(await page.evaluate(() => window.adderMessages), []); // nothing before the first recompute

    await adder.locator('#in-ropani').fill('1');
    await adder.locator('#in-ropani').press('Enter');
    await adder.locator('#btn-mode-sqm').click();
    await adder.locator('#in-sqm').fill('-708.74');
    await adder.locator('#in-sqm').press('Enter');
    await adder.locator('#log-list li:first-child .delete-entry').click();
    await adder.locator('#log-list li:first-child .delete-entry').click();

    const message = (ropani, aana, paisa, daam) => ({
      fromFrame: true, data: { source: 'ropani-adder', ropani, aana, paisa, daam },
    });
    assert.deepEqual(await received(4), [
      message(1, 0, 0, 0),
      message(0, 6, 1, 0.64), // a total of −200 m² sends its magnitude
      message(1, 0, 0, 0),
      message(0, 0, 0, 0),
    ]);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors.filter((text) => !hostErrors.includes(text)), []);
    await context.close();
  });

  test('opened by itself it posts to nobody', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(ADDER));
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener('message', (event) => window.seen.push(event.data));
    });
    await typeRapd(page, [1, '', '', '']);
    await page.press('#in-ropani', 'Enter');
    await page.waitForTimeout(100);
    assert.deepEqual(await page.evaluate(() => window.seen), []);
    await context.close();
  });
});
