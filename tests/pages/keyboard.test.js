import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { openDraftingPage, sheetText, storedText, waitForSheet } from '../support/drafting.js';

const MEMO = '/tippani/namsari_tippani/';
const RECORD = 'namsari_v3_storage';
const CHOICE = 'zelvor_keyboard';
const OFFER = 'Preeti बाट युनिकोडमा बदल्ने?';

const switchButton = (page, layout) => page.locator(`.zelvor-keyboard button[data-layout="${layout}"]`);
const checkedLayout = (page) => page.getAttribute('.zelvor-keyboard button[aria-checked="true"]', 'data-layout');

async function openMemo(harness, options) {
  const opened = await openDraftingPage(harness, MEMO, options);
  // the layouts arrive after the page is ready; the switch is enabled then
  await opened.page.waitForSelector('.zelvor-keyboard button[data-layout="traditional"]:not([disabled])');
  return opened;
}

// Text put on the clipboard and pasted with the keyboard, as a clerk pastes.
async function paste(page, selector, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.focus(selector);
  await page.keyboard.press('Control+V');
}

describe('built-in Nepali keyboards', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('the switch shows at once; the typing comes after the page has loaded, and keys pressed before it are typed in order', async () => {
    let release;
    const layoutsHeld = new Promise((resolve) => { release = resolve; });
    const { page, context, consoleErrors } = await openDraftingPage(harness, MEMO, {
      storage: { [CHOICE]: JSON.stringify({ layout: 'romanized', nepali: 'romanized' }) },
      prepare: (ctx) => ctx.route('**/lib/keyboard/layouts.js', async (route) => {
        await layoutsHeld;
        await route.fallback();
      }),
    });
    assert.equal(await checkedLayout(page), 'romanized');
    assert.ok(await switchButton(page, 'traditional').isDisabled(), 'Nepali layouts come on when they have arrived');
    const beforeLoad = await page.evaluate(() => {
      const [navigation] = performance.getEntriesByType('navigation');
      return performance.getEntriesByType('resource')
        .filter((entry) => entry.startTime < navigation.loadEventStart).map((entry) => new URL(entry.name).pathname);
    });
    for (const module of ['/reuse/keyboard/typing.js', '/lib/keyboard/engine.js', '/reuse/keyboard/preeti-paste.js', '/lib/keyboard/preeti.js']) {
      assert.ok(!beforeLoad.includes(module), `${module} fetched before the page's load`);
    }

    await page.click('#m_name');
    await page.keyboard.type('ram');
    assert.equal(await page.inputValue('#m_name'), '', 'held back while the layouts are on their way');
    release();
    await page.waitForSelector('.zelvor-keyboard button[data-layout="traditional"]:not([disabled])');
    assert.equal(await page.inputValue('#m_name'), 'राम');
    await page.keyboard.type(' bhadur');
    assert.equal(await page.inputValue('#m_name'), 'राम बहादुर');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a name typed with Romanized and a VDC with Traditional reach the sheet and the saved record', async () => {
    const { page, context, consoleErrors } = await openMemo(harness);
    assert.equal(await checkedLayout(page), 'english');
    await switchButton(page, 'romanized').click();
    await page.click('#app_name');
    await page.keyboard.type('ram bhadur Tapa');
    assert.equal(await page.inputValue('#app_name'), 'राम बहादुर थापा');
    await page.click('#app_f');
    await page.keyboard.type('hrI Tapa');
    await page.click('#app_gf');
    await page.keyboard.type('S/rIram Tapa');
    await page.click('text=+ निवेदक थप्नुहोस्');

    await switchButton(page, 'traditional').click();
    assert.deepEqual(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), CHOICE)),
      { layout: 'traditional', nepali: 'traditional' });
    await page.click('#l_vdc');
    await page.keyboard.type('rBtf/f');
    assert.equal(await page.inputValue('#l_vdc'), 'चौतारा');
    // digits are the field's own: the page turns them Devanagari
    await page.click('#l_ward');
    await page.keyboard.type('5');
    assert.equal(await page.inputValue('#l_ward'), '५');
    await page.fill('#l_kitta', '101');
    await page.click('button:text-is("New VDC")');

    // the page's valuation dialog types the same way
    await page.check('#chk_rec_house');
    await page.click('#btn_house');
    await page.click('#btn_add_hr');
    await page.keyboard.type('rBtf/f');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#hr_rows') && document.activeElement.value), 'चौतारा');
    await page.click('#val_close');

    await waitForSheet(page, 'चौतारा');
    const sheet = await sheetText(page);
    for (const part of ['राम बहादुर थापा', 'हरी थापा', 'श्रीराम थापा', 'चौतारा']) assert.ok(sheet.includes(part), `${part} in ${sheet}`);
    const record = await storedText(page, RECORD);
    for (const part of ['राम बहादुर थापा', 'चौतारा']) assert.ok(record.includes(part), `${part} in ${record}`);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('typing in the middle, over a selection, undo, the shortcut, and the choice kept across a reload', async () => {
    const { page, context } = await openMemo(harness);
    await switchButton(page, 'romanized').click();
    await page.click('#m_name');
    await page.keyboard.type('ram');
    await page.keyboard.press('Home');
    await page.keyboard.type('S/rI ');
    assert.equal(await page.inputValue('#m_name'), 'श्री राम');
    assert.equal(await page.$eval('#m_name', (box) => box.selectionStart), 5, 'the caret stays after what was typed');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('nepal');
    assert.equal(await page.inputValue('#m_name'), 'नेपाल', 'typing over a selection replaces it');
    await page.keyboard.press('Control+Z');
    const undone = await page.inputValue('#m_name');
    assert.ok(undone.length < 'नेपाल'.length, `Ctrl+Z takes typing back (${undone})`);

    // Ctrl+Space: English and back to the last Nepali layout
    await page.click('#m_rel');
    await page.keyboard.press('Control+Space');
    assert.equal(await checkedLayout(page), 'english');
    await page.keyboard.type('ba');
    await page.keyboard.press('Control+Space');
    assert.equal(await checkedLayout(page), 'romanized');
    await page.keyboard.type('ba');
    assert.equal(await page.inputValue('#m_rel'), 'baबा');

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForSelector('.zelvor-keyboard button[data-layout="romanized"][aria-checked="true"]');
    await context.close();
  });

  test('a stored choice that does not read falls back to English and is kept aside', async () => {
    const { page, context, warnings } = await openMemo(harness, { storage: { [CHOICE]: '{not json' } });
    assert.equal(await checkedLayout(page), 'english');
    assert.equal(await page.evaluate((k) => localStorage.getItem(`${k}.corrupt`), CHOICE), '{not json');
    assert.ok(warnings.some((w) => w.includes(CHOICE)), warnings.join('\n'));
    await page.click('#m_name');
    await page.keyboard.type('ram');
    assert.equal(await page.inputValue('#m_name'), 'ram');
    await context.close();
  });

  test('pasted Preeti is offered for conversion in one click; English is not', async () => {
    const { page, context } = await openMemo(harness);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.fill('#app_name', 'श्री ');
    await page.click('#app_name');
    await page.keyboard.press('End');
    await paste(page, '#app_name', "/fd axfb'/ yfkf");
    await page.getByText(OFFER).waitFor();
    await page.click('.zelvor-preeti-offer button:text-is("बदल्नुहोस्")');
    assert.equal(await page.inputValue('#app_name'), 'श्री राम बहादुर थापा', 'only the pasted text is converted');
    assert.equal(await page.locator('.zelvor-preeti-offer').count(), 0);

    await page.fill('#m_name', '');
    await paste(page, '#m_name', 'Ram Bahadur Thapa');
    assert.equal(await page.inputValue('#m_name'), 'Ram Bahadur Thapa');
    assert.equal(await page.locator('.zelvor-preeti-offer').count(), 0);
    await context.close();
  });

  test('the converter page under the tools hub converts a passage and copies it; its Preeti box is never mapped', async () => {
    const { page, context, consoleErrors } = await harness.newPage();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.goto(harness.url('/tool/'));
    await page.waitForSelector('html[data-ready="true"]');
    await page.click('a[href="/tool/preeti/"]');
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForSelector('.zelvor-keyboard button[data-layout="romanized"]:not([disabled])');
    await switchButton(page, 'romanized').click();
    await page.click('#preeti_in');
    await page.keyboard.type('g]kfn ;/sf/ ');
    assert.equal(await page.inputValue('#preeti_in'), 'g]kfn ;/sf/ ', 'the Preeti box takes Latin keys as they are');
    await page.fill('#preeti_in', 'sfof{no -dfnkf]t_ .\nkl/jt{g, ldlt @)*!=)%=!@');
    assert.equal(await page.inputValue('#unicode_out'), 'कार्यालय (मालपोत) ।\nपरिवर्तन, मिति २०८१.०५.१२');
    await page.click('#btn_copy');
    await page.getByText('कपी भयो').waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'कार्यालय (मालपोत) ।\nपरिवर्तन, मिति २०८१.०५.१२');
    assert.deepEqual(consoleErrors, []);

    // a modal <dialog>: keys are mapped and the Preeti offer is shown inside it, where it can be clicked
    await page.evaluate(() => {
      const dialog = document.createElement('dialog');
      dialog.innerHTML = '<input id="in_dialog" type="text"><input id="in_mail" type="email"><input id="in_amount" inputmode="decimal">';
      document.body.append(dialog);
      dialog.showModal();
    });
    await page.click('#in_dialog');
    await page.keyboard.type('nepal ');
    assert.equal(await page.inputValue('#in_dialog'), 'नेपाल ');
    await paste(page, '#in_dialog', '/fd');
    await page.click('dialog .zelvor-preeti-offer button:text-is("बदल्नुहोस्")');
    assert.equal(await page.inputValue('#in_dialog'), 'नेपाल राम');
    // a full stop ends a sentence, but after a digit it is the number's
    await page.keyboard.type('. 12.5');
    assert.equal(await page.inputValue('#in_dialog'), 'नेपाल राम। 12.5');
    // fields for Latin text and figures are left alone
    for (const id of ['#in_mail', '#in_amount']) {
      await page.click(id);
      await page.keyboard.type('ram.5');
      assert.equal(await page.inputValue(id), 'ram.5', id);
    }

    await page.goto(harness.url('/'));
    assert.ok((await page.textContent('body')).includes('Zelvor मा यी दुवै किबोर्ड'));
    await context.close();
  });
});
