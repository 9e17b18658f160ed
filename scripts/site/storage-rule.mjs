// Writes the keep-aside rule of /reuse/storage.js into the classic scripts
// that cannot import it (/reuse/letterhead.js): every other script of the
// site holding an empty "// #region keep-aside rule … // #endregion" pair
// gets storage.js's region between them, indented as the markers are.
// Something off (storage.js without its region, a region that imports or
// exports, a marker without its end) stops the build with one line each.
// Usage: node storage-rule.mjs SITE_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { pathToFileURL } from 'node:url';
import { filesUnder } from './site-files.mjs';

const START = '// #region keep-aside rule';
const END = '// #endregion keep-aside rule';
const region = new RegExp(`^([ \\t]*)${START}\\n([\\s\\S]*?)^[ \\t]*${END}$`, 'm');

// The declarations between storage.js's markers.
export function storageRule(storageText) {
  const match = region.exec(storageText);
  if (!match) throw new Error(`storage.js holds no "${START}" … "${END}" region`);
  const body = match[2];
  if (/^\s*(import|export)\b/m.test(body)) throw new Error('the keep-aside rule imports or exports; a classic script cannot take it');
  return body;
}

// `scriptText` with `rule` between its markers (what was there is replaced).
export function withStorageRule(scriptText, rule) {
  const match = region.exec(scriptText);
  if (!match) throw new Error(`no "${START}" … "${END}" region`);
  const indent = match[1];
  const body = rule.split('\n').map((line) => (line ? indent + line : line)).join('\n');
  return scriptText.slice(0, match.index) + `${indent}${START}\n${body}${indent}${END}` +
    scriptText.slice(match.index + match[0].length);
}

function fillSite(site) {
  const storagePath = join(site, 'reuse/storage.js');
  const rule = storageRule(readFileSync(storagePath, 'utf8'));
  const problems = [];
  for (const path of filesUnder(site, '.js')) {
    if (path === storagePath) continue;
    const text = readFileSync(path, 'utf8');
    if (!text.includes(START)) continue;
    try {
      writeFileSync(path, withStorageRule(text, rule));
    } catch (error) {
      problems.push(`${relative(site, path)}: ${error.message}`);
    }
  }
  return problems;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  let problems;
  try {
    problems = fillSite(process.argv[2]);
  } catch (error) {
    problems = [error.message];
  }
  for (const problem of problems) console.error(`build-site: ${problem}`);
  if (problems.length) process.exit(1);
}
