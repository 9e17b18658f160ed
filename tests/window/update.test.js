// The update routine of the home page in the real window, against a loopback
// update endpoint and the test build that trusts the test key.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { describe, test } from 'node:test';
import { signatureFor } from '../support/minisign.js';
import { automationBinary, freshProfile, makeReadOnly, runWindow } from '../support/window.js';

const QUESTION = 'dialog A new update is available. Download and restart now?';
const FAILED = 'page log: Update check timed out or failed. User is offline.';
// The routine starts 10 s after the page opens and marks the page when it has
// finished (asked, answered or given up); a loaded machine may take longer.
const waitForRoutine = `await new Promise((r) => {
  const poll = () => (document.documentElement.dataset.updateCheck === 'done' ? r() : setTimeout(poll, 100));
  poll();
}); return true;`;

// Addresses under /test/ are the tests' own, for the window's script to wait
// on; they are not part of what the program asked.
function endpoint(answer) {
  const requests = [];
  const server = createServer((req, res) => {
    if (req.url.startsWith('/test/')) {
      res.setHeader('Access-Control-Allow-Origin', '*');
      answer(req, res, requests);
      return;
    }
    requests.push({ url: req.url, accept: req.headers.accept });
    answer(req, res, requests);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    requests,
    url: (p) => `http://127.0.0.1:${server.address().port}${p}`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

// The publisher signs the version with the file, as the README's signing command does.
const manifest = (version, url, bytes) => JSON.stringify({
  version, notes: 'test', pub_date: '2026-12-01T00:00:00Z',
  platforms: { 'linux-x86_64': { url, signature: signatureFor(bytes, `version:${version} file:zelvor`) } },
});

async function runAgainst(answer, { confirm = 'decline', script = waitForRoutine, exe } = {}) {
  const server = await endpoint(answer);
  const profile = freshProfile();
  profile.env.ZELVOR_TEST_UPDATE_ENDPOINT = server.url('/updates/update.json');
  profile.env.ZELVOR_TEST_CONFIRM = confirm;
  try {
    const body = typeof script === 'function' ? script(server) : script;
    return { ...(await runWindow({ profile, script: body, exe, timeoutMs: 150000 })), requests: server.requests, profile };
  } finally {
    await server.close();
  }
}

describe('update routine', { concurrency: true }, () => {
  test('a newer version is offered with the question; declining changes nothing', async () => {
    const run = await runAgainst((req, res) => {
      res.setHeader('Content-Type', 'application/json');
      res.end(manifest('0.2.0', 'http://127.0.0.1:1/never', Buffer.from('x')));
    });
    assert.equal(run.status, 0, run.stderr);
    assert.ok(run.events.includes(QUESTION), run.events.join('\n'));
    assert.match(run.stderr, /page log: Update available: 0\.2\.0/);
    assert.deepEqual(run.requests.map((r) => r.accept), ['application/json']);
  });

  test('the same version, an offline view or a failing endpoint ask nothing', async () => {
    const same = runAgainst((req, res) => res.end(manifest('0.1.0', 'http://127.0.0.1:1/x', Buffer.from('x'))));
    const offline = runAgainst(() => assert.fail('an offline view must not ask'), {
      script: `Object.defineProperty(navigator, 'onLine', { get: () => false }); ${waitForRoutine}`,
    });
    const failing = runAgainst((req, res) => { res.statusCode = 500; res.end('down'); });
    for (const run of await Promise.all([same, offline, failing])) {
      assert.equal(run.status, 0, run.stderr);
      assert.ok(!run.events.some((e) => e.startsWith('dialog')), run.events.join('\n'));
    }
    const [sameRun, offlineRun, failingRun] = await Promise.all([same, offline, failing]);
    assert.equal(sameRun.requests.length, 1);
    assert.doesNotMatch(sameRun.stderr, /Update check timed out/);
    assert.equal(offlineRun.requests.length, 0);
    assert.ok(failingRun.stderr.includes(FAILED), failingRun.stderr);
  });

  test('a program in a folder this user cannot write to names the new package and changes nothing', async (t) => {
    const installDir = freshProfile().home;
    const exe = path.join(installDir, 'zelvor');
    copyFileSync(automationBinary, exe);
    const before = readFileSync(exe);
    const release = makeReadOnly(installDir);
    if (!release) { t.skip('cannot make a folder read-only for root here'); return; }
    let run;
    try {
      run = await runAgainst((req, res) => {
        if (req.url === '/files/zelvor') { res.end(before); return; }
        res.end(manifest('0.2.0', `http://${req.headers.host}/files/zelvor`, before));
      }, { confirm: 'accept', exe });
    } finally {
      release();
    }
    assert.equal(run.status, 0, run.stderr);
    const dialogs = run.events.filter((e) => e.startsWith('dialog'));
    assert.equal(dialogs.length, 1, run.events.join('\n'));
    assert.match(dialogs[0], /नयाँ संस्करण 0\.2\.0 उपलब्ध छ/);
    assert.match(dialogs[0], /zelvor_0\.2\.0_amd64\.deb https?:\/\/[^ ]+\/downloads\/ बाट डाउनलोड/);
    assert.match(run.stderr, /page log: Update available: 0\.2\.0/);
    assert.ok(readFileSync(exe).equals(before), 'the program file is unchanged');
    assert.deepEqual(run.requests.map((r) => r.url), ['/updates/update.json'], 'nothing was downloaded');
    assert.equal(run.events.filter((e) => e.startsWith('loaded ')).length, 1, 'no restart');
  });

  test('accepting installs the signed program over the running one and starts it again', async () => {
    const installDir = freshProfile().home;
    const exe = path.join(installDir, 'zelvor');
    copyFileSync(automationBinary, exe);
    // The "new version" is this same program with a marker appended, so that
    // the replaced file can be told apart and still runs.
    const newProgram = Buffer.concat([readFileSync(automationBinary), Buffer.from('\nzelvor-update-marker-0.2.0\n')]);
    let offered = false;
    let checkedAgain = false;
    const run = await runAgainst((req, res) => {
      if (req.url === '/test/checked-again') { res.statusCode = checkedAgain ? 200 : 404; res.end(); return; }
      if (req.url === '/files/zelvor') { res.end(newProgram); return; }
      if (offered) { res.statusCode = 204; res.end(); checkedAgain = true; return; }
      offered = true;
      res.end(manifest('0.2.0', `http://${req.headers.host}/files/zelvor`, newProgram));
    }, {
      confirm: 'accept',
      exe,
      // The restart ends the first instance's script; the restarted one's
      // ends once its own check has been answered.
      script: (server) => `
        const done = ${JSON.stringify(server.url('/test/checked-again'))};
        for (;;) {
          try { if ((await fetch(done)).ok) return true; } catch { /* not yet */ }
          await new Promise((r) => setTimeout(r, 250));
        }`,
    });
    assert.ok(run.events.includes(QUESTION), run.events.join('\n'));
    assert.ok(run.events.includes('restarting'), run.events.join('\n'));
    assert.equal(run.status, 0, run.stderr);
    assert.ok(!run.events.some((e) => e.startsWith('error ')), run.events.join('\n'));
    assert.ok(readFileSync(exe).equals(newProgram), `the program was not replaced\n${run.stderr}\n${run.events.join('\n')}`);
    // The restarted program loaded the home page again and asked the endpoint once more.
    assert.equal(run.events.filter((e) => e === 'loaded zelvor://app/index.html').length, 2, run.events.join('\n'));
    assert.deepEqual(run.requests.map((r) => `${r.url} ${r.accept}`), [
      '/updates/update.json application/json',
      '/files/zelvor application/octet-stream',
      '/updates/update.json application/json',
    ]);
  });
});
