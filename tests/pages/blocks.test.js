import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';
import { answerDialogs } from '../support/dialogs.js';

// Each block's fragment opened on its own address over a small host stub:
// the lists it edits and an updateAll that counts its calls.
async function open(harness, address) {
  const session = await harness.newPage();
  const { page } = session;
  await session.context.addInitScript(() => {
    window.updates = 0;
    window.updateAll = () => { window.updates += 1; };
    window.lands = [];
    window.applicants = [];
    window.rokkaEntries = [];
  });
  await page.goto(harness.url(address));
  await page.waitForSelector('html[data-ready="true"]');
  return { ...session, dialogs: answerDialogs(page) };
}

const host = (page, expression) => page.evaluate(expression);

describe('entry blocks on their own addresses', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('parcels: Same keeps VDC and ward, New clears them, edits change only the three fields, areas keep both systems', async () => {
    const { context, page, dialogs, consoleErrors } = await open(harness, '/reuse/jaggainput/');
    await page.click('#btn_same');
    assert.deepEqual(dialogs.seen, ['गा.वि.स. र कि.नं. अनिवार्य छ']);
    await page.fill('#l_vdc', 'इर्खु');
    await page.fill('#l_ward', '3');
    await page.fill('#l_kitta', '12');
    await page.click('#btn_same');
    assert.equal(await page.inputValue('#l_vdc'), 'इर्खु');
    assert.equal(await page.inputValue('#l_kitta'), '');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'l_kitta');
    await page.fill('#l_kitta', '<b>13</b>');
    await page.click('#btn_new');
    assert.equal(await page.inputValue('#l_vdc'), '');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'l_vdc');
    assert.deepEqual(await host(page, () => window.lands.map((p) => p.kitta)), ['12', '<b>13</b>']);
    assert.equal(await page.locator('.land-card-title b').count(), 0, 'typed markup is text');
    assert.ok((await page.innerText('#land-list-ui')).includes('इर्खु-३ (कि.नं. <b>१३</b>)'));
    // areas: traditional, then metric; both kept
    await page.fill('.land-card >> nth=0 >> input[placeholder="र"]', '5');
    await page.check('input[name="global_area_type"][value="metric"]');
    await page.fill('.land-card >> nth=0 >> input[placeholder="व.मि."]', '100');
    await page.check('input[name="global_area_type"][value="traditional"]');
    assert.equal(await page.inputValue('.land-card >> nth=0 >> input[placeholder="र"]'), '5');
    assert.deepEqual(await host(page, () => [window.lands[0].r, window.lands[0].sqm, window.lands[0].area]), ['5', '100', '१०० व.मि.']);
    // Edit + Update (New): the parcel changes, its area stays, VDC and ward are cleared
    await page.click('.land-card >> nth=0 >> button:text-is("Edit")');
    assert.equal(await page.textContent('#btn_same'), 'Update (Same)');
    assert.equal(await page.textContent('#btn_new'), 'Update (New)');
    await page.fill('#l_kitta', '99');
    await page.click('#btn_new');
    assert.deepEqual(await host(page, () => [window.lands.length, window.lands[0].kitta, window.lands[0].r]), [2, '99', '5']);
    assert.equal(await page.inputValue('#l_vdc'), '');
    assert.equal(await page.textContent('#btn_same'), '+ Same');
    await page.click('.land-card >> nth=1 >> button.land-remove');
    assert.equal(await host(page, () => window.lands.length), 1);
    assert.ok(await host(page, () => window.updates) >= 6);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('applicants: the name is required, Edit keeps place and serial, the tables number on', async () => {
    const { context, page, dialogs } = await open(harness, '/reuse/nivedakbibaran/');
    await page.click('#btn_add_app');
    assert.deepEqual(dialogs.seen, ['नाम खाली छ']);
    for (const [name, rel] of [['राम', 'father'], ['सीता', 'husband'], ['श्याम', 'father']]) {
      await page.fill('#temp_app_name', name);
      await page.check(`input[name="rel_temp"][value="${rel}"]`);
      await page.click('#btn_add_app');
    }
    assert.equal(await page.inputValue('#temp_app_dist'), 'सिन्धुपाल्चोक', 'only the name is emptied');
    await page.click('.applicant-row >> nth=1 >> button:text-is("Edit")');
    assert.equal(await page.inputValue('#temp_app_name'), 'सीता');
    assert.equal(await page.textContent('#btn_add_app'), 'विवरण अपडेट गर्नुहोस्');
    await page.fill('#temp_app_name', 'गीता');
    await page.click('#btn_add_app');
    assert.deepEqual(await page.locator('.applicant-row span').allInnerTexts(), ['१. राम', '२. गीता', '३. श्याम']);
    assert.equal(await page.textContent('#btn_add_app'), '+ थप्नुहोस्');
    const table = await page.evaluate(() => {
      const area = document.createElement('div');
      area.id = 'applicant_table_area';
      document.body.append(area);
      window.renderApplicantTable();
      return [...area.querySelectorAll('tr')].map((tr) => tr.innerText.replace(/\s+/g, ' ').trim());
    });
    assert.deepEqual(table.filter((row) => !row.startsWith('क्र.सं.')).map((row) => row.split(' ')[0]), ['१', '२', '३']);
    assert.ok(table.some((row) => row.startsWith('३ गीता')), table.join('\n'));
    await context.close();
  });

  test('freezes: the alerts, a saved freeze, its phrase and the release choice', async () => {
    const { context, page, dialogs } = await open(harness, '/reuse/rokkafukuwa/');
    assert.equal((await page.innerText('#rokka-kitta-selector')).trim(), 'पहिले जग्गा विवरण भर्नुहोस्');
    await page.evaluate(() => {
      window.lands.push({ id: 1, kitta: '101' }, { id: 2, kitta: '102' }, { id: 3, kitta: '103' });
      window.renderRokkaSelectors();
    });
    await page.check('input[name="r_status"][value="yes"]');
    assert.equal(await page.isVisible('#r_fields'), true);
    await page.click('#btn_add_rokka');
    await page.click('.rokka-card >> nth=0');
    await page.click('.rokka-card >> nth=1');
    await page.click('#btn_add_rokka');
    assert.deepEqual(dialogs.seen, ['कृपया रोक्का भएका कित्ताहरू छान्नुहोस् ।', 'निकाय, च.नं. र मिति भर्नुहोस् ।']);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.rokka-card')).borderTopColor), 'rgb(239, 68, 68)');
    await page.fill('#r_auth', '<i>बैंक</i>');
    await page.fill('#r_chanum', '12');
    await page.fill('#r_date', '2080-01-05');
    await page.click('#btn_add_rokka');
    assert.equal(await page.inputValue('#r_auth'), '');
    assert.equal(await host(page, () => window.generateSmartRokkaText()),
      'कि.नं. १०१ र १०२ <i>बैंक</i>को च.नं. १२ मिति २०८०।०१।०५ को पत्रले रोक्का रहेको र कि.नं. १०३ रोक्का नरहेको व्यहोरा');
    assert.equal((await page.innerText('#rokka-summary')).replace(/\s+/g, ' ').trim().startsWith('🚩 <i>बैंक</i> (च.नं. १२)'), true);
    await page.check('#fukuwa_options input');
    assert.equal(await host(page, () => window.rokkaEntries[0].selectedForFukuwa), true);
    await context.close();
  });
});
