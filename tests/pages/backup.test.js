// Backup and restore of everything the pages keep, on the memo hub's settings
// and the portal's side bar: a file taken on one profile gives back every key
// byte for byte on another; merge keeps what the file lacks; one restore can
// be undone; files that are not whole backups change nothing.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

const UNDO_KEY = 'zelvor_restore_undo';

// What a clerk leaves behind besides the office settings: cases on two
// drafting pages, an editor's working copy, a history, an office list and a
// value kept aside as unreadable, with texts that must come back exactly.
const KEPT = {
  namsari_v4: JSON.stringify({ apps: [{ name: 'राम <b>बहादुर</b>' }], note: 'दुई\nलाइन', blank: '' }),
  court_dakha_v1: JSON.stringify({ case: 'ग' }),
  'court_dakha_v1.cases': JSON.stringify({ current: null, cases: [{ id: '1', record: { case: 'क' } }, { id: '2', record: { case: 'ख' } }] }),
  land_revenue_v2: '{"bagmati":{"slabs":[[0,100000,0.5]]},"spaces":"  \\t "}',
  min_val_history: '[{"d":"ताप्लेजुङ"}]',
  namsari_offices: '["मालपोत कार्यालय, चाबहिल","भूमि प्रशासन कार्यालय"]',
  'sanshodhan_final_v1.corrupt': '{"half": "संशोधन',
  last_dist: 'ताप्लेजुङ',
};

const storageOf = (page) => page.evaluate(() => Object.fromEntries(
  Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)).map((key) => [key, localStorage.getItem(key)])));

// The saved cases in the browser's database, through the page's own module.
const putCases = (page, cases) => page.evaluate(async (entries) => {
  const { openCaseDb } = await import('/reuse/case-db.js');
  const db = await openCaseDb();
  await db.putAll(entries);
  db.close();
}, cases);
const dbCases = (page) => page.evaluate(async () => {
  const { openCaseDb } = await import('/reuse/case-db.js');
  const db = await openCaseDb();
  const cases = await db.allCases();
  db.close();
  return cases.sort((a, b) => (a.id < b.id ? -1 : 1));
});
const IN_DB = [
  { id: 'c1', page: 'namsari_v4', title: 'राम', name: '', date: '', savedAt: 5, rev: 2, local: true, record: { applicants: [{ name: 'राम' }], inputs: [] } },
  { id: 'c2', page: 'court_dakha_v1', title: '', name: 'मुद्दा <b>१</b>', date: '२०८१।१।१', savedAt: 6, rev: 1, local: true, record: { case: 'घ' } },
];
const { court_dakha_v1: _court, 'court_dakha_v1.cases': oldList, ...KEPT_KEYS_WITHOUT_LIST } = KEPT;
const withoutList = (entries) => Object.fromEntries(Object.entries(entries).filter(([key]) => key !== 'court_dakha_v1.cases'));

const withoutUndo = (entries) => Object.fromEntries(Object.entries(entries).filter(([key]) => key !== 'zelvor_restore_undo'));

async function openHub(page, harness) {
  await page.goto(harness.url('/tippani/'));
  await page.locator('.zb[data-ready="true"]').waitFor({ state: 'attached' });
  await page.getByRole('button', { name: '⚙️ कार्यलयको नाम भर्नुहोस् (लेटरहेड सेट गर्न)' }).click();
}

async function takeBackup(page, scope = page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    scope.getByRole('button', { name: 'ब्याकअप', exact: true }).click(),
  ]);
  const text = readFileSync(await download.path(), 'utf8');
  return { name: download.suggestedFilename(), text };
}

// Chooses a file for "रिस्टोर" and waits for what the block says or asks.
async function chooseFile(page, text, name = 'zelvor-backup-2026-12-16.json') {
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'रिस्टोर', exact: true }).click(),
  ]);
  await chooser.setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  await page.locator('.zb-review:not([hidden]), .zb-message[data-kind="error"]').first().waitFor();
}

async function answerReview(page, choice) {
  await page.locator('.zb-review').getByRole('button', { name: choice }).click();
  await page.locator('.zb-message[data-kind="done"]').waitFor();
}

