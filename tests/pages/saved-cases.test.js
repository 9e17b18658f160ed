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
const LOCAL_FULL = 'यो कम्प्युटरको पाना-भण्डारण (local storage) भरिएकाले विवरण त्यहाँ लेख्न सकिएन';
const DB_FULL = 'विवरण सुरक्षित गर्न सकिएन: कम्प्युटरमा ठाउँ पुगेन';
const MOVE_FAILED = 'पहिलेका सुरक्षित विवरणहरूको सूची नयाँ ठाउँमा सार्न सकिएन';

// Seeds local storage once per context (not again on reloads).
async function seed(context, storage) {
  await context.addInitScript((items) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
}

async function ready(page, address) {
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.goto(address);
  await page.waitForSelector('html[data-ready="true"]');
}

async function open(harness, address = MEMO, { storage = null, init = null } = {}) {
  const session = await harness.newPage();
  if (storage) await seed(session.context, storage);
  if (init) await session.context.addInitScript(init);
  const warnings = [];
  session.page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await ready(session.page, harness.url(address));
  return { ...session, warnings, dialogs: answerDialogs(session.page, { otherwise: 'dismiss' }) };
}

// Every saved case of a page in the browser's database, the last saved first.
const dbCases = (page, recordKey = KEY) => page.evaluate((key) => new Promise((resolve, reject) => {
  const req = indexedDB.open('zelvor-cases');
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const tx = req.result.transaction(['cases', 'records']);
    const heads = tx.objectStore('cases').index('page').getAll(key);
    const bodies = tx.objectStore('records').getAll();
    tx.oncomplete = () => {
      const records = new Map(bodies.result.map((body) => [body.id, JSON.parse(body.text)]));
      req.result.close();
      resolve(heads.result.map((head) => ({ ...head, record: records.get(head.id) })).sort((a, b) => b.savedAt - a.savedAt));
    };
  };
}), recordKey);

// The case on screen is in the database (its mark says so).
const saved = (page) => page.waitForFunction(() => !document.documentElement.hasAttribute('data-saving')
  && document.getElementById('case_mark')?.dataset.state === 'saved');

const sheet = (page) => sheetText(page);

// Waits for something the page reports through a dialog.
async function until(check) {
  while (!check()) await new Promise((resolve) => { setTimeout(resolve, 20); });
}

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

const titles = (page) => page.$$eval('#case_list .case-row', (rows) => rows.map((row) => row.querySelector('.case-title').textContent));

async function showList(page) {
  await page.click('#case_list_open');
  await page.waitForSelector('#case_dialog[open] #case_list[data-fresh]');
  return titles(page);
}

async function searchFor(page, text) {
  await page.fill('#case_search', text);
  return titles(page);
}

const row = (page, title) => page.locator('#case_list .case-row', { has: page.locator(`.case-title:text-is("${title}")`) });
const names = (entry) => entry.record.state.apps.map((a) => a.name);

