// The backup in the real window: the file goes to the user's download folder
// and holds every stored key exactly.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { freshProfile, runWindow, startSignal } from '../support/window.js';

test('"ब्याकअप" on the portal\'s side bar saves every key into the download folder', async () => {
  const profile = freshProfile();
  // The page stays until the window has reported the saved file.
  let savedPath = null;
  const signal = await startSignal();
  let run;
  try {
    run = await runWindow({
      profile,
      timeoutMs: 120000,
      onEvent(event) {
        if (!event.startsWith('download ')) return;
        savedPath = event.slice('download '.length);
        signal.raise();
      },
      script: `
        localStorage.setItem('global_office_settings', JSON.stringify({ office: 'भूमि प्रशासन कार्यालय, डोल्पा' }));
        localStorage.setItem('namsari_v4.corrupt', '{"half": "नाम');
        while (!document.querySelector('#sidebar .zb[data-ready="true"]')) await new Promise((r) => setTimeout(r, 50));
        document.querySelector('#sidebar .zb [data-action="backup"]').click();
        ${signal.wait}
        return Object.fromEntries(Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i))
          .map((key) => [key, localStorage.getItem(key)]));`,
    });
  } finally {
    await signal.close();
  }
  assert.equal(run.status, 0, run.stderr + run.events.join('\n'));
  const saved = readdirSync(profile.downloads);
  assert.deepEqual(saved.map((name) => path.join(profile.downloads, name)), [savedPath]);
  assert.match(saved[0], /^zelvor-backup-\d{4}-\d{2}-\d{2}\.json$/);
  const backup = JSON.parse(readFileSync(savedPath, 'utf8'));
  assert.equal(backup.format, 'zelvor-backup');
  assert.equal(backup.program, '0.1.0');
  assert.deepEqual(backup.keys, run.result);
});