describe('backup and restore', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('a backup taken on one profile restores every key byte for byte on another, and the restore can be undone', async () => {
    const { page, consoleErrors } = await harness.newPage();
    answerDialogs(page);
    await openHub(page, harness);
    await page.fill('#set_office', 'भूमि प्रशासन कार्यालय <i>डोल्पा</i>');
    await page.fill('#set_def_dist', 'डोल्पा');
    await page.getByRole('button', { name: 'सुरक्षित गर्नुहोस्' }).click();
    await page.evaluate((kept) => { for (const [key, text] of Object.entries(kept)) localStorage.setItem(key, text); }, KEPT);
    await putCases(page, IN_DB);
    const before = await storageOf(page);
    assert.equal(Object.keys(before).length, Object.keys(KEPT).length + 1);

    await page.getByRole('button', { name: '⚙️ कार्यलयको नाम भर्नुहोस् (लेटरहेड सेट गर्न)' }).click();
    const file = await takeBackup(page);
    assert.match(file.name, /^zelvor-backup-\d{4}-\d{2}-\d{2}\.json$/);
    const backup = JSON.parse(file.text);
    assert.equal(backup.format, 'zelvor-backup');
    assert.equal(backup.version, 2);
    assert.match(backup.program, /^\d+\.\d+\.\d+$/);
    assert.ok(!Number.isNaN(Date.parse(backup.created)));
    assert.deepEqual(backup.keys, before);
    assert.equal(backup.caseCount, 2);
    assert.deepEqual(backup.cases.sort((a, b) => (a.id < b.id ? -1 : 1)), IN_DB);

    // Another profile: empty storage, the file restored with "replace".
    const other = await harness.newPage();
    answerDialogs(other.page);
    await openHub(other.page, harness);
    await chooseFile(other.page, file.text);
    const review = other.page.locator('.zb-review');
    for (const line of ['नामसारीको सूचना र आदेश — १ वटा केस', 'अदालतको दाखिला खारेज — ३ वटा केस',
      'कार्यालयको विवरण (लेटरहेड)', 'राजस्व डाटा सम्पादक', 'sanshodhan_final_v1.corrupt',
      'नामसारी: कार्यालयहरूको सूची — २ वटा']) {
      assert.equal(await review.getByText(line, { exact: true }).count(), 1, line);
    }
    assert.equal(await review.locator('b, i').count(), 0, 'stored markup is shown as text, never drawn');
    await answerReview(other.page, 'सबै बदल्नुहोस्');
    assert.ok((await other.page.locator('.zb-message').textContent()).endsWith('सुरक्षित विवरण: ४ वटा थपियो।'));
    // The old list in the file became cases of the database, beside the file's own.
    assert.deepEqual(withoutUndo(await storageOf(other.page)), withoutList(before));
    const restored = await dbCases(other.page);
    assert.deepEqual(restored.map((c) => [c.id, c.page, c.name, c.record]), [
      ['c1', 'namsari_v4', '', IN_DB[0].record], ['c2', 'court_dakha_v1', 'मुद्दा <b>१</b>', IN_DB[1].record],
      ['court_dakha_v1:1', 'court_dakha_v1', '', { case: 'क' }], ['court_dakha_v1:2', 'court_dakha_v1', '', { case: 'ख' }],
    ]);
    // The restored settings are what the editor shows.
    await other.page.reload();
    await other.page.getByRole('button', { name: '⚙️ कार्यलयको नाम भर्नुहोस् (लेटरहेड सेट गर्न)' }).click();
    assert.equal(await other.page.inputValue('#set_office'), 'भूमि प्रशासन कार्यालय <i>डोल्पा</i>');

    // Undo gives back the empty profile, and is then spent.
    const undo = other.page.getByRole('button', { name: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्' });
    await undo.click();
    await other.page.getByText('अघिल्लो रिस्टोर पूर्ववत् गरियो', { exact: false }).waitFor();
    assert.deepEqual(await storageOf(other.page), {});
    assert.equal(await undo.isVisible(), false);
    assert.equal((await dbCases(other.page)).length, 4, 'undo never removes a case');
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(other.consoleErrors, []);
    await page.context().close();
    await other.context.close();
  });

  test('merge adds only what is missing, keeps what the file lacks, and undo returns the state before it', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url('/tippani/'));
    await page.evaluate((kept) => { for (const [key, text] of Object.entries(kept)) localStorage.setItem(key, text); }, KEPT);
    await openHub(page, harness);
    const file = await takeBackup(page);

    await page.evaluate(() => {
      localStorage.removeItem('court_dakha_v1');
      localStorage.removeItem('court_dakha_v1.cases');
      localStorage.setItem('namsari_v4', '{"apps":[],"note":"changed since"}');
      localStorage.setItem('copy_tp_v2', '{"only":"here"}');
    });
    const beforeMerge = await storageOf(page);
    await chooseFile(page, file.text);
    await answerReview(page, 'नभएका मात्र थप्नुहोस्');
    const merged = withoutUndo(await storageOf(page));
    assert.equal(merged.court_dakha_v1, KEPT.court_dakha_v1, 'the missing key is added');
    assert.deepEqual((await dbCases(page)).map((c) => c.record), [{ case: 'क' }, { case: 'ख' }], 'the saved cases of the file are added');
    assert.equal(merged.namsari_v4, '{"apps":[],"note":"changed since"}', 'a present key is kept');
    assert.equal(merged.copy_tp_v2, '{"only":"here"}', 'a key the file lacks is kept');
    assert.deepEqual(merged, withoutList({ ...KEPT, ...beforeMerge }));

    await page.getByRole('button', { name: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्' }).click();
    await page.getByText('अघिल्लो रिस्टोर पूर्ववत् गरियो', { exact: false }).waitFor();
    assert.deepEqual(await storageOf(page), beforeMerge);

    // "Replace" removes what the file lacks; undo brings it back.
    await chooseFile(page, file.text);
    await answerReview(page, 'सबै बदल्नुहोस्');
    assert.deepEqual(withoutUndo(await storageOf(page)), withoutList(KEPT));
    await page.getByRole('button', { name: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्' }).click();
    await page.getByText('अघिल्लो रिस्टोर पूर्ववत् गरियो', { exact: false }).waitFor();
    assert.deepEqual(await storageOf(page), beforeMerge);
    await context.close();
  });

  test('cases from another computer are merged: the same case skipped, a case changed on both kept twice, a new one added, from older files too', async () => {
    const { page, context } = await harness.newPage();
    await openHub(page, harness);
    await putCases(page, IN_DB);
    const file = JSON.parse((await takeBackup(page)).text);
    const changed = { ...IN_DB[1], record: { case: 'अर्कै' }, rev: 4 };
    const fresh = { ...IN_DB[0], id: 'c3', record: { applicants: [{ name: 'सीता' }], inputs: [] } };
    const incoming = JSON.stringify({ ...file, cases: [IN_DB[0], changed, fresh], caseCount: 3 });
    for (const [mode, choice] of [['merge', 'नभएका मात्र थप्नुहोस्'], ['replace', 'सबै बदल्नुहोस्']]) {
      await chooseFile(page, incoming);
      await answerReview(page, choice);
      const said = await page.locator('.zb-message').textContent();
      const cases = await dbCases(page);
      // The second time (replacing the rest) the same cases add nothing twice.
      const wanted = mode === 'merge'
        ? 'सुरक्षित विवरण: १ वटा थपियो, १ वटा दुवै कम्प्युटरमा बदलिएकाले दुवै प्रति राखियो, १ वटा पहिले नै भएकाले छोडियो।'
        : 'सुरक्षित विवरण: ० वटा थपियो, ३ वटा पहिले नै भएकाले छोडियो।';
      assert.ok(said.endsWith(wanted), `${mode}: ${said}`);
      assert.equal(cases.length, 4, mode);
      assert.deepEqual(cases.find((c) => c.id === 'c2').record, { case: 'घ' }, 'this computer\'s version stays');
      assert.deepEqual(cases.find((c) => c.copyOf === 'c2').record, { case: 'अर्कै' }, 'the other computer\'s is kept beside it');
    }
    // A file from before the database: its lists become cases.
    const older = JSON.stringify({
      format: 'zelvor-backup', version: 1, created: '2026-01-01T00:00:00.000Z', program: '0.1.0', count: 1,
      keys: { 'copy_tp_v2.cases': JSON.stringify({ current: null, cases: [{ id: 'o1', title: 'पुरानो', record: { state: {}, inputs: {} } }] }) },
    });
    await chooseFile(page, older);
    await answerReview(page, 'नभएका मात्र थप्नुहोस्');
    assert.ok((await page.locator('.zb-message').textContent()).endsWith('सुरक्षित विवरण: १ वटा थपियो।'));
    assert.equal((await dbCases(page)).filter((c) => c.page === 'copy_tp_v2').length, 1);
    assert.equal(await page.evaluate(() => localStorage.getItem('copy_tp_v2.cases')), null);
    await context.close();
  });

  test('a cut-short file, JSON of another shape and a newer format are refused in Nepali with nothing changed', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url('/tippani/'));
    await page.evaluate((kept) => { for (const [key, text] of Object.entries(kept)) localStorage.setItem(key, text); }, KEPT);
    await openHub(page, harness);
    const { text } = await takeBackup(page);
    const newer = JSON.stringify({ ...JSON.parse(text), version: 3 });
    const before = await storageOf(page);
    const cases = [
      ['cut short', text.slice(0, text.length - 40), 'यो फाइल पूरा छैन वा बिग्रिएको छ'],
      ['another shape', JSON.stringify({ apps: [], office: 'x' }), 'यो फाइल Zelvor को ब्याकअप फाइल होइन'],
      ['an editor export', '{"version":1,"districts":[]}', 'यो फाइल Zelvor को ब्याकअप फाइल होइन'],
      ['a newer format', newer, 'यो ब्याकअप Zelvor को नयाँ संस्करणले बनाएको (ढाँचा ३) हो'],
    ];
    for (const [name, body, message] of cases) {
      await chooseFile(page, body);
      const said = await page.locator('.zb-message').textContent();
      assert.ok(said.startsWith(message), `${name}: ${said}`);
      assert.ok(said.endsWith('केही पनि परिवर्तन गरिएको छैन।'), `${name}: ${said}`);
      assert.equal(await page.locator('.zb-review').isVisible(), false, name);
      assert.deepEqual(await storageOf(page), before, name);
    }
    // Cancelling the question changes nothing either.
    await chooseFile(page, text);
    await page.locator('.zb-review').getByRole('button', { name: 'रद्द गर्नुहोस्' }).click();
    assert.deepEqual(await storageOf(page), before);
    assert.equal(await page.getByRole('button', { name: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्' }).isVisible(), false);
    await context.close();
  });

  test('a restore with the settings editor open shows the restored office, so saving keeps it', async () => {
    const { page, context, consoleErrors } = await harness.newPage();
    answerDialogs(page);
    await openHub(page, harness);
    assert.equal(await page.inputValue('#set_office'), 'भूमि प्रशासन कार्यालय');
    const restored = { global_office_settings: JSON.stringify({ gov: 'प्रदेश सरकार', office: 'मालपोत कार्यालय, चाबहिल', addr: 'चाबहिल' }) };
    const file = JSON.stringify({ format: 'zelvor-backup', version: 1, created: '2026-12-16T03:04:05Z', program: '0.1.0', count: 1, keys: restored });
    await chooseFile(page, file);
    await answerReview(page, 'सबै बदल्नुहोस्');
    assert.equal(await page.inputValue('#set_office'), 'मालपोत कार्यालय, चाबहिल');
    assert.equal(await page.inputValue('#set_gov'), 'प्रदेश सरकार');
    assert.equal(await page.inputValue('#set_ministry'), '');
    await page.getByRole('button', { name: 'सुरक्षित गर्नुहोस्' }).click();
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('global_office_settings'))).office, 'मालपोत कार्यालय, चाबहिल');

    // Undoing the restore shows the editor's defaults again (nothing was stored before).
    await openHub(page, harness);
    await page.getByRole('button', { name: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्' }).click();
    await page.locator('.zb-review').getByRole('button', { name: 'हटाएर पूर्ववत् गर्नुहोस्' }).click();
    await page.getByText('अघिल्लो रिस्टोर पूर्ववत् गरियो', { exact: false }).waitFor();
    assert.equal(await page.inputValue('#set_office'), 'भूमि प्रशासन कार्यालय');
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('undo after a page has saved names what it would discard and asks; cancelling changes nothing', async () => {
    const { page, context } = await harness.newPage();
    answerDialogs(page);
    await page.goto(harness.url('/tippani/'));
    await page.evaluate((kept) => { for (const [key, text] of Object.entries(kept)) localStorage.setItem(key, text); }, KEPT);
    await openHub(page, harness);
    const file = await takeBackup(page);
    await page.evaluate(() => localStorage.setItem('namsari_v3_storage', '{"apps":["before the restore"]}'));
    const beforeRestore = await storageOf(page);
    await chooseFile(page, file.text);
    await answerReview(page, 'सबै बदल्नुहोस्');

    // A later save: the office settings from the editor.
    await page.fill('#set_office', 'पछि सुरक्षित गरिएको कार्यालय');
    await page.getByRole('button', { name: 'सुरक्षित गर्नुहोस्' }).click();
    const afterSave = await storageOf(page);
    await page.getByRole('button', { name: '⚙️ कार्यलयको नाम भर्नुहोस् (लेटरहेड सेट गर्न)' }).click();
    const undo = page.getByRole('button', { name: 'अघिल्लो रिस्टोर पूर्ववत् गर्नुहोस्' });
    const question = page.locator('.zb-review');
    await undo.click();
    await question.getByText('रिस्टोरपछि यी ठाउँमा सुरक्षित गरिएका परिवर्तनहरू पनि हट्नेछन्:').waitFor();
    assert.deepEqual(await question.locator('li').allTextContents(), ['कार्यालयको विवरण (लेटरहेड)']);
    await question.getByRole('button', { name: 'रद्द गर्नुहोस्' }).click();
    await page.getByText('पूर्ववत् गर्ने काम रद्द गरियो। केही पनि परिवर्तन गरिएको छैन।').waitFor();
    assert.deepEqual(await storageOf(page), afterSave);
    assert.ok(await undo.isVisible(), 'undo is still offered');

    await undo.click();
    await question.getByRole('button', { name: 'हटाएर पूर्ववत् गर्नुहोस्' }).click();
    await page.getByText('अघिल्लो रिस्टोर पूर्ववत् गरियो', { exact: false }).waitFor();
    assert.deepEqual(await storageOf(page), beforeRestore);
    assert.equal(await page.inputValue('#set_office'), 'भूमि प्रशासन कार्यालय');
    await context.close();
  });

  test('the portal\'s side bar offers the same backup', async () => {
    const { page, context, consoleErrors } = await harness.newPage();
    await page.goto(harness.url('/'));
    await page.evaluate((kept) => { for (const [key, text] of Object.entries(kept)) localStorage.setItem(key, text); }, KEPT);
    await page.reload();
    const sidebar = page.locator('#sidebar');
    await sidebar.locator('.zb[data-ready="true"]').waitFor();
    const { name, text } = await takeBackup(page, sidebar);
    assert.match(name, /^zelvor-backup-/);
    assert.deepEqual(JSON.parse(text).keys, KEPT);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('every drafting page offers the backup, with the case on screen in it', async () => {
    for (const [address, recordKey] of [['/tippani/namsari_tippani/', 'namsari_v3_storage'], ['/tippani/sansodhan/', 'sanshodhan_final_v1']]) {
      const { page, context, consoleErrors } = await harness.newPage();
      await page.goto(harness.url(address));
      await page.waitForSelector('html[data-ready="true"]');
      await page.fill('#in_extra, #in_app_name', 'सीता');
      await page.waitForFunction(() => !document.documentElement.hasAttribute('data-saving')
        && document.getElementById('case_mark')?.dataset.state === 'saved');
      await page.click('#case_backup_open');
      const dialog = page.locator('#case_backup');
      await dialog.locator('.zb[data-ready="true"]').waitFor();
      const { text } = await takeBackup(page, dialog);
      const backup = JSON.parse(text);
      assert.deepEqual(backup.cases.map((c) => c.page), [recordKey], address);
      // The restore question stands above the dialog, and can be answered.
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog.getByRole('button', { name: 'रिस्टोर', exact: true }).click()]);
      await chooser.setFiles({ name: 'zelvor-backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
      await answerReview(page, 'नभएका मात्र थप्नुहोस्');
      assert.ok((await page.locator('.zb-message').textContent()).endsWith('सुरक्षित विवरण: ० वटा थपियो, १ वटा पहिले नै भएकाले छोडियो।'), address);
      assert.ok(JSON.stringify(backup.cases[0].record).includes('सीता'), address);
      assert.ok(Object.hasOwn(backup.keys, recordKey), address);
      assert.deepEqual(consoleErrors, [], address);
      await context.close();
    }
  });
});
