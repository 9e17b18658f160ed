// The real window under Xvfb: the program as users run it, driven by the
// test-driving build of the same sources.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { createServer } from 'node:http';
import { describe, test } from 'node:test';
import { startServe } from '../support/serve.js';
import { binary, freshProfile, runWindow, siteDir, startSignal } from '../support/window.js';

describe('the window', () => {
  test('opens on the home page of the bundle, draws it, and forwards the console', async () => {
    const profile = freshProfile();
    let colours = 0;
    let screenshot;
    const run = await runWindow({
      profile,
      script: `console.log('probe from the page');
        await new Promise((r) => setTimeout(r, 2500));
        return { href: location.href, title: document.title };`,
      onEvent: (event) => {
        if (!event.startsWith('loaded ') || screenshot) return;
        // What the display shows in the window's area, once the page has painted.
        screenshot = new Promise((resolve) => setTimeout(() => {
          const shot = spawnSync('import', ['-window', 'root', '-crop', '800x600+0+0', '-format', '%k', 'info:'],
            { encoding: 'utf8' });
          colours = Number(shot.stdout);
          resolve();
        }, 1500));
      },
    });
    await screenshot;
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.result.href, 'zelvor://app/index.html');
    const home = readFileSync(path.join(siteDir, 'index.html'), 'utf8');
    assert.equal(run.result.title, home.match(/<title>([^<]*)<\/title>/)[1]);
    assert.match(run.stderr, /page log: probe from the page/);
    assert.ok(colours > 100, `the window shows ${colours} colours: the page was not drawn`);
  });

  test('local storage survives closing and starting the program again', async () => {
    const profile = freshProfile();
    const first = await runWindow({
      profile,
      script: `localStorage.setItem('global_office_settings', JSON.stringify({ office: 'भूमि प्रशासन कार्यालय' }));
        return localStorage.length;`,
    });
    assert.equal(first.status, 0, first.stderr);
    const second = await runWindow({ profile, script: `return localStorage.getItem('global_office_settings');` });
    assert.equal(second.status, 0, second.stderr);
    assert.deepEqual(JSON.parse(second.result), { office: 'भूमि प्रशासन कार्यालय' });
    assert.ok(existsSync(path.join(profile.env.XDG_DATA_HOME, 'com.zelvor.app')));
  });

  // The window's evaluated script cannot import(); a module script can.
  const importCaseDb = `new Promise((resolve) => {
    window.caseDbLoaded = resolve;
    const script = document.createElement('script');
    script.type = 'module';
    script.textContent = "import * as caseDb from '/reuse/case-db.js'; window.caseDbLoaded(caseDb);";
    document.head.append(script);
  })`;
  test('saved cases in the browser database survive closing and starting the program again', async () => {
    const profile = freshProfile();
    const first = await runWindow({
      profile,
      script: `const { openCaseDb } = await ${importCaseDb};
        const db = await openCaseDb();
        await db.save({ id: 'window-case', page: 'namsari_v4', title: 'राम बहादुर', savedAt: 1, record: { apps: [{ name: 'राम बहादुर' }] } });
        db.close();
        return true;`,
    });
    assert.equal(first.status, 0, first.stderr);
    const second = await runWindow({
      profile,
      script: `const { openCaseDb } = await ${importCaseDb};
        const db = await openCaseDb();
        const found = { heads: (await db.heads('namsari_v4')).map((head) => head.title), record: await db.record('window-case') };
        db.close();
        return JSON.stringify(found);`,
    });
    assert.equal(second.status, 0, second.stderr);
    assert.deepEqual(JSON.parse(second.result), { heads: ['राम बहादुर'], record: { apps: [{ name: 'राम बहादुर' }] } });
  });

  test('downloads land in the download folder with their bytes, never overwriting', async () => {
    const profile = freshProfile();
    const run = await runWindow({
      profile,
      script: `
        const bytes = new Uint8Array(256).map((_, i) => i);
        const save = (href, name) => {
          const link = document.createElement('a');
          link.href = href;
          link.download = name;
          document.body.appendChild(link);
          link.click();
          link.remove();
        };
        const blobUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/msword' }));
        save(blobUrl, 'टिप्पणी.doc');
        await new Promise((r) => setTimeout(r, 300));
        save(blobUrl, 'टिप्पणी.doc');
        await new Promise((r) => setTimeout(r, 300));
        save('data:application/json,%7B%22a%22%3A1%7D', 'config.json');
        save('/index.html', 'home.html');
        await new Promise((r) => setTimeout(r, 1500));
        return true;`,
    });
    assert.equal(run.status, 0, run.stderr);
    const saved = readdirSync(profile.downloads).sort();
    assert.deepEqual(saved, ['config.json', 'home.html', 'टिप्पणी (1).doc', 'टिप्पणी.doc'].sort());
    const expected = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
    assert.deepEqual(readFileSync(path.join(profile.downloads, 'टिप्पणी.doc')), expected);
    assert.deepEqual(readFileSync(path.join(profile.downloads, 'टिप्पणी (1).doc')), expected);
    assert.equal(readFileSync(path.join(profile.downloads, 'config.json'), 'utf8'), '{"a":1}');
    assert.deepEqual(readFileSync(path.join(profile.downloads, 'home.html')), readFileSync(path.join(siteDir, 'index.html')));
  });

  test('the bridge refuses calls outside its table and the page keeps running', async () => {
    const profile = freshProfile();
    const run = await runWindow({
      profile,
      script: `
        const bridge = window.__ZELVOR__;
        const refused = [];
        for (const op of ['fs.readFile', 'shell.execute', 'process.exit']) {
          try { await bridge.invoke(op, { path: '/etc/passwd' }); refused.push(op + ': answered'); }
          catch (error) { refused.push(error.message); }
        }
        let replaced = 'no';
        try { window.__ZELVOR__ = null; } catch { replaced = 'threw'; }
        return {
          refused,
          frozen: Object.isFrozen(bridge) && window.__ZELVOR__ === bridge,
          handlersHidden: typeof window.webkit?.messageHandlers?.zelvorBridge,
          version: await bridge.invoke('app.version'),
          identifier: await bridge.invoke('app.identifier'),
          name: await bridge.invoke('app.name'),
          stillRunning: document.body !== null,
        };`,
    });
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(run.result.refused, [
      'bridge: operation not permitted: fs.readFile',
      'bridge: operation not permitted: shell.execute',
      'bridge: operation not permitted: process.exit',
    ]);
    assert.equal(run.result.frozen, true);
    assert.equal(run.result.handlersHidden, 'undefined');
    assert.deepEqual([run.result.version, run.result.identifier, run.result.name], ['0.1.0', 'com.zelvor.app', 'Zelvor']);
    assert.equal(run.result.stillRunning, true);
  });

  test('frames and outside origins get no bridge', async () => {
    const profile = freshProfile();
    const framed = await runWindow({
      profile,
      script: `
        const frame = document.createElement('iframe');
        frame.src = '/index.html';
        await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
        return { top: typeof window.__ZELVOR__, frame: typeof frame.contentWindow.__ZELVOR__ };`,
    });
    assert.equal(framed.status, 0, framed.stderr);
    assert.deepEqual(framed.result, { top: 'object', frame: 'undefined' });

    const server = await startServe();
    try {
      const outside = await runWindow({
        profile,
        start: server.url,
        script: `return { origin: location.origin, bridge: typeof window.__ZELVOR__,
          handler: typeof window.webkit?.messageHandlers?.zelvorBridge };`,
      });
      assert.equal(outside.status, 0, outside.stderr);
      assert.deepEqual(outside.result, { origin: server.url.replace(/\/$/, ''), bridge: 'undefined', handler: 'undefined' });
    } finally {
      await server.stop();
    }
  });

  test('outside links that ask for a new window go to the system browser', async () => {
    const profile = freshProfile();
    const run = await runWindow({
      profile,
      script: `
        const link = document.createElement('a');
        link.href = 'https://example.org/guide.pdf';
        link.target = '_blank';
        document.body.appendChild(link);
        link.click();
        await new Promise((r) => setTimeout(r, 500));
        return location.href;`,
    });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.result, 'zelvor://app/index.html');
    assert.ok(run.events.includes('external https://example.org/guide.pdf'), run.events.join('\n'));
  });

  test('an outside address a page of ours goes to opens in the system browser and the page stays', async () => {
    const server = createServer((req, res) => res.end('<!doctype html><title>outside</title>'));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const refused = createServer();
    await new Promise((resolve) => refused.listen(0, '127.0.0.1', resolve));
    const refusedPort = refused.address().port;
    await new Promise((resolve) => refused.close(resolve));
    const signal = await startSignal();
    try {
      for (const address of [
        `http://127.0.0.1:${server.address().port}/guide?page=2`,  // answered
        `http://127.0.0.1:${refusedPort}/guide`,                  // nobody listening
      ]) {
        const profile = freshProfile();
        const run = await runWindow({
          profile,
          script: `location.href = ${JSON.stringify(address)};
            ${signal.wait}
            return { href: location.href, bridge: typeof window.__ZELVOR__ };`,
          onEvent: (event) => { if (event.startsWith('external ')) signal.raise(); },
        });
        assert.equal(run.status, 0, `${address}\n${run.events.join('\n')}\n${run.stderr}`);
        assert.deepEqual(run.result, { href: 'zelvor://app/index.html', bridge: 'object' }, address);
        assert.deepEqual(run.events.filter((event) => event.startsWith('external ')), [`external ${address}`]);
        assert.ok(!run.events.some((event) => event.startsWith('loaded http')), run.events.join('\n'));
        signal.reset();
      }
    } finally {
      await signal.close();
      await new Promise((resolve) => server.close(resolve));
    }
  });

  test('told to end right after a keystroke (logging out), the program lets the page keep it', async () => {
    const profile = freshProfile();
    // A tabbed drafting page: it writes its record 300 ms after the last keystroke.
    const start = 'zelvor://app/tippani/namsari%20suchana%20aades/';
    const ready = `while (document.documentElement.dataset.ready !== 'true') await new Promise((r) => setTimeout(r, 20));`;
    const typed = 'मिसिल नं. ४२७';
    let signalled = false;
    const first = await runWindow({
      profile,
      start,
      script: `${ready}
        const field = document.getElementById('in_misil');
        field.value = ${JSON.stringify(typed)};
        field.dispatchEvent(new Event('input', { bubbles: true }));
        alert('typed');
        await new Promise(() => {});`,
      onEvent: (event, child) => {
        if (event !== 'dialog typed') return;
        signalled = child.kill('SIGTERM');
      },
    });
    assert.ok(signalled);
    const second = await runWindow({ profile, start, script: `${ready} return document.getElementById('in_misil').value;` });
    assert.equal(second.status, 0, second.stderr);
    assert.equal(second.result, typed, `lost; the first run said:\n${first.events.join('\n')}\n${first.stderr}`);
    // It ended as a closed window does, not by being cut short.
    assert.equal(first.status, 0, `${first.events.join('\n')}\n${first.stderr}`);
  });

  test('without a display the program says so and points to --serve', () => {
    const env = { ...process.env, ...freshProfile().env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(binary, [], { env, encoding: 'utf8', timeout: 20000 });
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /cannot open a display.*zelvor --serve/);
    assert.equal(run.stderr.trim().split('\n').length, 1);
  });
});
