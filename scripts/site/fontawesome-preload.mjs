// Announces the Font Awesome faces a page draws with. Its icons are glyphs of
// those faces, and the browser asks for a face only at its first layout,
// which comes after the page's module script has run: the page's `load`
// then waits for script, layout and font one after the other. A preload in
// the head asks for each face with the page's own files instead.
// Only the faces the page's markup names are announced (an announced face
// that is never drawn is a wasted request and a console warning); this runs
// on the staged site, after the icon names were read from the pages, since
// the face files' names are themselves `fa-` words.
// Usage: node fontawesome-preload.mjs SITE_DIR
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { filesUnder } from './site-files.mjs';

// Font Awesome 6's style classes and the face each draws with (`fa` alone is
// the solid style).
const FACES = {
  fa: '/webfonts/fa-solid-900.woff2',
  fas: '/webfonts/fa-solid-900.woff2',
  'fa-solid': '/webfonts/fa-solid-900.woff2',
  far: '/webfonts/fa-regular-400.woff2',
  'fa-regular': '/webfonts/fa-regular-400.woff2',
  fab: '/webfonts/fa-brands-400.woff2',
  'fa-brands': '/webfonts/fa-brands-400.woff2',
};

const usesSheet = (html) => /<link\b[^>]*\bhref\s*=\s*["'][^"']*\/fontawesome\.css["']/i.test(html);

// The faces of the icons in a page's markup, in a fixed order.
export function facesOf(html) {
  if (!usesSheet(html)) return [];
  const faces = new Set();
  for (const [, classes] of html.matchAll(/\bclass\s*=\s*["']([^"']*)["']/gi)) {
    const words = classes.split(/\s+/);
    if (!words.some((word) => word.startsWith('fa-') && !(word in FACES))) continue; // not an icon
    for (const word of words) if (FACES[word]) faces.add(FACES[word]);
  }
  return Object.values(FACES).filter((face, i, all) => faces.has(face) && all.indexOf(face) === i);
}

export function withFacePreloads(html, faces) {
  const head = /<\/head>/i.exec(html);
  const missing = faces.filter((face) => !html.includes(`href="${face}"`));
  if (!missing.length || !head) return html;
  const links = missing.map((face) => `<link rel="preload" href="${face}" as="font" type="font/woff2" crossorigin>`).join('\n');
  return `${html.slice(0, head.index)}${links}\n${html.slice(head.index)}`;
}

function main(site) {
  for (const path of filesUnder(site, '.html')) {
    const html = readFileSync(path, 'utf8');
    const faces = facesOf(html).filter((face) => existsSync(join(site, ...face.split('/'))));
    const filled = withFacePreloads(html, faces);
    if (filled !== html) writeFileSync(path, filled);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) main(process.argv[2]);