describe('saved cases and date hints on the drafting pages', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('cases are saved as typed, found by what they hold, opened by click or Enter, duplicated, renamed and deleted', async () => {
    const { page, context, dialogs, consoleErrors } = await open(harness);
    assert.deepEqual(await showList(page), []);
    await page.click('#case_dialog .case-close');

    await addApplicant(page, 'राम थापा');
    await page.fill('#in_dt', '2081.05.12');
    await page.fill('#in_rn', '456');
    await saved(page);
    assert.equal(await page.textContent('#case_name'), 'राम थापा, २०८१।०५।१२', 'the title beside its mark');
    assert.equal(await page.textContent('#case_mark'), '✓ सुरक्षित');
    await restarting(page, () => page.click('#case_new'));
    assert.equal(await page.textContent('#list_apps'), '', 'a new case starts empty');
    assert.equal(await page.inputValue('#in_dt'), '');
    let cases = await dbCases(page);
    assert.equal(cases.length, 1);
    assert.equal(cases[0].title, 'राम थापा, २०८१।०५।१२');
    assert.deepEqual(names(cases[0]), ['राम थापा']);

    await addApplicant(page, 'सीता श्रेष्ठ');
    await saved(page);
    assert.deepEqual(await showList(page), ['सीता श्रेष्ठ', 'राम थापा, २०८१।०५।१२'], 'the last saved first');
    assert.equal(await row(page, 'सीता श्रेष्ठ').locator('.case-current').count(), 1);
    assert.match(await row(page, 'राम थापा, २०८१।०५।१२').locator('.case-when').textContent(), /^२०[७-९][०-९]।[०१][०-९]।[०-३][०-९]$/, 'a BS date');
    for (const [typed, found] of [
      ['सीता', ['सीता श्रेष्ठ']], ['2081.5.12', ['राम थापा, २०८१।०५।१२']], ['४५६', ['राम थापा, २०८१।०५।१२']], ['थापा', ['राम थापा, २०८१।०५।१२']], ['हरि', []],
    ]) assert.deepEqual(await searchFor(page, typed), found, typed);
    // Enter opens the first case found.
    await searchFor(page, 'राम');
    await restarting(page, () => page.press('#case_search', 'Enter'));
    assert.equal(await page.textContent('#list_apps'), 'राम थापा×');
    assert.equal(await page.inputValue('#in_dt'), '२०८१।०५।१२');
    assert.ok((await sheet(page)).includes('मिति: २०८१।०५।१२'));

    // Typing goes on in the opened case; a click on another row opens that one.
    await addApplicant(page, 'हरि थापा');
    await saved(page);
    await showList(page);
    await restarting(page, () => row(page, 'सीता श्रेष्ठ').locator('.case-title').click());
    assert.equal(await page.textContent('#list_apps'), 'सीता श्रेष्ठ×');
    cases = await dbCases(page);
    assert.deepEqual(cases.map(names), [['राम थापा', 'हरि थापा'], ['सीता श्रेष्ठ']]);

    // A duplicate starts a new case from another's entries.
    await showList(page);
    await restarting(page, () => row(page, 'राम थापा, २०८१।०५।१२').locator('.case-duplicate').click());
    assert.equal(await page.textContent('#list_apps'), 'राम थापा×हरि थापा×');
    assert.equal(await page.textContent('#case_name'), 'राम थापा, २०८१।०५।१२ (प्रति)');
    await addApplicant(page, 'गीता');
    await saved(page);
    cases = await dbCases(page);
    assert.equal(cases.length, 3);
    assert.deepEqual(cases.map(names).sort(), [['राम थापा', 'हरि थापा'], ['राम थापा', 'हरि थापा', 'गीता'], ['सीता श्रेष्ठ']], 'the original stays as it was');

    // Rename: the clerk's own title replaces the automatic one.
    await showList(page);
    dialogs.answer('जग्गा मुद्दा');
    await row(page, 'राम थापा, २०८१।०५।१२').locator('.case-rename').click();
    await page.waitForSelector('#case_list .case-title:text-is("जग्गा मुद्दा")');

    // Delete asks first: Cancel keeps the case, OK removes it.
    dialogs.answer(false);
    await row(page, 'जग्गा मुद्दा').locator('.case-delete').click();
    assert.equal((await dbCases(page)).length, 3);
    dialogs.answer(true);
    await row(page, 'जग्गा मुद्दा').locator('.case-delete').click();
    await page.waitForSelector('#case_list .case-title:text-is("जग्गा मुद्दा")', { state: 'detached' });
    assert.deepEqual(dialogs.seen.slice(-2), [DELETE_QUESTION('जग्गा मुद्दा'), DELETE_QUESTION('जग्गा मुद्दा')]);
    assert.equal((await dbCases(page)).length, 2);
    assert.equal(await page.textContent('#list_apps'), 'राम थापा×हरि थापा×गीता×', 'the case on screen stays');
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


  test('the old lists move to the database on first start: whole, empty, or kept as they are and said', async () => {
    const list = JSON.stringify({
      current: 'k2',
      cases: [
        { id: 'k1', title: 'पुरानो एक', name: '', savedAt: 1000, record: { state: { apps: [{ name: 'एक' }] }, inputs: {} } },
        { id: 'k2', title: 'पुरानो दुई', name: 'मेरो नाम', savedAt: 2000, record: { state: { apps: [{ name: 'दुई' }] }, inputs: { in_mn: '७' } } },
      ],
    });
    const bad = '{"cases": [{"id": "x", "record": {}}, broken';
    for (const [name, storage, want] of [
      ['a list, the case on screen opened from it', { [CASES]: list, [KEY]: JSON.stringify({ state: { apps: [{ name: 'दुई' }] }, inputs: { in_mn: '७' } }) },
        { cases: [['मेरो नाम', ['दुई']], ['पुरानो एक', ['एक']]], kept: null, told: false, onScreen: 'दुई×' }],
      ['an empty list', { [CASES]: '{"current":null,"cases":[]}' }, { cases: [], kept: null, told: false, onScreen: '' }],
      ['a corrupt list', { [CASES]: bad }, { cases: [], kept: bad, told: true, onScreen: '' }],
      ['a list of another form', { [CASES]: '{"cases":[{"id":"x"}]}' }, { cases: [], kept: '{"cases":[{"id":"x"}]}', told: true, onScreen: '' }],
    ]) {
      const { page, context, consoleErrors } = await open(harness, MEMO, { storage });
      const cases = await dbCases(page);
      assert.deepEqual(cases.map((c) => [c.name || c.title, names(c)]), want.cases, name);
      assert.equal(await stored(page, CASES), want.kept, name);
      assert.equal(await page.isVisible(`#case_notice:has-text("${MOVE_FAILED}")`), want.told, name);
      assert.equal(await page.textContent('#list_apps'), want.onScreen, name);
      if (want.cases.length) {
        assert.equal(await page.textContent('#case_name'), 'मेरो नाम', `${name}: the case on screen is the one it was opened from`);
        await addApplicant(page, 'तीन');
        await saved(page);
        assert.deepEqual((await dbCases(page)).map(names), [['दुई', 'तीन'], ['एक']], `${name}: and is saved into it`);
      }
      assert.deepEqual(consoleErrors, [], name);
      await context.close();
    }
  });

  test('a record stored before saved cases existed opens unchanged and is a case at once', async () => {
    const old = JSON.stringify({ state: { apps: [{ name: 'पुरानो नाम', type: 'son', f: '', gf: '', renounce: false }] }, inputs: { in_mn: '७' } });
    const { page, context } = await open(harness, MEMO, { storage: { [KEY]: old } });
    assert.equal(await page.textContent('#list_apps'), 'पुरानो नाम×');
    assert.equal(await page.inputValue('#in_mn'), '७');
    const [entry] = await dbCases(page);
    assert.equal(entry.title, 'पुरानो नाम');
    assert.equal(entry.record.inputs.in_mn, '७');
    // Opened again (a new window the next day) it is the same case, not a second one.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    const page2 = await context.newPage();
    await ready(page2, harness.url(MEMO));
    assert.equal((await dbCases(page2)).length, 1);
    await context.close();
  });

  test('with local storage full the typing is said on screen at once and kept in the database; a reload shows it', async () => {
    const { page, context, dialogs } = await open(harness);
    // A large case to open later, when it no longer fits.
    await addApplicant(page, 'ठूलो');
    await page.$eval('#in_extra', (box) => {
      box.value = 'x'.repeat(200000);
      box.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await saved(page);
    await restarting(page, () => page.click('#case_new'));
    await addApplicant(page, 'राम');
    await saved(page);
    // Fill what is left of local storage.
    await page.evaluate(() => {
      let n = 0;
      for (const size of [256 * 1024, 16 * 1024, 1024, 64, 1]) {
        const chunk = 'x'.repeat(size);
        for (;;) {
          try { localStorage.setItem(`f${n}`, chunk); n += 1; } catch { break; }
        }
      }
    });
    await addApplicant(page, 'सीता श्रेष्ठ');
    await page.waitForSelector(`#case_notice:has-text("${LOCAL_FULL}")`);
    await saved(page);
    assert.deepEqual(names((await dbCases(page))[0]), ['राम', 'सीता श्रेष्ठ']);
    assert.deepEqual(JSON.parse(await stored(page, KEY)).state.apps.map((a) => a.name), ['राम'], 'the record key could not take it');
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForFunction(() => document.getElementById('list_apps').textContent === 'राम×सीता श्रेष्ठ×');
    // Opening the large case is refused rather than half done.
    await showList(page);
    await row(page, 'ठूलो').locator('.case-open').click();
    await until(() => dialogs.seen.length > 0);
    assert.match(dialogs.seen[0], /^अर्को विवरण खोल्न ठाउँ पुगेन/);
    await page.click('#case_dialog .case-close');
    assert.equal(await page.textContent('#list_apps'), 'राम×सीता श्रेष्ठ×');
    await addApplicant(page, 'हरि');
    await saved(page);
    const cases = await dbCases(page);
    assert.deepEqual(cases.map(names), [['राम', 'सीता श्रेष्ठ', 'हरि'], ['ठूलो']]);
    assert.equal(cases[1].record.inputs.in_extra.length, 200000, 'the large case is whole');
    await context.close();
  });

  test('a database that refuses writes is said at once, "नयाँ" keeps the case on screen, and nothing is lost', async () => {
    const { page, context, dialogs } = await open(harness, MEMO, {
      init: () => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function refuse(...args) {
          if (localStorage.getItem('refuse') === 'yes') throw new DOMException('full', 'QuotaExceededError');
          return put.apply(this, args);
        };
      },
    });
    await addApplicant(page, 'राम');
    await saved(page);
    await page.evaluate(() => localStorage.setItem('refuse', 'yes'));
    await addApplicant(page, 'सीता');
    await page.waitForSelector(`#case_notice:has-text("${DB_FULL}")`);
    assert.equal(await page.textContent('#case_mark'), '✗ सुरक्षित भएन');
    await page.click('#case_new');
    await until(() => dialogs.seen.length > 0);
    assert.match(dialogs.seen[0], /^विवरण सुरक्षित गर्न सकिएन/);
    assert.equal(await page.textContent('#list_apps'), 'राम×सीता×', 'the case stays on screen');
    // Once the database takes writes again, the next change saves everything.
    await page.evaluate(() => localStorage.removeItem('refuse'));
    await page.fill('#in_dt', '2081.1.1');
    await saved(page);
    assert.deepEqual(names((await dbCases(page))[0]), ['राम', 'सीता']);
    assert.equal(await page.isVisible(`#case_notice:has-text("${DB_FULL}")`), false);
    await context.close();
  });

  test('two tabs of one page never write into each other\'s cases; a case changed in both is kept twice', async () => {
    const { page: one, context } = await open(harness);
    await addApplicant(one, 'क');
    await saved(one);
    await restarting(one, () => one.click('#case_new'));
    await addApplicant(one, 'ख');
    await saved(one);
    await showList(one);
    await restarting(one, () => row(one, 'क').locator('.case-open').click());
    // The second tab opens on the case the record key holds: क.
    const two = await context.newPage();
    answerDialogs(two);
    await ready(two, harness.url(MEMO));
    assert.equal(await two.textContent('#list_apps'), 'क×');
    await showList(one);
    await restarting(one, () => row(one, 'ख').locator('.case-open').click());
    // The second tab, still on क, starts a new case: ख stays ख.
    await restarting(two, () => two.click('#case_new'));
    await addApplicant(two, 'ग');
    await saved(two);
    assert.deepEqual((await dbCases(one)).map(names).sort(), [['क'], ['ख'], ['ग']]);
    await one.reload();
    await one.waitForSelector('html[data-ready="true"]');
    assert.equal(await one.textContent('#list_apps'), 'ख×', 'the first tab still shows its own case after the second wrote the record key');

    // Both tabs on ख, both change it: neither change is lost.
    await showList(two);
    await restarting(two, () => row(two, 'ख').locator('.case-open').click());
    await saved(two);
    await addApplicant(one, 'घ');
    await saved(one);
    await addApplicant(two, 'ङ');
    await saved(two);
    // The tab whose save came second is told its copy was kept apart.
    const told = await Promise.all([one, two].map((tab) => tab.isVisible('#case_notice:has-text("अर्को ट्याब")')));
    assert.ok(told.includes(true), 'a tab says both were kept');
    const cases = await dbCases(one);
    assert.deepEqual(cases.map(names).sort(), [['ख', 'घ'], ['ख', 'ङ'], ['ग'], ['क']].sort());
    assert.ok(cases.some((c) => c.name === 'ख (प्रति)'), cases.map((c) => c.name).join());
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
    await saved(page);
    await restarting(page, () => page.click('#case_new'));
    assert.equal(await page.locator('#memo_body tr').count(), 0);
    const cases = await dbCases(page, 'valuation_persistence');
    assert.equal(cases[0].title, 'स्याउले कि.नं. ९, २०८२।१३।०४');
    assert.deepEqual(Object.keys(cases[0].record), ['activeRecs', 'upper', 'lower', 'fy', 'classified']);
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
      await saved(page);
      await restarting(page, () => page.click('#case_new'));
      assert.equal(await page.locator(sheetId).textContent().then((text) => text.includes('सीता थापा')), false, 'a new case starts empty');
      const cases = await dbCases(page, key);
      assert.equal(cases[0].title, 'सीता थापा, २०८१।०५।१२');
      assert.deepEqual(cases[0].parcels, [], 'indexed with the rest');
      await showList(page);
      await restarting(page, () => page.locator('#case_list .case-open').first().click());
      assert.ok((await page.textContent(sheetId)).includes('सीता थापा'));
      assert.equal(JSON.parse(await stored(page, key)).applicants[0].name, 'सीता थापा');
      await context.close();
    });
  }
});
