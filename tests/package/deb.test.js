// The Debian package as a fresh machine gets it: built by CPack from the
// build folder, its control data and files read with dpkg-deb, its desktop
// entry and AppStream file checked by Debian's validators, and the program
// run from a scratch root it was unpacked into.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

const buildDir = process.env.ZELVOR_BUILD_DIR ?? 'build';
const identifier = 'com.zelvor.app';
const version = process.env.ZELVOR_VERSION ?? JSON.parse(readFileSync(new URL('../../package.json', import.meta.url), 'utf8')).version;
const iconSizes = [16, 22, 24, 32, 48, 64, 128, 256, 512];

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 << 20, ...options });
  assert.equal(result.status, 0, `${command} ${args.join(' ')}\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

// Width and height from a PNG's header chunk.
function pngSize(file) {
  const bytes = readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// Keys of the [Desktop Entry] group.
function desktopEntry(text) {
  return Object.fromEntries(text.split('\n').filter((line) => /^[A-Za-z[\]-]+=/.test(line))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
}

describe('Debian package', () => {
  let scratch;
  let deb;
  let root;

  before(() => {
    scratch = mkdtempSync(path.join(tmpdir(), 'zelvor-deb-'));
    run('cpack', ['-G', 'DEB', '--config', path.join(buildDir, 'CPackConfig.cmake'), '-B', scratch]);
    deb = path.join(scratch, readdirSync(scratch).find((name) => name.endsWith('.deb')) ?? 'missing.deb');
    root = path.join(scratch, 'root');
    run('dpkg', ['-x', deb, root]);
  });
  after(() => rmSync(scratch, { recursive: true, force: true }));

  test('is named by version and architecture, with dependencies read from the shared libraries', () => {
    const arch = run('dpkg', ['--print-architecture']).trim();
    assert.equal(path.basename(deb), `zelvor_${version}_${arch}.deb`);
    const info = run('dpkg-deb', ['--info', deb]);
    assert.match(info, /^ Package: zelvor$/m);
    assert.match(info, new RegExp(`^ Version: ${version.replaceAll('.', '\\.')}$`, 'm'));
    const depends = /^ Depends: (.*)$/m.exec(info)?.[1] ?? '';
    for (const library of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libsodium23', 'libcurl4', 'libbrotli1', 'libc6']) {
      assert.match(depends, new RegExp(`(^|, )${library} \\(>= [^)]+\\)`), `${library} in ${depends}`);
    }
  });

  test('holds the program, the desktop entry, the icons and the AppStream file, and nothing of the tests', () => {
    const files = run('dpkg-deb', ['--contents', deb]).split('\n').filter(Boolean)
      .map((line) => line.slice(line.indexOf('./') + 1).replace(/ -> .*$/, ''))
      .filter((name) => !name.endsWith('/'));
    const expected = [
      '/usr/bin/zelvor',
      `/usr/share/applications/${identifier}.desktop`,
      `/usr/share/metainfo/${identifier}.metainfo.xml`,
      ...iconSizes.map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/${identifier}.png`),
    ];
    assert.deepEqual(files.sort(), expected.sort());
    for (const size of iconSizes) {
      assert.deepEqual(pngSize(path.join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${identifier}.png`)), [size, size]);
    }
  });

  test('its desktop entry and AppStream file pass the validators and name the program, icon and window class', () => {
    const desktopFile = path.join(root, `usr/share/applications/${identifier}.desktop`);
    const metainfo = path.join(root, `usr/share/metainfo/${identifier}.metainfo.xml`);
    const validated = spawnSync('desktop-file-validate', [desktopFile], { encoding: 'utf8' });
    assert.equal(validated.status, 0, validated.stdout + validated.stderr);
    assert.equal(validated.stdout + validated.stderr, '', 'no warnings or hints');
    run('appstreamcli', ['validate', '--no-net', '--explain', metainfo]);

    const entry = desktopEntry(readFileSync(desktopFile, 'utf8'));
    assert.equal(entry.Name, 'Zelvor');
    assert.match(entry['Name[ne]'], /\p{Script=Devanagari}/u);
    assert.equal(entry.Categories, 'Office;');
    assert.equal(entry.Icon, identifier);
    assert.equal(entry.StartupWMClass, identifier);
    assert.equal(entry.Exec, 'zelvor');
    assert.match(readFileSync(metainfo, 'utf8'), new RegExp(`<release version="${version.replaceAll('.', '\\.')}"`));
  });

  test('the unpacked program runs', () => {
    assert.equal(run(path.join(root, 'usr/bin/zelvor'), ['--version']).trim(), `Zelvor ${version}`);
  });
});
