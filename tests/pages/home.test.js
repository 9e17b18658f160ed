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
});
