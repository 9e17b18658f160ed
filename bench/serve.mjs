// Serve mode: time for `zelvor --serve` to answer the largest bundle entry
// (decompression included), against the smallest, median of many requests,
// for a client that takes brotli (as browsers do) and for one that does not.
// Run: node bench/serve.mjs [requests]   (ZELVOR_BINARY picks another build)
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { startServe } from '../tests/support/serve.js';

const requests = Number(process.argv[2] ?? 50);
const siteDir = process.env.ZELVOR_SITE_DIR ?? 'build/site';

function files(dir, prefix = '') {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    const key = `${prefix}/${entry.name}`;
    return entry.isDirectory() ? files(full, key) : [{ key, size: statSync(full).size }];
  });
}

const all = files(siteDir).sort((a, b) => b.size - a.size);
const largest = all[0];
// The largest entry that is stored brotli-compressed, so decompression counts.
const largestText = all.find((f) => /\.(js|css|html|json|ttf)$/.test(f.key));
const smallest = all.filter((f) => f.size > 0).at(-1);
const server = await startServe(process.env.ZELVOR_BINARY);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function timeEntry({ key, size }, encoding) {
  const url = new URL(key.split('/').map(encodeURIComponent).join('/'), server.url);
  const times = [];
  for (let i = 0; i < requests; i++) {
    const started = process.hrtime.bigint();
    const response = await fetch(url, { headers: { 'accept-encoding': encoding } });
    const body = await response.arrayBuffer();
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
    if (body.byteLength !== size) throw new Error(`${key}: ${body.byteLength} bytes, expected ${size}`);
  }
  const ms = median(times);
  const label = `${key} (${encoding})`;
  console.log(`${label.padEnd(46)} ${String(size).padStart(9)} bytes  ${ms.toFixed(2)} ms (median of ${requests})`);
  return ms;
}

for (const encoding of ['br', 'identity']) {
  const big = await timeEntry(largest, encoding);
  await timeEntry(largestText, encoding);
  const small = await timeEntry(smallest, encoding);
  console.log(`ratio largest/smallest (${encoding}): ${(big / small).toFixed(1)}`);
}
await server.stop();
