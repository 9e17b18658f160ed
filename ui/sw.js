// Service worker of the published web site. It keeps the portal usable
// offline and lets the home page offer a newer version of the site.
//
// - Same-origin GET requests go to the network first; every good answer is
//   kept in this worker's cache, and when the network fails the cached copy
//   (from this cache or the home page's offline download) is served instead.
//   A page that was never stored falls back to the home page, as the desktop
//   program does for an unknown address.
// - A page may send {type: "CACHE_URLS", urls: [...]} with the addresses it
//   loaded before this worker controlled it; they are stored the same way.
// - A new version of this file installs beside the running one and waits;
//   the home page's update button sends {type: "SKIP_WAITING"} to let it take
//   over, then reloads.
// Change VERSION whenever the site is published with changed files, so that
// visitors get the update button.
//
// Inside the desktop program the pages are served on an origin without
// service workers; the registration then fails quietly and nothing here runs.

const VERSION = 'v6';
const CACHE_PREFIX = 'zelvor-site-';
const CACHE_NAME = CACHE_PREFIX + VERSION;

// Stored at install time so that the portal and its hubs open offline even
// before they were visited twice: the three pages and every file they load,
// fonts included, and the icons the manifest names (the browser fetches
// those on its own, at a moment of its choosing, possibly after the
// connection is gone). Anything missing is skipped.
const PRECACHE = [
  './',
  './index.html',
  './tool/',
  './tippani/',
  './manifest.json',
  './icon-192.png',
  './icon-512.png',
  './fonts.css',
  './tailwind.css',
  './page.js',
  './tool/page.js',
  './tippani/page.js',
  './script.js',
  './reuse/program-bridge.js',
  './reuse/page/chrome.js',
  './reuse/keyboard/keyboard.js',
  './reuse/keyboard/fields.js',
  './reuse/keyboard/typing.js',
  './reuse/keyboard/keyboard.css',
  './reuse/keyboard/preeti-paste.js',
  './lib/keyboard/engine.js',
  './lib/keyboard/layouts.js',
  './lib/keyboard/preeti.js',
  './reuse/icons.js',
  './lib/site/icons.js',
  './Mukta-Regular.woff2',
  './Mukta-Bold.woff2',
  './fonts/emoji.woff2',
  './fonts/symbols.woff2',
  './lib/core/search.js',
  './lib/site/offline.js',
  './lib/records/settings.js',
  './lib/records/records.js',
  './lib/core/html.js',
  './reuse/storage.js',
  './reuse/letterhead.js',
  './reuse/backup.js',
  './reuse/backup.css',
  './reuse/download.js',
  './lib/records/backup.js',
  './lib/records/case-store.js',
  './reuse/case-db.js',
  './lib/core/nepali.js',
];

// Large downloads are fetched only when asked for and never kept.
const NEVER_CACHED = [/\/downloads\//, /\.zip$/i, /\.msi$/i];

const scoped = (address) => new URL(address, self.registration.scope).href;

async function precache() {
  const cache = await caches.open(CACHE_NAME);
  await Promise.all(PRECACHE.map(async (address) => {
    try {
      await cache.add(new Request(scoped(address), { cache: 'reload' }));
    } catch (error) {
      console.warn(`sw: could not store ${address}:`, error);
    }
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    // Only this worker's own older caches go; the offline download's cache stays.
    await Promise.all(names
      .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME)
      .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

function worthKeeping(url) {
  return url.origin === self.location.origin && !NEVER_CACHED.some((rule) => rule.test(url.pathname));
}

async function storeAddresses(addresses) {
  const cache = await caches.open(CACHE_NAME);
  await Promise.all(addresses.map(async (address) => {
    let url;
    try {
      url = new URL(address, self.registration.scope);
    } catch {
      return;
    }
    if (!worthKeeping(url)) return;
    try {
      await cache.add(url.href);
    } catch (error) {
      console.warn(`sw: could not store ${url.href}:`, error);
    }
  }));
}

self.addEventListener('message', (event) => {
  const message = event.data;
  if (message?.type === 'SKIP_WAITING') self.skipWaiting();
  else if (message?.type === 'CACHE_URLS' && Array.isArray(message.urls)) event.waitUntil(storeAddresses(message.urls));
});

// The same page under its other spellings: "x/" and "x/index.html".
function alternatives(url) {
  const found = [url.href];
  if (url.pathname.endsWith('/')) {
    found.push(new URL(url.pathname + 'index.html', url).href);
  } else if (url.pathname.endsWith('/index.html')) {
    found.push(new URL(url.pathname.slice(0, -'index.html'.length), url).href);
  }
  return found;
}

async function fromCache(request, url) {
  const isPage = request.mode === 'navigate';
  for (const address of alternatives(url)) {
    const hit = await caches.match(address, { ignoreSearch: isPage });
    if (hit) return hit;
  }
  if (isPage) return (await caches.match(scoped('./'))) ?? caches.match(scoped('./index.html'));
  return undefined;
}

async function networkFirst(event, url) {
  const { request } = event;
  try {
    const response = await fetch(request);
    if (response.ok && response.type === 'basic' && worthKeeping(url)) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.put(request, copy)).catch(() => {}));
    }
    return response;
  } catch (error) {
    const cached = await fromCache(request, url);
    if (cached) return cached;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.headers.has('range')) return;
  event.respondWith(networkFirst(event, url));
});
