// Saved cases and date hints, which every drafting page gets from the
// skeleton; driven on the inheritance memo, with the valuation memo where it
// differs (its own record shape and letter-date fields).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';
import { addApplicant as addApplicantToBlock, sheetText, storedText as stored } from '../support/drafting.js';

const MEMO = '/tippani/namsari_tippani/';
const KEY = 'namsari_v3_storage';
const CASES = `${KEY}.cases`;
const DELETE_QUESTION = (title) => `"${title}" मेटाउने? यो फिर्ता हुने छैन ।`;

async function open(harness, address = MEMO, { storage = null } = {}) {
  const session = await harness.newPage();
  if (storage) await session.context.addInitScript((items) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  const warnings = [];
  session.page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await session.page.setViewportSize({ width: 1400, height: 1000 });
  await session.page.goto(harness.url(address));
  await session.page.waitForSelector('html[data-ready="true"]');
  return { ...session, warnings, dialogs: answerDialogs(session.page, { otherwise: 'dismiss' }) };
}

const caseList = async (page) => JSON.parse(await stored(page, CASES));
const sheet = (page) => sheetText(page);

async function addApplicant(page, name) {
  await page.fill('#app_name', name);
  await page.click('text=+ निवेदक थप्नुहोस्');
}

// Clicks something that starts the page again and waits until it is ready.
async function restarting(page, action) {
  const [, result] = await Promise.all([page.waitForEvent('load'), action()]);
  await page.waitForSelector('html[data-ready="true"]');
  return result;
}

async function showList(page) {
  await page.click('#case_list_open');
  await page.waitForSelector('#case_dialog[open]');
  return page.$$eval('#case_list .case-row', (rows) => rows.map((row) => row.querySelector('.case-title').textContent));
}

const row = (page, title) => page.locator('#case_list .case-row', { has: page.locator(`.case-title:text-is("${title}")`) });

describe('saved cases and date hints on the drafting pages', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('"नयाँ" keeps the case; opening another keeps what was typed; rename and delete (after a question)', async () => {
    const { page, context, dialogs, consoleErrors } = await open(harness);
    assert.deepEqual(await showList(page), []);
    await page.click('#case_dialog .case-close');

    await addApplicant(page, 'राम थापा');
    await page.fill('#in_dt', '2081.05.12');
    await restarting(page, () => page.click('#case_new'));
    assert.equal(await page.textContent('#list_apps'), '', 'a new case starts empty');
    assert.equal(await page.inputValue('#in_dt'), '');
    let list = await caseList(page);
    assert.equal(list.current, null);
    assert.equal(list.cases.length, 1);
    assert.equal(list.cases[0].title, 'राम थापा, २०८१।०५।१२');
    assert.equal(list.cases[0].record.state.apps[0].name, 'राम थापा');

    // The second case is never saved by hand: opening the first keeps it.
    await addApplicant(page, 'सीता श्रेष्ठ');
    assert.deepEqual(await showList(page), ['राम थापा, २०८१।०५।१२']);
    assert.ok((await page.textContent('.case-on-screen')).includes('सीता श्रेष्ठ'));
    await restarting(page, () => row(page, 'राम थापा, २०८१।०५।१२').locator('.case-open').click());
    assert.equal(await page.textContent('#list_apps'), 'राम थापा×');
    assert.equal(await page.inputValue('#in_dt'), '२०८१।०५।१२');
    assert.ok((await sheet(page)).includes('मिति: २०८१।०५।१२'));
    list = await caseList(page);
    assert.equal(list.cases.length, 2);
    assert.equal(list.current, list.cases[0].id);
    assert.equal(list.cases[1].record.state.apps[0].name, 'सीता श्रेष्ठ');

    // Typing goes on in the opened case; opening the other one keeps it too.
    await addApplicant(page, 'हरि थापा');
    await showList(page);
    await restarting(page, () => row(page, 'सीता श्रेष्ठ').locator('.case-open').click());
    assert.equal(await page.textContent('#list_apps'), 'सीता श्रेष्ठ×');
    assert.deepEqual((await caseList(page)).cases[0].record.state.apps.map((a) => a.name), ['राम थापा', 'हरि थापा']);

    // Rename: the clerk's own title replaces the automatic one.
    await showList(page);
    dialogs.answer('जग्गा मुद्दा');
    await row(page, 'राम थापा, २०८१।०५।१२').locator('.case-rename').click();
    await page.waitForSelector('#case_list .case-title:text-is("जग्गा मुद्दा")');
    assert.equal((await caseList(page)).cases[0].name, 'जग्गा मुद्दा');

    // Delete asks first: Cancel keeps the case, OK removes it.
    dialogs.answer(false);
    await row(page, 'जग्गा मुद्दा').locator('.case-delete').click();
    assert.equal((await caseList(page)).cases.length, 2);
    dialogs.answer(true);
    await row(page, 'जग्गा मुद्दा').locator('.case-delete').click();
    await page.waitForSelector('#case_list .case-title:text-is("जग्गा मुद्दा")', { state: 'detached' });
    assert.deepEqual(dialogs.seen.slice(-2), [DELETE_QUESTION('जग्गा मुद्दा'), DELETE_QUESTION('जग्गा मुद्दा')]);
    assert.deepEqual((await caseList(page)).cases.map((c) => c.record.state.apps[0].name), ['सीता श्रेष्ठ']);
    assert.equal(await page.textContent('#list_apps'), 'सीता श्रेष्ठ×', 'the case on screen stays');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('the record is written once the frame is drawn: a reload right after typing keeps it, Reset right after typing does not bring it back', async () => {
    const { page, context, dialogs, consoleErrors } = await open(harness);
    // Typed and left in one task: the write is still waiting when the page goes.
    const typeAnd = (text, then) => page.evaluate(([value, action]) => {
      const box = document.getElementById('in_extra');
      box.value = value;
      box.dispatchEvent(new Event('input', { bubbles: true }));
      const waiting = document.documentElement.hasAttribute('data-saving');
      if (action === 'reload') window.location.reload();
      else document.getElementById('btn_reset').click();
      return waiting;
    }, [text, then]);

    assert.equal(await restarting(page, () => typeAnd('सर्जमिन मुचुल्का', 'reload')), true, 'the write waits for the frame');
    assert.equal(await page.inputValue('#in_extra'), 'सर्जमिन मुचुल्का');
    assert.equal(JSON.parse(await stored(page, KEY)).inputs.in_extra, 'सर्जमिन मुचुल्का');

    dialogs.answer(true);
    assert.equal(await restarting(page, () => typeAnd('मेटिने व्यहोरा', 'reset')), true);
    assert.equal(await page.inputValue('#in_extra'), '');
    assert.ok(!(await stored(page, KEY) ?? '').includes('मेटिने'), 'the waiting write is dropped with the case');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a record stored before saved cases existed opens unchanged and becomes a case on "नयाँ"', async () => {
    const old = JSON.stringify({ state: { apps: [{ name: 'पुरानो नाम', type: 'son', f: '', gf: '', renounce: false }] }, inputs: { in_mn: '७' } });
    const { page, context } = await open(harness, MEMO, { storage: { [KEY]: old } });
    assert.equal(await page.textContent('#list_apps'), 'पुरानो नाम×');
    assert.equal(await page.inputValue('#in_mn'), '७');
    assert.equal(await stored(page, CASES), null, 'nothing is written beside it until a case is saved');
    await restarting(page, () => page.click('#case_new'));
    const list = await caseList(page);
    assert.equal(list.cases[0].title, 'पुरानो नाम');
    assert.equal(list.cases[0].record.inputs.in_mn, '७');
    await context.close();
  });

  test('a case list that cannot be read is kept under ".corrupt" and the page starts with an empty list', async () => {
    const bad = '{"cases": [{"id": "x", "record": {}}, broken';
    const { page, context, warnings, consoleErrors } = await open(harness, MEMO, { storage: { [CASES]: bad } });
    assert.equal(await stored(page, `${CASES}.corrupt`), bad);
    assert.ok(warnings.some((w) => w.includes(CASES)), warnings.join('\n'));
    assert.deepEqual(await showList(page), []);
    await page.click('#case_dialog .case-close');
    await addApplicant(page, 'राम');
    await restarting(page, () => page.click('#case_new'));
    assert.equal((await caseList(page)).cases.length, 1);
    assert.equal(await stored(page, `${CASES}.corrupt`), bad);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('a date that cannot be right is marked beside the field, kept as typed and printed', async () => {
    const { page, context } = await open(harness);
    for (const [typed, shown, hint] of [
      ['2081.13.01', '२०८१।१३।०१', 'महिना १ देखि १२ भित्र हुनुपर्छ'],
      ['2081.02.33', '२०८१।०२।३३', 'गते १ देखि ३२ भित्र हुनुपर्छ'],
      ['2081.01.32', '२०८१।०१।३२', null],
      ['', '', null],
    ]) {
      await page.fill('#in_dt', typed);
      assert.equal(await page.inputValue('#in_dt'), shown);
      const mark = await page.$eval('#in_dt', (box) => ({ marked: box.classList.contains('date-hint'), title: box.title, outline: getComputedStyle(box).outlineStyle }));
      assert.deepEqual(mark, hint ? { marked: true, title: hint, outline: 'solid' } : { marked: false, title: '', outline: mark.outline }, typed);
      if (shown) assert.ok((await sheet(page)).includes(`मिति: ${shown}`), shown);
    }
    // A stored date is marked when the page opens.
    await page.fill('#m_dt', '2081.00.05');
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.$eval('#m_dt', (box) => box.classList.contains('date-hint')), true);
    await context.close();
  });

  test('the valuation memo keeps its own record in saved cases and marks its letter dates', async () => {
    const { page, context } = await open(harness, '/tippani/template.html');
    await page.fill('#old_vdc', 'स्याउले');
    await page.fill('#ward', '1');
    await page.fill('#kitta', '9');
    await page.click('#add_same');
    await page.locator('#rec_body .rec-chalaani').first().fill('12');
    const date = page.locator('#rec_body .rec-date').first();
    await date.fill('2082.13.04');
    assert.equal(await date.inputValue(), '२०८२।१३।०४');
    assert.equal(await date.evaluate((box) => box.classList.contains('date-hint')), true);
    assert.ok((await page.textContent('#out_paragraph')).includes('मिति २०८२।१३।०४'));
    await restarting(page, () => page.click('#case_new'));
    assert.equal(await page.locator('#memo_body tr').count(), 0);
    const list = JSON.parse(await stored(page, 'valuation_persistence.cases'));
    assert.equal(list.cases[0].title, 'स्याउले कि.नं. ९, २०८२।१३।०४');
    assert.deepEqual(Object.keys(list.cases[0].record), ['activeRecs', 'upper', 'lower', 'fy', 'classified']);
    await showList(page);
    await restarting(page, () => page.locator('#case_list .case-open').first().click());
    assert.equal(await page.locator('#memo_body tr').count(), 1);
    assert.equal(await page.locator('#rec_body .rec-date').first().evaluate((box) => box.classList.contains('date-hint')), true);
    await context.close();
  });

  // The court and gift-deed memos keep one flat record of their own.
  for (const [name, address, key, sheetId] of [
    ['court memo', '/tippani/adalat%20Dakhila%20Kharej/', 'court_dakha_v1', '#court_doc'],
    ['gift-deed memo', '/tippani/seba%20dakhila%20kharej/', 'malpot_sheba_v3', '#gift_doc'],
  ]) {
    test(`the ${name} keeps its cases too`, async () => {
      const { page, context } = await open(harness, address);
      await addApplicantToBlock(page, { name: 'सीता थापा' });
      await page.fill('#in_dadate', '2081.05.12');
      await page.waitForFunction((id) => document.querySelector(id).textContent.includes('सीता थापा'), sheetId);
      await restarting(page, () => page.click('#case_new'));
      assert.equal(await page.locator(sheetId).textContent().then((text) => text.includes('सीता थापा')), false, 'a new case starts empty');
      const list = JSON.parse(await stored(page, `${key}.cases`));
      assert.equal(list.cases[0].title, 'सीता थापा, २०८१।०५।१२');
      await showList(page);
      await restarting(page, () => page.locator('#case_list .case-open').first().click());
      assert.ok((await page.textContent(sheetId)).includes('सीता थापा'));
      assert.equal(JSON.parse(await stored(page, key)).applicants[0].name, 'सीता थापा');
      await context.close();
    });
  }
});
