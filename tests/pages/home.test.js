import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/browser.js';

describe('home page over --serve', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  test('loads from the bundle without any request leaving the machine', async () => {
    const { page, outside, consoleErrors, context } = await harness.newPage();
    const response = await page.goto(harness.url('/'));
    assert.equal(response.status(), 200);
    assert.equal(response.headers()['content-type'], 'text/html');
    assert.match(await page.title(), /^Zelvor/);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });

  test('data files come as JSON, a missing file as the home page', async () => {
    const { page, context } = await harness.newPage();
    await page.goto(harness.url('/'));
    const result = await page.evaluate(async () => {
      const json = await fetch('/tool/land_revenue_master_data.json');
      const missing = await fetch('/registration/no_such_file.json');
      return {
        jsonType: json.headers.get('content-type'),
        parsed: typeof (await json.json()),
        missingType: missing.headers.get('content-type'),
        missingIsHome: (await missing.text()) === (await (await fetch('/index.html')).text()),
      };
    });
    assert.deepEqual(result, { jsonType: 'application/json', parsed: 'object', missingType: 'text/html', missingIsHome: true });
    await context.close();
  });

  test('an address that names no page gets the home page, which loads everything from the root', async () => {
    // A page folder that does not exist, as a user may mistype or bookmark it.
    const { page, outside, consoleErrors, context } = await harness.newPage();
    const failed = [];
    page.on('requestfailed', (request) => failed.push(`${request.url()} ${request.failure()?.errorText}`));
    page.on('response', (response) => {
      const type = response.headers()['content-type'] ?? '';
      const kind = response.request().resourceType();
      const fits = kind === 'script' ? /javascript/.test(type) : kind === 'stylesheet' ? /css/.test(type) : true;
      if (response.status() >= 400 || !fits) failed.push(`${response.url()} ${response.status()} ${type}`);
    });
    await page.goto(harness.url('/tippani/no such memo/'));
    await page.waitForSelector('html[data-ready="true"]');
    assert.match(await page.title(), /^Zelvor/);
    const worker = await page.evaluate(async () => (await navigator.serviceWorker.ready).active.scriptURL);
    assert.equal(worker, harness.url('/sw.js'));
    // Links written relative to the home page lead where they do from the root.
    const card = await page.locator('a.tool-card', { hasText: 'रजिष्ट्रेशन' }).evaluate((a) => a.href);
    assert.equal(card, harness.url('/registration/'));
    await page.fill('#searchInput', 'मालपोत');
    const hit = await page.locator('#searchSuggestions a').first().evaluate((a) => a.href);
    assert.equal(decodeURIComponent(hit), decodeURIComponent(harness.url('/malpot calculator/index.html')));
    assert.deepEqual(failed, []);
    assert.deepEqual(outside, []);
    assert.deepEqual(consoleErrors, []);
    await context.close();
  });
});
