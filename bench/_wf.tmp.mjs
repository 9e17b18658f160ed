import { chromium } from 'playwright-core';
import { startServe } from '../tests/support/serve.js';
const browser = await chromium.launch({ executablePath: '/usr/lib/chromium/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
const serve = await startServe();
const path = process.argv[2] ?? '/';
for (let i = 0; i < 6; i++) {
  const context = await browser.newContext({ locale: 'ne-NP', serviceWorkers: 'block' });
  const page = await context.newPage();
  if (process.env.INLINE) {
    const fs = await import('node:fs');
    let css = fs.readFileSync('build/site/fonts.css', 'utf8');
    for (const f of ['Mukta-Regular', 'Mukta-Bold']) css = css.replace(`url('/${f}.woff2')`, `url(data:font/woff2;base64,${fs.readFileSync(`build/site/${f}.woff2`).toString('base64')})`);
    await page.route('**/fonts.css', (r) => r.fulfill({ contentType: 'text/css', body: css }));
    await page.route(/Mukta-.*woff2/, (r) => r.abort());
  }
  if (process.env.BLOCK) await page.route(new RegExp(process.env.BLOCK), (r) => r.abort());
  await page.goto(new URL(path.split('/').map(encodeURIComponent).join('/'), serve.url).href, { waitUntil: 'load' });
  const out = await page.evaluate(() => new Promise((r) => setTimeout(() => {
    const [n] = performance.getEntriesByType('navigation');
    const fcp = performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
    const rows = performance.getEntriesByType('resource').map((e) => `${e.startTime.toFixed(0).padStart(5)} ${e.responseEnd.toFixed(0).padStart(5)} ${String(e.decodedBodySize).padStart(7)} ${e.initiatorType.padEnd(8)} ${decodeURIComponent(e.name.replace(location.origin, ''))}`);
    r(`resp ${n.responseEnd.toFixed(0)} dcl ${n.domContentLoadedEventStart.toFixed(0)} load ${n.loadEventStart.toFixed(0)} fcp ${fcp?.toFixed(0)}\n` + rows.join('\n'));
  }, 300)));
  if (i === 5) console.log(out); else console.log(out.split('\n')[0]);
  await context.close();
}
await browser.close(); await serve.stop();
