// Shared by the regeneration benchmarks: opens a drafting page on a stored
// case and times keystrokes in one of its boxes, each to the rebuilt sheet
// (the page's input handler and regeneration, then style and layout forced).
// After each keystroke the page is left to draw its frame and write its
// record (which it does once the frame is drawn) before the next one.
// Reports the wall-time median of keystroke to laid-out sheet, and the
// renderer main thread's CPU time per keystroke over everything (the
// browser's own counter, record write and frame drawing included), which
// on a shared machine says much more than wall time.

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export async function timeKeystrokes(harness, { page: address, key, record, box, sheet, keystrokes }) {
  const { context, page } = await harness.newPage();
  await context.addInitScript(([storageKey, text]) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem(storageKey, text);
    }
  }, [key, JSON.stringify(record)]);
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.goto(harness.url(address));
  await page.waitForSelector('html[data-ready="true"]');
  // Let the data files arrive and their regeneration pass before timing.
  await page.waitForLoadState('networkidle');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const threadTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value;
  // BENCH_PROFILE=1: also print where the main thread's time went (self
  // time per function, sampled), to see what to work on next.
  const profiling = Boolean(process.env.BENCH_PROFILE);
  if (profiling) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  const cpuBefore = await threadTime();
  const times = await page.evaluate(async ([count, boxId, sheetId]) => {
    const input = document.getElementById(boxId);
    const drawn = document.getElementById(sheetId);
    const root = document.documentElement;
    const frameAndWrite = () => new Promise((resolve) => {
      const check = () => (root.hasAttribute('data-saving') ? setTimeout(check, 1) : resolve());
      requestAnimationFrame(() => setTimeout(check, 0));
    });
    // Typed into as a user would: focused, so scrolled into view.
    input.focus();
    const out = [];
    for (let i = 0; i < count; i++) {
      const started = performance.now();
      input.value += i % 10 === 9 ? ' ' : 'क';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      void drawn.offsetHeight;
      out.push(performance.now() - started);
      await frameAndWrite();
    }
    return out;
  }, [keystrokes, box, sheet]);
  const cpu = ((await threadTime()) - cpuBefore) * 1000 / keystrokes;
  if (profiling) printProfile((await cdp.send('Profiler.stop')).profile, keystrokes);
  const size = await page.evaluate((sheetId) => document.getElementById(sheetId).innerHTML.length, sheet);
  await context.close();
  return { ms: median(times), cpu, size };
}

function printProfile(profile, keystrokes) {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const { functionName, url, lineNumber } = nodes.get(id).callFrame;
    const name = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}`;
    self.set(name, (self.get(name) ?? 0) + (profile.timeDeltas[i] ?? 0));
  });
  console.log('main-thread self time per keystroke (ms), sampled:');
  for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
    console.log(`${(us / 1000 / keystrokes).toFixed(3).padStart(8)}  ${name}`);
  }
}

// Times a large and a small case on one page in one browser and prints both
// and their ratio; cases are [label, stored record].
export async function compareCases({ page, key, box, sheet, keystrokes, large, small }) {
  const { startHarness } = await import('../tests/support/browser.js');
  const harness = await startHarness();
  try {
    const time = (record) => timeKeystrokes(harness, { page, key, record, box, sheet, keystrokes });
    const results = [];
    for (const [, record] of [large, small]) results.push(await time(record));
    const width = Math.max(large[0].length, small[0].length) + 2;
    [large, small].forEach(([label], i) => console.log(report(label.padEnd(width), results[i], keystrokes)));
    console.log(`ratio large/small: ${(results[0].ms / results[1].ms).toFixed(1)}`);
  } finally {
    await harness.close();
  }
}

export const report = (label, result, keystrokes) => `${label}${result.ms.toFixed(2)} ms per keystroke, sheet ${result.size} chars `
  + `(median of ${keystrokes}); main-thread CPU ${result.cpu.toFixed(2)} ms per keystroke, record write and frame included (mean)`;
