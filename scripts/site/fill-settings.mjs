// Fills the build settings into the staged site: every @@ZELVOR_NAME@@ in a
// text file becomes the setting's value. A name defined nowhere, a token in a
// file that is not text, or a value that could break out of its quotes stops
// the build with one line per problem.
// Usage: node fill-settings.mjs SETTINGS_FILE SITE_DIR [NAME=value ...]
// The NAME=value arguments are the values the build computes itself.
import { readFileSync, writeFileSync } from 'node:fs';
import { extname, relative } from 'node:path';
import { filesUnder } from './site-files.mjs';

const [settingsFile, site, ...computed] = process.argv.slice(2);
const textExtensions = new Set(['.html', '.htm', '.js', '.mjs', '.css', '.json', '.txt', '.xml', '.svg', '.webmanifest', '.csv']);
const textNames = new Set(['CNAME']);
const marker = '@@ZELVOR_';
const tokenPattern = /@@(ZELVOR_[A-Z0-9_]+)@@/g;
const unsafeValue = /["'<>\\`\p{Cc}]/u;

const problems = [];

function readSettings(text) {
  const settings = new Map();
  text.split('\n').forEach((line, index) => {
    if (/^\s*(#|$)/.test(line)) return;
    const match = /^(ZELVOR_[A-Z0-9_]+)=(.*)$/.exec(line.trimEnd());
    if (match) settings.set(match[1], match[2]);
    else problems.push(`${settingsFile}:${index + 1}: not a ZELVOR_NAME=value line: ${line}`);
  });
  return settings;
}

function resolveSettings() {
  const settings = readSettings(readFileSync(settingsFile, 'utf8'));
  for (const name of settings.keys()) {
    if (process.env[name] !== undefined) settings.set(name, process.env[name]);
  }
  const hosts = (settings.get('ZELVOR_SITE_HOSTS') ?? '').split(',').map((host) => host.trim()).filter(Boolean);
  hosts.forEach((host, index) => settings.set(`ZELVOR_SITE_HOST_${index + 1}`, host));
  if (settings.has('ZELVOR_SITE_URL') && !settings.get('ZELVOR_SITE_URL') && hosts.length) {
    settings.set('ZELVOR_SITE_URL', `https://${hosts[0]}`);
  }
  if (settings.has('ZELVOR_SITE_URL')) settings.set('ZELVOR_SITE_URL', settings.get('ZELVOR_SITE_URL').replace(/\/+$/, ''));
  for (const [name, value] of settings) {
    if (unsafeValue.test(value)) problems.push(`${name}: the value holds a quote, <, >, \\, \` or a control character`);
  }
  for (const pair of computed) {
    const at = pair.indexOf('=');
    const name = pair.slice(0, at);
    if (settings.has(name)) problems.push(`${name}: set by the build; remove it from ${settingsFile}`);
    settings.set(name, pair.slice(at + 1));
  }
  return settings;
}

function fill(settings) {
  for (const path of filesUnder(site)) {
    const bytes = readFileSync(path);
    if (!bytes.includes(marker)) continue;
    const name = relative(site, path);
    if (!textExtensions.has(extname(path)) && !textNames.has(name)) {
      problems.push(`${name}: holds ${marker}… but build settings are filled only in text files`);
      continue;
    }
    const filled = bytes.toString('utf8').replace(tokenPattern, (token, key) => {
      if (settings.has(key)) return settings.get(key);
      problems.push(`${name}: unknown build setting ${token} (define ${key} in ${settingsFile})`);
      return token;
    });
    const stray = filled.replace(tokenPattern, '').indexOf(marker);
    if (stray >= 0) problems.push(`${name}: malformed build setting near "${filled.slice(stray, stray + 40)}"`);
    writeFileSync(path, filled);
  }
}

const settings = resolveSettings();
if (!problems.length) fill(settings);
if (problems.length) {
  for (const problem of problems) console.error(`build-site: ${problem}`);
  process.exit(1);
}
