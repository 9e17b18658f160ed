// What the site build adds beside ui/, as the program serves it: fonts,
// icon fonts and libraries that really work in Chromium, the Mukta archive,
// the pictures, the publishing files, and every build setting filled in.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startHarness } from '../support/browser.js';
import { siteDir } from '../support/window.js';

const ui = fileURLToPath(new URL('../../ui', import.meta.url));
const muktaFiles = ['OFL.txt', ...['ExtraLight', 'Light', 'Regular', 'Medium', 'SemiBold', 'Bold', 'ExtraBold']
  .map((weight) => `Mukta-${weight}.ttf`)];

function pngSize(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'PNG signature');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function jpegSize(bytes) {
  assert.equal(bytes.subarray(0, 3).toString('hex'), 'ffd8ff', 'JPEG signature');
  for (let at = 2; at + 9 < bytes.length; at += 2 + bytes.readUInt16BE(at + 2)) {
    const marker = bytes[at + 1];
    if (marker >= 0xc0 && marker <= 0xc2) return [bytes.readUInt16BE(at + 7), bytes.readUInt16BE(at + 5)];
  }
  throw new Error('no frame header in the JPEG');
}

// Names and unpacked sizes from a zip archive's central directory.
function zipEntries(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end > 0, 'zip end record');
  const entries = [];
  let at = bytes.readUInt32LE(end + 16);
  for (let n = bytes.readUInt16LE(end + 10); n > 0; n--) {
    assert.equal(bytes.readUInt32LE(at), 0x02014b50, 'zip central directory entry');
    const nameLength = bytes.readUInt16LE(at + 28);
    entries.push({ name: bytes.toString('utf8', at + 46, at + 46 + nameLength), size: bytes.readUInt32LE(at + 24) });
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return entries;
}

function* filesUnder(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) yield* filesUnder(file);
    else yield file;
  }
}

