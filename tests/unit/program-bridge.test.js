import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { installProgramBridge } from '../../ui/reuse/program-bridge.js';
import { memoryStorage } from '../support/memory-storage.js';

const KEY = 'a'.repeat(63) + 'b';

// A window on `href` whose fetch answers with `reply` and records the requests.
function fakeWindow(href, { session = memoryStorage(), reply = { status: 200, body: { ok: true, value: '0.1.0' } } } = {}) {
  const url = new URL(href);
  const win = {
    location: url,
    sessionStorage: session,
    requests: [],
    history: {
      state: null,
      replaceState(state, title, address) { url.href = new URL(address, url).href; },
    },
    async fetch(address, init) {
      win.requests.push({ address, init });
      return { status: reply.status, json: async () => (typeof reply.body === 'string' ? JSON.parse(reply.body) : reply.body) };
    },
  };
  win.top = win;
  return win;
}

describe('program bridge in a browser window', () => {
  test('takes the key from the start address, keeps it for the window and clears the address', async () => {
    const session = memoryStorage();
    const win = fakeWindow(`http://127.0.0.1:47251/#zelvor-key=${KEY}`, { session });
    installProgramBridge(win);
    assert.equal(win.location.href, 'http://127.0.0.1:47251/');
    assert.equal(session.getItem('zelvor_bridge_key'), KEY);
    assert.equal(await win.__ZELVOR__.invoke('app.version'), '0.1.0');
    const [{ address, init }] = win.requests;
    assert.equal(address, '/__zelvor/bridge');
    assert.equal(init.method, 'POST');
    assert.equal(init.headers['X-Zelvor-Key'], KEY);
    assert.deepEqual(JSON.parse(decodeURIComponent(init.headers['X-Zelvor-Call'])), { op: 'app.version', args: {} });

    // The next page of the same window finds the key kept.
    const next = fakeWindow('http://127.0.0.1:47251/tool/', { session });
    installProgramBridge(next);
    assert.equal(typeof next.__ZELVOR__.invoke, 'function');
  });

  test('a refusal rejects the call with the program\'s reason', async () => {
    const win = fakeWindow(`http://127.0.0.1:47251/#zelvor-key=${KEY}`, {
      reply: { status: 403, body: { ok: false, kind: 'refused', error: 'bridge: operation not permitted: x' } },
    });
    installProgramBridge(win);
    await assert.rejects(win.__ZELVOR__.invoke('x'), /operation not permitted/);
    const broken = fakeWindow(`http://127.0.0.1:47251/#zelvor-key=${KEY}`, { reply: { status: 502, body: '<html>' } });
    installProgramBridge(broken);
    await assert.rejects(broken.__ZELVOR__.invoke('app.version'), /unreadable answer \(502\)/);
  });

  test('leaves every other page without a bridge, as on the web site', () => {
    const cases = [
      ['the web site', `https://zelvor.app/#zelvor-key=${KEY}`],
      ['another host name for the loopback', `http://localhost:47251/#zelvor-key=${KEY}`],
      ['no key handed', 'http://127.0.0.1:47251/'],
      ['a key of the wrong form', 'http://127.0.0.1:47251/#zelvor-key=1234'],
    ];
    for (const [what, href] of cases) {
      const win = fakeWindow(href);
      installProgramBridge(win);
      assert.equal(win.__ZELVOR__, undefined, what);
    }
    const framed = fakeWindow(`http://127.0.0.1:47251/#zelvor-key=${KEY}`);
    framed.top = {};
    installProgramBridge(framed);
    assert.equal(framed.__ZELVOR__, undefined, 'a frame');
  });

  test('works without session storage, for the page it was handed to', async () => {
    const session = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('denied'); } };
    const win = fakeWindow(`http://127.0.0.1:47251/#zelvor-key=${KEY}`, { session });
    installProgramBridge(win);
    assert.equal(await win.__ZELVOR__.invoke('app.version'), '0.1.0');
  });
});
