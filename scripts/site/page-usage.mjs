// What the pages use of the icon sets and fonts, read from their source, so
// the site build ships only that: the Lucide icons named by `data-lucide`
// (in markup, or set from a script as `dataset.lucide` or through
// setAttribute), the Font Awesome classes, and every character written.
import { readFileSync, readdirSync } from 'node:fs';
import { extname, join } from 'node:path';

const sourceExtensions = new Set(['.html', '.js', '.css']);

// The text of every page, script and stylesheet under the folder, by path.
export function pageSources(folder) {
  const sources = new Map();
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (sourceExtensions.has(extname(entry.name))) sources.set(path, readFileSync(path, 'utf8'));
    }
  };
  walk(folder);
  return sources;
}

const lucidePatterns = [
  /data-lucide\s*=\s*["']([a-z0-9-]+)["']/g,
  /\.dataset\.lucide\s*=\s*["'`]([a-z0-9-]+)["'`]/g,
  /setAttribute\(\s*["']data-lucide["']\s*,\s*["'`]([a-z0-9-]+)["'`]/g,
];

export function lucideNames(texts) {
  const names = new Set();
  for (const text of texts) {
    for (const pattern of lucidePatterns) {
      for (const [, name] of text.matchAll(pattern)) names.add(name);
    }
  }
  return [...names].sort();
}

// Every `fa-…` word in the sources; the caller keeps those its sheet defines.
export function fontAwesomeClasses(texts) {
  const names = new Set();
  for (const text of texts) {
    for (const [, name] of text.matchAll(/(?<![\w-])fa-([a-z0-9]+(?:-[a-z0-9]+)*)/g)) names.add(name);
  }
  return [...names].sort();
}

// Every character the sources write, as code points in order. Escapes in
// scripts, markup and styles (\\u0915, &#x915;, content: '\\2022') count as the characters they stand for.
export function usedCodePoints(texts) {
  const found = new Set();
  const add = (codePoint) => { if (Number.isInteger(codePoint) && codePoint <= 0x10ffff) found.add(codePoint); };
  for (const text of texts) {
    for (const character of text) add(character.codePointAt(0));
    for (const [, hex] of text.matchAll(/\\u\{([0-9a-fA-F]{1,6})\}/g)) add(parseInt(hex, 16));
    for (const [, hex] of text.matchAll(/\\u([0-9a-fA-F]{4})/g)) add(parseInt(hex, 16));
    for (const [, hex] of text.matchAll(/content:\s*["']\\([0-9a-fA-F]{1,6})/g)) add(parseInt(hex, 16));
    for (const [, hex] of text.matchAll(/&#x([0-9a-fA-F]+);/g)) add(parseInt(hex, 16));
    for (const [, decimal] of text.matchAll(/&#([0-9]+);/g)) add(Number(decimal));
  }
  return [...found].sort((a, b) => a - b);
}

// Code points as a unicode-range / --unicodes list with runs joined: U+900-97F,U+2022.
export function unicodeRanges(codePoints) {
  const sorted = [...new Set(codePoints)].sort((a, b) => a - b);
  const runs = [];
  for (const point of sorted) {
    const last = runs.at(-1);
    if (last && point === last[1] + 1) last[1] = point;
    else runs.push([point, point]);
  }
  const hex = (n) => n.toString(16).toUpperCase();
  return runs.map(([from, to]) => (from === to ? `U+${hex(from)}` : `U+${hex(from)}-${hex(to)}`)).join(',');
}