describe('site assets over --serve', () => {
  let harness;
  before(async () => { harness = await startHarness(); });
  after(async () => { await harness?.close(); });

  async function get(address) {
    const response = await fetch(harness.url(address));
    return { status: response.status, type: response.headers.get('content-type'), bytes: Buffer.from(await response.arrayBuffer()) };
  }

  test('fonts, icon fonts, Lucide and SheetJS load in Chromium from the bundle alone', async () => {
    const { page, context, outside } = await harness.newPage();
    await page.goto(harness.url('/robots.txt'));
    await page.setContent(`<!DOCTYPE html><html lang="ne"><head>
      <link rel="stylesheet" href="/fonts.css"><link rel="stylesheet" href="/tailwind.css">
      <link rel="stylesheet" href="/all.min.css">
      <script src="/lucide.min.js"></script><script src="/xlsx.full.min.js"></script></head>
      <body><p>पाठ <i data-lucide="map" class="w-4 h-4"></i> <i data-lucide="x" class="hidden"></i></p>
      <i class="fa-solid fa-house"></i></body></html>`, { waitUntil: 'load' });
    const result = await page.evaluate(async () => {
      const load = async (font, text) => (await document.fonts.load(font, text)).map((face) => face.status);
      const faces = {
        mukta: await load('16px Mukta', 'नेपाल 123'),
        muktaBold: await load('700 16px Mukta', 'नेपाल 123'),
        poppins: await load('600 16px Poppins', 'Area 12'),
        fontAwesome: await load('900 16px "Font Awesome 6 Free"', '\uf015'),
      };
      window.lucide.createIcons();
      const display = (selector) => getComputedStyle(document.querySelector(selector)).display;
      return {
        faces,
        checked: document.fonts.check('16px Mukta', 'नेपाल') && document.fonts.check('700 16px Mukta', 'नेपाल'),
        iconDisplay: display('svg.lucide-map'),
        hiddenIconDisplay: display('svg.lucide-x'),
        sheetJs: window.XLSX?.version,
        sheetJsWrites: typeof window.XLSX?.utils?.book_new,
      };
    });
    assert.deepEqual(result, {
      faces: { mukta: ['loaded'], muktaBold: ['loaded'], poppins: ['loaded'], fontAwesome: ['loaded'] },
      checked: true,
      iconDisplay: 'inline-block',
      hiddenIconDisplay: 'none',
      sheetJs: '0.18.5',
      sheetJsWrites: 'function',
    });
    assert.deepEqual(outside, []);
    await context.close();
  });

  test("every font file Font Awesome's sheet names is served as a font", async () => {
    const css = (await get('/all.min.css')).bytes.toString('utf8');
    const addresses = [...new Set([...css.matchAll(/url\(([^)]+)\)/g)].map(([, url]) => new URL(url, harness.url('/all.min.css')).pathname))];
    assert.ok(addresses.length >= 8, addresses.join());
    for (const address of addresses) {
      const { status, bytes } = await get(address);
      assert.equal(status, 200, address);
      const signature = address.endsWith('.woff2') ? '774f4632' : '00010000';
      assert.equal(bytes.subarray(0, 4).toString('hex'), signature, address);
    }
  });

  test('Mukta: the archive holds the seven TrueType weights and the licence the site serves', async () => {
    const zip = await get('/Mukta.zip');
    assert.equal(zip.bytes.subarray(0, 4).toString('hex'), '504b0304');
    const entries = zipEntries(zip.bytes);
    assert.deepEqual(entries.map((entry) => entry.name), muktaFiles);
    for (const { name, size } of entries) {
      const served = await get(`/Mukta/${name}`);
      assert.equal(served.bytes.length, size, name);
      if (name.endsWith('.ttf')) assert.equal(served.bytes.subarray(0, 4).toString('hex'), '00010000', name);
    }
    assert.match((await get('/Mukta/OFL.txt')).bytes.toString('utf8'), /SIL OPEN FONT LICENSE Version 1\.1/);
    for (const name of ['Mukta-Regular.woff2', 'Mukta-Bold.woff2']) {
      const { bytes, type } = await get(`/${name}`);
      assert.equal(bytes.subarray(0, 4).toString(), 'wOF2', name);
      assert.equal(type, 'application/font-woff', name);
    }
  });

  test('pictures: the icons the manifest names, the emblem and its letterhead copy', async () => {
    const manifest = JSON.parse((await get('/manifest.json')).bytes.toString('utf8'));
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const { bytes } = await get(new URL(icon.src, harness.url('/manifest.json')).pathname);
      assert.equal(pngSize(bytes).join('x'), icon.sizes, icon.src);
    }
    const [width, height] = pngSize((await get('/emblem.png')).bytes);
    assert.ok(Math.abs(width / height - 93 / 88) < 0.01, `${width}x${height}`);
    assert.equal((await get('/log.svg')).type, 'image/svg+xml');

    const cache = path.join(siteDir, '../site-cache');
    if (!existsSync(cache)) return;
    const emblem = readdirSync(cache).find((name) => name.startsWith('emblem-'));
    const address = readFileSync(path.join(cache, emblem, 'emblem.jpeg.txt'), 'utf8');
    assert.match(address, /^data:image\/jpeg;base64,[A-Za-z0-9+/]+=*$/);
    assert.deepEqual(jpegSize(Buffer.from(address.split(',')[1], 'base64')), [93, 88]);
    const askers = [...filesUnder(ui)].filter((file) => readFileSync(file).includes('@@ZELVOR_EMBLEM_JPEG@@'));
    for (const file of askers) {
      assert.ok(readFileSync(path.join(siteDir, path.relative(ui, file)), 'utf8').includes(address), file);
    }
  });

  test('publishing files: sitemap of 26 pages, robots, CNAME and .nojekyll', async () => {
    const text = async (address) => (await get(address)).bytes.toString('utf8');
    const robots = await text('/robots.txt');
    const sitemapAddress = /^Sitemap: (https:\/\/\S+\/sitemap\.xml)$/m.exec(robots)?.[1];
    assert.ok(sitemapAddress, robots);
    assert.match(robots, /^User-agent: \*\nAllow: \/\n/);
    const siteOrigin = new URL(sitemapAddress).origin;

    const sitemap = await text('/sitemap.xml');
    assert.match(sitemap, /^<\?xml /);
    const urls = [...sitemap.matchAll(/<url>([\s\S]*?)<\/url>/g)].map(([, body]) => body);
    assert.equal(urls.length, 26);
    const field = (body, name) => new RegExp(`<${name}>([^<]*)</${name}>`).exec(body)?.[1];
    assert.deepEqual(new Set(urls.map((body) => field(body, 'lastmod'))), new Set(['2026-07-30T15:18:15+00:00']));
    assert.deepEqual(new Set(urls.map((body) => field(body, 'changefreq'))), new Set(['daily']));
    assert.deepEqual(new Set(urls.map((body) => field(body, 'priority'))), new Set(['1.0000', '0.8000', '0.6400', '0.5120']));
    const locations = urls.map((body) => new URL(field(body, 'loc')));
    assert.ok(locations.every((location) => location.origin === siteOrigin), 'every page on the site');
    assert.equal(new Set(locations.map(String)).size, 26);

    const hosts = (await text('/CNAME')).split('\n');
    assert.equal(hosts.length, 6, 'five lines, each ended');
    assert.equal(hosts.pop(), '');
    assert.ok(hosts.every((host) => /^[a-z0-9.-]+\.[a-z]+$/.test(host)), hosts.join());
    assert.equal(`https://${hosts[0]}`, siteOrigin);
    assert.equal(await text('/.nojekyll'), '\n');
  });

  test('no build setting is left unfilled anywhere in the site', (t) => {
    if (!existsSync(siteDir)) {
      t.skip(`no built site at ${siteDir} (set ZELVOR_SITE_DIR)`);
      return;
    }
    const left = [...filesUnder(siteDir)].filter((file) => readFileSync(file).includes('@@ZELVOR_'));
    assert.deepEqual(left.map((file) => path.relative(siteDir, file)), []);
  });
});
