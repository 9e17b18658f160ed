import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const DIVIDER = '/ropani divider/';
const EMPTY_HISTORY = 'हिस्ट्री खाली छ ।';

// The visible texts under a selector, one per text node, in document order.
const texts = (page, selector) => page.$eval(selector, (root) => {
  const out = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) {
    const text = walker.currentNode.data.trim();
    if (text) out.push(text);
  }
  return out;
});

const totalBox = async (page) => [
  await page.textContent('#main-total-rapd'), await page.textContent('#main-total-sqm'),
];

const stored = (page) => page.evaluate(() => ({
  history: JSON.parse(localStorage.getItem('landHistory')),
  corrupt: localStorage.getItem('landHistory.corrupt'),
}));

async function addRapd(page, [r, a, p, d], key = 'Enter') {
  for (const [id, value] of [['#in-r', r], ['#in-a', a], ['#in-p', p], ['#in-d', d]]) {
    await page.fill(id, String(value));
  }
  await page.press('#in-d', key);
}


const HEADER_384 = ['जम्मा क्षेत्रफल:', '1-8-0-0', '(763.11 m²)'];

describe('area divider page', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('starts empty, from the bundle alone, with its frame', async () => {
    const { page, context, outside, consoleErrors } = await harness.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(harness.url(DIVIDER));
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.title(), 'Area Divider - क्षेत्रफल भाग लगाउने');
    assert.deepEqual(await totalBox(page), ['0-0-0-0', '0.00 Sq.m']);
    assert.deepEqual(await texts(page, '#history-content'), [EMPTY_HISTORY]);
    assert.equal(await page.isVisible('#result-box'), false);
    assert.equal(await page.isVisible('#in-sqm-val'), false);
    assert.equal(await page.isVisible('#panel-approx'), true);
    assert.equal(await page.isVisible('#panel-equal'), false);
    assert.equal(await page.getAttribute('#btn-mode-approx', 'aria-pressed'), 'true');
    assert.equal(await page.getAttribute('#base-den', 'placeholder'), 'कुल खण्ड');
    assert.equal(await page.locator('#share-list .sh-num').count(), 1);

    const links = await page.$$eval('#sidebar nav a', (as) => as.map((a) => [a.textContent.trim(), a.getAttribute('href')]));
    assert.deepEqual(links, [
      ['मुख्य पोर्टल', '/'], ['मालपोत असुली', '/malpot calculator/'], ['कुतबाली असुली', '/kutabali calculator/'],
      ['रोपनी जोड्न', '/ropani adder/'], ['क्षेत्रफल बाँडफाँड', '/ropani divider/index.html'],
      ['न्युनत्तम मूल्याङ्कन', '/registration/'], ['टिप्पणी फर्म्याट', '/tippani/'],
    ]);
    assert.match(await page.evaluate(() => getComputedStyle(document.body).fontFamily), /^Mukta/);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('adds areas above 0 only, by Enter, Tab, Shift+Tab and the button', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(DIVIDER));
    await addRapd(page, [1, '', '', ''], 'Enter');
    await addRapd(page, ['', 8, '', ''], 'Tab');
    assert.deepEqual(await totalBox(page), ['1-8-0-0', '763.110 Sq.m']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-r');

    await addRapd(page, ['', -8, '', ''], 'Shift+Tab');
    await addRapd(page, [0, 0, 0, 0], 'Enter');
    assert.deepEqual(await totalBox(page), ['1-8-0-0', '763.110 Sq.m']);
    assert.deepEqual(await page.$$eval('input[type=number]', (inputs) => inputs.slice(0, 5).map((i) => i.value)),
      ['', '', '', '', '']);

    // Tab through fields left empty moves on instead of adding.
    await page.focus('#in-d');
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'in-r');

    await page.click('#btn-in-sqm');
    assert.equal(await page.isVisible('#in-r'), false);
    assert.equal(await page.getAttribute('#in-sqm-val', 'placeholder'), '0.00');
    await page.fill('#in-sqm-val', '-50');
    await page.press('#in-sqm-val', 'Enter');
    await page.fill('#in-sqm-val', '236.89');
    await page.click('#btn-add-area');
    assert.deepEqual(await totalBox(page), ['1-15-1-3.2', '1000.000 Sq.m']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'in-sqm-val');
    await context.close();
  });

  test('divides 1-8-0-0 by fractions, equally and approximately', async () => {
    const { page, context, consoleErrors } = await harness.newPage();
    await page.goto(harness.url(DIVIDER));
    await addRapd(page, [1, '', '', '']);
    await addRapd(page, ['', 8, '', '']);

    await page.click('#btn-mode-share');
    await page.fill('#base-den', '3');
    await page.fill('#share-list .sh-num >> nth=0', '1');
    await page.click('#share-list button:text("+")');
    await page.click('#share-list button:text("+")');
    assert.deepEqual(await page.$$eval('.sh-den', (dens) => dens.map((d) => d.value)), ['3', '3', '3']);
    await page.fill('#base-den', '3'); // typing in the first denominator copies it to all
    await page.fill('#share-list .sh-num >> nth=1', '1');
    await page.click('#panel-share button:text("हिसाब गर्नुहोस्")');
    assert.deepEqual(await texts(page, '#result-html'), [
      ...HEADER_384,
      '• भाग 1/3: 0-8-0-0', '(254.370 m²)',
      '• भाग 1/3: 0-8-0-0', '(254.370 m²)',
      '• बाँकी खण्ड: 0-8-0-0', '(254.370 m²)',
    ]);
    assert.equal(await page.$eval('#result-html >> text=बाँकी खण्ड', (el) => getComputedStyle(el).color), 'rgb(220, 38, 38)');

    await page.click('#share-list .share-row >> nth=2 >> button');
    assert.equal(await page.locator('#share-list .share-row').count(), 2);

    await page.click('#btn-mode-equal');
    assert.equal(await page.isVisible('#result-box'), false);
    await page.fill('#eq-parts', '3');
    await page.click('#panel-equal button:text("हिसाब गर्नुहोस्")');
    assert.deepEqual(await texts(page, '#result-html'),
      [...HEADER_384, '• प्रत्येक 3 भागको बराबर: 0-8-0-0', '(254.370 m²)']);

    await page.click('#btn-mode-approx');
    await page.fill('#ap-parts', '5');
    await page.click('#panel-approx button:text("हिसाब गर्नुहोस्")');
    assert.deepEqual(await texts(page, '#result-html'), [
      ...HEADER_384, 'जम्मा 384.00 दामलाई 5 भागमा बाँड्दा:',
      '4 जनाले:', '0-4-3-1', '(153.019 m²)',
      '1 जनाले:', '0-4-3-0', '(151.032 m²)',
    ]);
    const badges = await page.$$eval('#result-html .rounded', (els) => els.map((el) => getComputedStyle(el).backgroundColor));
    assert.deepEqual(badges, ['rgb(30, 41, 59)', 'rgb(22, 163, 74)']); // dark for a group, green for one
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('approximate parts carry the fraction to the last person, with the note', async () => {
    const cases = [
      // [how the area is added, parts, lines after the header]
      [['sqm', '100'], '3', [
        'जम्मा 50.32 दामलाई 3 भागमा बाँड्दा:',
        '2 जनाले:', '0-1-0-1', '(33.784 m²)', '1 जनाले:', '0-1-0-0.32', '(32.432 m²)',
        '* जम्मा क्षेत्रफल मिलान गर्न अन्तिम व्यक्तिको भागमा दशमलव अंश जोडिएको छ।',
      ]],
      [['rapd', [0, 0, 1, 1]], '2', [
        'जम्मा 5.00 दामलाई 2 भागमा बाँड्दा:',
        '1 जनाले:', '0-0-0-3', '(5.962 m²)', '1 जनाले:', '0-0-0-2', '(3.975 m²)',
      ]],
    ];
    const { page, context } = await harness.newPage();
    for (const [[kind, value], parts, lines] of cases) {
      await page.goto(harness.url(DIVIDER));
      if (kind === 'sqm') {
        await page.click('#btn-in-sqm');
        await page.fill('#in-sqm-val', value);
        await page.press('#in-sqm-val', 'Tab');
      } else {
        await addRapd(page, value);
      }
      await page.fill('#ap-parts', parts);
      await page.click('#panel-approx button:text("हिसाब गर्नुहोस्")');
      assert.deepEqual((await texts(page, '#result-html')).slice(3), lines, `${value} / ${parts}`);
    }
    await context.close();
  });

  test('calculating with nothing added alerts and shows no result', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(DIVIDER));
    const dialogs = answerDialogs(page, { otherwise: 'dismiss' });
    await page.fill('#ap-parts', '3');
    await page.click('#panel-approx button:text("हिसाब गर्नुहोस्")');
    assert.deepEqual([dialogs.kinds, dialogs.seen], [['alert'], ['पहिले क्षेत्रफल थप्नुहोस् !']]);
    assert.equal(await page.isVisible('#result-box'), false);
    await context.close();
  });

  test('saves with or without a parcel number, the 21st dropping the oldest; deletes and clears', async () => {
    const { page, context, consoleErrors } = await harness.newPage();
    await page.goto(harness.url(DIVIDER));
    // Eighteen older results, newest first, as the page stores them.
    const older = Array.from({ length: 18 }, (_, i) => ({
      id: 1000 + 18 - i, kitta: `old${18 - i}`, data: `<div>old ${18 - i}</div>`, time: 'then',
    }));
    await page.evaluate((list) => localStorage.setItem('landHistory', JSON.stringify(list)), older);
    await page.reload();
    const dialogs = answerDialogs(page, { otherwise: 'dismiss' });
    const saveArea = async (ropani) => {
      await page.fill('#in-r', String(ropani));
      await page.click('#btn-add-area');
      await page.click('#panel-approx button:text("हिसाब गर्नुहोस्")');
      await page.click('#btn-save');
    };

    await saveArea(1); // switch off: no question, no parcel number
    assert.deepEqual(dialogs.seen, []);
    assert.deepEqual(await totalBox(page), ['0-0-0-0', '0.000 Sq.m']);
    assert.equal(await page.isVisible('#result-box'), false);

    await page.check('#kitta-toggle');
    dialogs.answer(false); // cancelled
    await saveArea(2);
    dialogs.answer('<img src=x onerror="window.hit=1"><b>4/5</b>'); // the 21st
    await saveArea(3);
    dialogs.answer('21');
    await saveArea(21);
    assert.deepEqual([dialogs.kinds, dialogs.seen], [Array(3).fill('prompt'), Array(3).fill('कित्ता नं. हाल्नुहोस्:')]);

    const { history } = await stored(page);
    assert.deepEqual(history.map((entry) => entry.kitta), [
      '21', '<img src=x onerror="window.hit=1"><b>4/5</b>', '-', '',
      ...older.slice(0, 16).map((entry) => entry.kitta),
    ]);
    assert.equal(new Set(history.map((entry) => entry.id)).size, 20);
    assert.match(history[0].time, /^[०-९]{4}-[०-९]{2}-[०-९]{2}, [०-९]{2}:[०-९]{2}:[०-९]{2}$/);
    assert.match(history[0].data, /जम्मा क्षेत्रफल:.*21-0-0-0/);

    const items = page.locator('#history-content .history-item');
    assert.equal(await items.count(), 20);
    assert.deepEqual(await texts(page, '#history-content .history-item >> nth=0'),
      [history[0].time, 'मेटाउनुहोस्', 'कित्ता नं: 21', 'जम्मा क्षेत्रफल:', '21-0-0-0', '(10683.54 m²)',
        'जम्मा 5376.00 दामलाई 1 भागमा बाँड्दा:', '1 जनाले:', '21-0-0-0', '(10683.540 m²)']);
    assert.deepEqual(await page.$$eval('.kitta-badge', (badges) => badges.slice(1, 3).map((b) => b.textContent)),
      ['कित्ता नं: <img src=x onerror="window.hit=1"><b>4/5</b>', 'कित्ता नं: -']);
    assert.equal(await items.nth(3).locator('.kitta-badge').count(), 0);
    assert.equal(await page.locator('#history-content img, #history-content b').count(), 0);
    assert.equal(await page.evaluate(() => window.hit), undefined);

    // The history survives a reload; one deletion rewrites the key at once.
    await page.reload();
    assert.equal(await items.count(), 20);
    await page.click('#history-content .history-item >> nth=1 >> .history-delete');
    assert.equal(dialogs.seen.length, 3);
    const afterDelete = (await stored(page)).history;
    assert.deepEqual(afterDelete.map((entry) => entry.id), history.filter((_, i) => i !== 1).map((entry) => entry.id));
    assert.equal(await items.count(), 19);

    dialogs.answer(false);
    await page.click('#btn-clear-history');
    assert.deepEqual([dialogs.kinds.at(-1), dialogs.seen.at(-1)], ['confirm', 'के तपाईं पुरै हिस्ट्री मेटाउन चाहनुहुन्छ?']);
    assert.equal((await stored(page)).history.length, 19);
    dialogs.answer(true);
    await page.click('#btn-clear-history');
    assert.equal(await page.evaluate(() => localStorage.getItem('landHistory')), null);
    assert.deepEqual(await texts(page, '#history-content'), [EMPTY_HISTORY]);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('Reset asks first and keeps the history', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url(DIVIDER));
    const dialogs = answerDialogs(page, { otherwise: 'dismiss' });
    await addRapd(page, [1, '', '', '']);
    await page.click('#btn-mode-share');
    await page.fill('#base-den', '2');
    await page.fill('.sh-num', '1');
    await page.click('#share-list button:text("+")');
    await page.click('#panel-share button:text("हिसाब गर्नुहोस्")');

    dialogs.answer(false);
    await page.click('#btn-reset');
    assert.deepEqual([dialogs.kinds, dialogs.seen], [['confirm'], ['के तपाईं सबै विवरण रिसेट गर्न चाहनुहुन्छ?']]);
    assert.equal(await page.isVisible('#result-box'), true);
    assert.deepEqual(await totalBox(page), ['1-0-0-0', '508.740 Sq.m']);

    dialogs.answer(true);
    await page.click('#btn-reset');
    assert.deepEqual(await totalBox(page), ['0-0-0-0', '0.000 Sq.m']);
    assert.equal(await page.isVisible('#result-box'), false);
    assert.deepEqual(await page.$$eval('#share-list input', (inputs) => inputs.map((i) => [i.className.split(' ')[0], i.value])),
      [['sh-num', ''], ['sh-den', '']]);
    assert.deepEqual(await texts(page, '#history-content'), [EMPTY_HISTORY]);
    await context.close();
  });

  test('an unreadable or tampered landHistory does not stop the page', async () => {
    const cases = [
      ['{not json', []],
      ['{"id":1}', []],
      [JSON.stringify([{
        id: 7, kitta: '<i>9</i>', time: 'then',
        data: '<div class="font-bold">पुरानो</div><img src=x onerror="window.hit=1"><script>window.hit=2</script>',
      }]), ['then', 'मेटाउनुहोस्', 'कित्ता नं: <i>9</i>', 'पुरानो', 'window.hit=2']],
    ];
    for (const [text, shownTexts] of cases) {
      const { page, context, consoleErrors, outside } = await harness.newPage();
      await page.goto(harness.url(DIVIDER));
      await page.evaluate((value) => localStorage.setItem('landHistory', value), text);
      await page.reload();
      const readable = shownTexts.length > 0;
      assert.deepEqual(await texts(page, '#history-content'), readable ? shownTexts : [EMPTY_HISTORY], text);
      assert.equal(await page.locator('#history-content img, #history-content script, #history-content i').count(), 0);
      assert.equal(await page.evaluate(() => window.hit), undefined);
      if (!readable) assert.deepEqual(await stored(page), { history: null, corrupt: text });

      // The page still works and saves a fresh history.
      await addRapd(page, [1, '', '', '']);
      await page.click('#panel-approx button:text("हिसाब गर्नुहोस्")');
      await page.click('#btn-save');
      assert.equal((await stored(page)).history.length, readable ? 2 : 1, text);
      assert.deepEqual(consoleErrors, [], text);
      assert.deepEqual(outside, [], text);
      await context.close();
    }
  });

  test('the sidebar hides below 768 px and the columns stack below 850 px', async () => {
    const { page, context } = await harness.newPage();
    const layout = () => page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      const left = document.querySelector('#columns > div').getBoundingClientRect();
      const history = box('history-content');
      return { sideBySide: history.left > left.right - 1, stacked: history.top > left.bottom - 1 };
    });
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.goto(harness.url(DIVIDER));
    assert.equal(await page.isVisible('#sidebar'), true);
    assert.equal(await page.isVisible('#topbar'), false);
    assert.deepEqual(await layout(), { sideBySide: true, stacked: false });

    await page.setViewportSize({ width: 800, height: 800 });
    assert.equal(await page.isVisible('#sidebar'), true);
    assert.deepEqual(await layout(), { sideBySide: false, stacked: true });

    await page.setViewportSize({ width: 700, height: 800 });
    await page.waitForSelector('#sidebar', { state: 'hidden' });
    assert.equal(await page.isVisible('#topbar'), true);
    assert.equal(await page.textContent('#topbar span'), 'क्षेत्रफल बाँडफाँड');
    await page.click('#menu-btn');
    await page.waitForSelector('#sidebar', { state: 'visible' });
    await page.click('#sidebar h2'); // inside: stays open
    await page.waitForTimeout(300);
    assert.equal(await page.isVisible('#sidebar'), true);
    await page.mouse.click(650, 500); // anywhere outside closes it
    await page.waitForSelector('#sidebar', { state: 'hidden' });
    await context.close();
  });
});
