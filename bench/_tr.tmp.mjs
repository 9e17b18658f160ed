import { chromium } from 'playwright-core';
import { startServe } from '../tests/support/serve.js';
const browser = await chromium.launch({ executablePath: '/usr/lib/chromium/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
const serve = await startServe();
const path = process.argv[2] ?? '/';
const context = await browser.newContext({ locale: 'ne-NP', serviceWorkers: 'block' });
const page = await context.newPage();
if (process.env.BLOCKFONT) {
  const fs = await import('node:fs');
  const css = fs.readFileSync('build/site/fonts.css', 'utf8').replaceAll('font-display: swap', 'font-display: block');
  await page.route('**/fonts.css', (r) => r.fulfill({ contentType: 'text/css', body: css }));
}
if (process.env.INLINE) {
  const fs = await import('node:fs');
  let css = fs.readFileSync('build/site/fonts.css', 'utf8');
  for (const f of ['Mukta-Regular', 'Mukta-Bold']) css = css.replace(`url('/${f}.woff2')`, `url(data:font/woff2;base64,${fs.readFileSync(`build/site/${f}.woff2`).toString('base64')})`);
  await page.route('**/fonts.css', (r) => r.fulfill({ contentType: 'text/css', body: css }));
  await page.route(/Mukta-.*woff2/, (r) => r.abort());
}
const cdp = await context.newCDPSession(page);
const events = [];
cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
await cdp.send('Tracing.start', { categories: process.env.CATS ?? 'devtools.timeline,v8.execute,blink,loading', transferMode: 'ReportEvents' });
await page.goto(new URL(path.split('/').map(encodeURIComponent).join('/'), serve.url).href, { waitUntil: 'load' });
await cdp.send('Tracing.end'); await done;
// main renderer thread: find thread with most 'RunTask' in renderer
const byThread = new Map();
for (const e of events) if (e.ph === 'X' && e.dur) { const k = `${e.pid}:${e.tid}`; byThread.set(k, (byThread.get(k) ?? 0) + (e.name === 'RunTask' ? e.dur : 0)); }
const names = new Map(events.filter((e) => e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args.name]));
const main = [...byThread].filter(([k]) => names.get(k) === 'CrRendererMain').sort((a, b) => b[1] - a[1])[0][0];
const top = events.filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X' && e.dur > 3000 && e.name !== 'RunTask' && e.name !== 'ThreadControllerImpl::RunTask');
const t0 = Math.min(...events.filter((e) => e.name === 'navigationStart' || e.name === 'ResourceSendRequest').map((e) => e.ts));
for (const e of events) if ((e.name === 'Layout' || e.name === 'UpdateLayoutTree' || e.name === 'InvalidateLayout' || e.name==='ScheduleStyleRecalculation') && (e.args?.beginData?.stackTrace || e.args?.data?.stackTrace)) console.log('STACK', e.name, ((e.ts - t0) / 1000).toFixed(0), JSON.stringify((e.args.beginData ?? e.args.data).stackTrace.slice(0, 4)));
if (process.env.ANCESTORS) {
  const forced = events.filter((e) => `${e.pid}:${e.tid}` === main && e.name === 'Blink.ForcedStyleAndLayout.UpdateTime' && e.ph === 'X').sort((a, b) => b.dur - a.dur)[0];
  if (forced) for (const e of events.filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X' && e.ts <= forced.ts && e.ts + e.dur >= forced.ts + forced.dur).sort((a, b) => a.ts - b.ts || b.dur - a.dur)) console.log('ANC', ((e.ts - t0) / 1000).toFixed(0), (e.dur / 1000).toFixed(1), e.name, JSON.stringify(e.args?.data ?? e.args ?? {}).slice(0, 150));
}
if (process.env.INSIDE) {
  const big = top.filter((e) => e.name === 'Layout').sort((a, b) => b.dur - a.dur)[0];
  const agg = new Map();
  for (const e of events) if (`${e.pid}:${e.tid}` === main && e.ph === 'X' && e.ts >= big.ts && e.ts <= big.ts + big.dur) { const a = agg.get(e.name) ?? [0, 0]; a[0] += e.dur; a[1]++; agg.set(e.name, a); }
  const fam = new Map();
  for (const e of events) if (/GetFontPlatformData|FallbackFontForCharacter|onMatchFamilyStyle/.test(e.name) && e.ph === 'X') { const k = e.name + ' ' + JSON.stringify(e.args).slice(0, 100); fam.set(k, (fam.get(k) ?? 0) + 1); }
  for (const [k, n] of [...fam].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log('FAM', n, k);
  for (const [k, [d, n]] of [...agg].sort((a, b) => b[1][0] - a[1][0]).slice(0, 40)) console.log('IN', (d / 1000).toFixed(1).padStart(7), String(n).padStart(5), k);
}
for (const e of top.sort((a, b) => a.ts - b.ts)) console.log(((e.ts - t0) / 1000).toFixed(0).padStart(6), (e.dur / 1000).toFixed(1).padStart(7), e.name, JSON.stringify(e.args?.data ?? e.args ?? {}).slice(0, 120));
await browser.close(); await serve.stop();
