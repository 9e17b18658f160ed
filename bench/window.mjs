// Start-up of the real window: time from exec to the home page loaded (the
// test-driving build reports when its first page has finished loading), and
// peak proportional memory (PSS) of the program and its web-view processes.
// Run under a display: xvfb-run -a node bench/window.mjs [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const runs = Number(process.argv[2] ?? 7);
const exe = process.env.ZELVOR_AUTOMATION_BINARY ?? 'build/zelvor-automation';

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

function pssKiB(pid) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      const match = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) total += Number(match[1]);
    } catch { /* gone */ }
  }
  return total;
}

function once(startUri) {
  const home = mkdtempSync(path.join(tmpdir(), 'zelvor-bench-'));
  const script = path.join(home, 'script.js');
  // Hold the page for a moment so memory is sampled with the page in place.
  writeFileSync(script, 'await new Promise((r) => setTimeout(r, 1500)); return document.readyState;');
  const env = {
    ...process.env, HOME: home, XDG_DATA_HOME: `${home}/data`, XDG_CACHE_HOME: `${home}/cache`,
    ZELVOR_AUTOMATION: script,
  };
  if (startUri) env.ZELVOR_START_URI = startUri;
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(exe, [], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let loadedMs = null;
    let peak = 0;
    const sampler = setInterval(() => { peak = Math.max(peak, pssKiB(child.pid)); }, 100);
    child.stdout.on('data', (chunk) => {
      if (loadedMs === null && String(chunk).includes('ZELVOR loaded')) {
        loadedMs = Number(process.hrtime.bigint() - started) / 1e6;
      }
    });
    child.on('close', (status) => {
      clearInterval(sampler);
      if (status !== 0 || loadedMs === null) reject(new Error(`run failed (${status})`));
      else resolve({ loadedMs, peakMiB: peak / 1024 });
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function series(label, startUri) {
  const results = [];
  for (let i = 0; i < runs; i++) results.push(await once(startUri));
  const loaded = median(results.map((r) => r.loadedMs));
  const peak = median(results.map((r) => r.peakMiB));
  console.log(`${label.padEnd(28)} start-up to loaded ${loaded.toFixed(0)} ms, peak PSS ${peak.toFixed(0)} MiB (median of ${runs})`);
  return { loaded, peak };
}

const home = await series('home page (/index.html)');
const empty = await series('near-empty entry', 'zelvor://app/.nojekyll');
console.log(`ratio home/empty: start-up ${(home.loaded / empty.loaded).toFixed(2)}, memory ${(home.peak / empty.peak).toFixed(2)}`);
