// Browser-test harness: the real program's --serve mode and Debian's Chromium
// driven headless by playwright-core (it starts each browser with a fresh
// temporary profile). One browser per test file, a fresh context per case.
import { chromium } from 'playwright-core';
import { startServe } from './serve.js';

const chromiumPath = process.env.CHROMIUM_PATH ?? '/usr/lib/chromium/chromium';

export async function startHarness() {
  const server = await startServe();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
  const origin = new URL(server.url);

  // A context whose requests are recorded; anything that leaves loopback is
  // noted in `outside` and aborted, so no test ever needs the network.
  async function newPage({ acceptDownloads = true } = {}) {
    const context = await browser.newContext({ acceptDownloads, locale: 'ne-NP' });
    const outside = [];
    const consoleErrors = [];
    await context.route('**/*', (route) => {
      const url = new URL(route.request().url());
      if (url.host === origin.host || url.protocol === 'data:' || url.protocol === 'blob:') return route.continue();
      outside.push(url.href);
      return route.abort();
    });
    const page = await context.newPage();
    page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
    page.on('pageerror', (error) => consoleErrors.push(String(error)));
    return { context, page, outside, consoleErrors, url: (address) => new URL(address, server.url).href };
  }

  return {
    server,
    browser,
    newPage,
    url: (address) => new URL(address, server.url).href,
    async close() {
      await browser.close();
      await server.stop();
    },
  };
}
