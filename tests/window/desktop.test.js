// The window as the desktop sees it: its class is the one the installed
// desktop entry names (StartupWMClass), so the task bar shows Zelvor's icon,
// and it carries the logo as its own icon at several sizes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { freshProfile, runWindow, startSignal } from '../support/window.js';

const desktopFile = new URL('../../shell/desktop/com.zelvor.app.desktop', import.meta.url);
const entryValue = (key) => new RegExp(`^${key}=(.*)$`, 'm').exec(readFileSync(desktopFile, 'utf8'))?.[1];

// The top-level window titled Zelvor, read with the X tools.
function windowProperties() {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const id = /^\s+(0x[0-9a-f]+) "Zelvor":/m.exec(tree)?.[1];
  if (!id) return null;
  return execFileSync('xprop', ['-id', id, 'WM_CLASS', '_NET_WM_ICON'], { encoding: 'utf8', maxBuffer: 64 << 20 });
}

test('the window class is the desktop entry\'s and the window has the logo as its icon', async () => {
  let properties = null;
  // The page stays until the test has read the window's properties.
  const signal = await startSignal();
  let run;
  try {
    run = await runWindow({
      profile: freshProfile(),
      timeoutMs: 120000,
      script: `${signal.wait} return true;`,
      onEvent(event) {
        if (!event.startsWith('loaded ') || properties) return;
        properties = windowProperties();
        signal.raise();
      },
    });
  } finally {
    await signal.close();
  }
  assert.equal(run.status, 0, run.stderr + run.events.join('\n'));
  assert.ok(properties, 'the window was found');
  const wmClass = entryValue('StartupWMClass');
  assert.equal(wmClass, 'com.zelvor.app');
  assert.match(properties, new RegExp(`WM_CLASS\\(STRING\\) = "${wmClass.replaceAll('.', '\\.')}", "${wmClass.replaceAll('.', '\\.')}"`));
  const sizes = [...properties.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => Number(m[1]));
  assert.deepEqual(sizes, [16, 32, 48, 64, 128]);
});
