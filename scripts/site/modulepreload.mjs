// Announces every page's modules up front. A page's script imports a few
// modules, each of those imports more, and the browser learns of each level
// only when the level above has arrived and been parsed: on a drafting page
// that is five round trips one after the other before the page can start.
// This step follows each page's static imports through the staged site and
// writes one <link rel="modulepreload"> per module into the page's head, so
// the whole tree is asked for at once. An import() call stays lazy, unless
// it opens a line: a statement of the module's top level, run as the page
// starts (the portal pages' backup block), whose tree would otherwise be
// asked for only once the page's script has run; a module the page's markup
// announces itself (imported at start from inside a function, as the shared
// letterhead is) is followed the same way.
// A module that draws with a stylesheet beside it names it as
//   new URL('./x.css', import.meta.url)
// and links it when it runs (if the page has not); every such sheet of the
// page's modules is linked in the page's head, so it arrives with the page's
// own sheets rather than after the script.
// Usage: node modulepreload.mjs SITE_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { filesUnder } from './site-files.mjs';

const ORIGIN = 'http://site.invalid';

// Static import and re-export sources of a module's text. Only statements at
// the start of a line count, as the house style writes them; an import()
// call, or the word in a string or a comment mid-line, does not.
const staticSources = /^[ \t]*(?:import|export)\s*(?:[\w$*{}\s,]*?\s*from\s*)?['"]([^'"\n]+)['"]/gm;

const startingImports = /^import\(\s*['"]([^'"\n]+)['"]\s*\)/gm;

export function importsOf(text) {
  return [...text.matchAll(staticSources), ...text.matchAll(startingImports)].map((match) => match[1]);
}

const namedStylesheets = /\bnew URL\(\s*['"]([^'"\n]+\.css)['"]\s*,\s*import\.meta\.url\s*\)/g;

// The site addresses of the stylesheets a module names beside it.
export function stylesheetsOf(moduleAddress, text) {
  return [...text.matchAll(namedStylesheets)]
    .map(([, specifier]) => decodeURI(new URL(specifier, ORIGIN + encodeURI(moduleAddress)).pathname));
}

const moduleScripts = /<script\b([^>]*)>([\s\S]*?)<\/script>/gi;
const isModule = (attributes) => /\btype\s*=\s*["']?module\b/i.test(attributes);
const preloaded = /<link\b[^>]*\brel\s*=\s*["']?modulepreload\b[^>]*>/gi;
const hrefOf = (link) => /\bhref\s*=\s*["']([^"']+)["']/i.exec(link)?.[1];
const srcOf = (attributes) => /\bsrc\s*=\s*["']([^"']+)["']/i.exec(attributes)?.[1];

// The site address of every module a page needs before it runs, in the order
// they are first met: its module scripts' sources, then what they import.
// `read(address)` gives a module's text, or null when there is no such file.
export function moduleTree(pageAddress, html, read) {
  const found = [];
  const seen = new Set();
  const visit = (specifier, base) => {
    if (!/^(\/|\.\.?\/)/.test(specifier)) return; // bare names and full addresses are not ours
    const url = new URL(specifier, ORIGIN + base);
    const address = decodeURI(url.pathname);
    if (seen.has(address)) return;
    seen.add(address);
    const text = read(address);
    if (text === null) return;
    found.push(address);
    for (const next of importsOf(text)) visit(next, url.pathname);
  };
  const page = encodeURI(pageAddress);
  for (const [, attributes, body] of html.matchAll(moduleScripts)) {
    if (!isModule(attributes)) continue;
    const src = srcOf(attributes);
    if (src) visit(src, page);
    else for (const specifier of importsOf(body)) visit(specifier, page);
  }
  // A module the page announces itself (one its script imports at start from
  // inside a function) brings what it imports.
  for (const [link] of html.matchAll(preloaded)) {
    const href = hrefOf(link);
    if (href !== undefined) visit(href, page);
  }
  return found;
}

// The page with a preload for each address it does not announce already.
export function withPreloads(html, addresses) {
  const announced = new Set([...html.matchAll(preloaded)].map(([link]) => {
    const href = hrefOf(link);
    return href === undefined ? null : decodeURI(href);
  }));
  const missing = addresses.filter((address) => !announced.has(address));
  const head = /<\/head>/i.exec(html);
  if (!missing.length || !head) return html;
  const links = missing.map((address) => `<link rel="modulepreload" href="${encodeURI(address)}">`).join('\n');
  return `${html.slice(0, head.index)}${links}\n${html.slice(head.index)}`;
}

const linkedSheets = /<link\b[^>]*\brel\s*=\s*["']?stylesheet\b[^>]*>/gi;

// The page with a stylesheet link for each address it does not link already.
export function withStylesheets(html, addresses) {
  const linked = new Set([...html.matchAll(linkedSheets)].map(([link]) => {
    const href = hrefOf(link);
    return href === undefined ? null : decodeURI(href);
  }));
  const missing = [...new Set(addresses)].filter((address) => !linked.has(address));
  const head = /<\/head>/i.exec(html);
  if (!missing.length || !head) return html;
  const links = missing.map((address) => `<link rel="stylesheet" href="${encodeURI(address)}">`).join('\n');
  return `${html.slice(0, head.index)}${links}\n${html.slice(head.index)}`;
}

function main(site) {
  const cache = new Map();
  const read = (address) => {
    if (!cache.has(address)) {
      let text = null;
      try {
        text = readFileSync(join(site, ...address.split('/')), 'utf8');
      } catch {
        // not in the site: the page's own request will show it
      }
      cache.set(address, text);
    }
    return cache.get(address);
  };
  for (const path of filesUnder(site, '.html')) {
    const address = `/${relative(site, path).split(sep).join('/')}`;
    const html = readFileSync(path, 'utf8');
    const tree = moduleTree(address, html, read);
    const sheets = tree.flatMap((module) => stylesheetsOf(module, read(module)))
      .filter((sheet) => read(sheet) !== null);
    const filled = withPreloads(withStylesheets(html, sheets), tree);
    if (filled !== html) writeFileSync(path, filled);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) main(process.argv[2]);
