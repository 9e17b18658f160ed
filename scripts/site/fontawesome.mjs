// Writes Font Awesome's stylesheet cut down to what the pages use: every rule
// of the package's all.min.css except the glyph rules of icons no page names,
// and only the three faces of version 6, their fonts named as the subsets the
// build makes (webfonts/*.woff2). Also writes the code points of the glyphs
// kept, for the font subsetting. A page naming an icon the sheet lacks stops
// the build: the icon would be blank.
// Usage: node fontawesome.mjs NODE_MODULES UI_DIR OUT_DIR
//   OUT_DIR/fontawesome.css, OUT_DIR/fontawesome-glyphs.txt (U+… list)
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fontAwesomeClasses, pageSources, unicodeRanges } from './page-usage.mjs';

const [modules, ui, out] = process.argv.slice(2);
const sheet = readFileSync(join(modules, '@fortawesome/fontawesome-free/css/all.min.css'), 'utf8');

// Top-level rules of a minified sheet: comments, at-rule blocks and plain rules.
function topLevelRules(css) {
  const rules = [];
  let depth = 0;
  let start = 0;
  for (let at = 0; at < css.length; at++) {
    if (css.startsWith('/*', at)) {
      const end = css.indexOf('*/', at) + 2;
      if (depth === 0) rules.push(css.slice(at, end));
      at = end - 1;
      start = end;
    } else if (css[at] === '{') {
      depth++;
    } else if (css[at] === '}') {
      depth--;
      if (depth === 0) {
        rules.push(css.slice(start, at + 1).trim());
        start = at + 1;
      }
    }
  }
  return rules.filter(Boolean);
}

const glyphRule = /^([^{]+)\{content:"\\([0-9a-f]+)"\}$/;
const iconSelector = /^\.fa-([a-z0-9-]+):(?:before|after)$/;
const used = new Set(fontAwesomeClasses(pageSources(ui).values()));
const kept = [];
const glyphs = [];
const named = new Set();

for (const rule of topLevelRules(sheet)) {
  const glyph = glyphRule.exec(rule);
  if (glyph && glyph[1].split(',').every((selector) => iconSelector.test(selector))) {
    const selectors = glyph[1].split(',').filter((selector) => used.has(iconSelector.exec(selector)[1]));
    if (!selectors.length) continue;
    selectors.forEach((selector) => named.add(iconSelector.exec(selector)[1]));
    glyphs.push(parseInt(glyph[2], 16));
    kept.push(`${selectors.join(',')}{content:"\\${glyph[2]}"}`);
  } else if (rule.startsWith('@font-face')) {
    if (!/font-family:"Font Awesome 6 (Free|Brands)"/.test(rule)) continue;
    kept.push(rule.replace(/src:[^;}]+/, (src) => `src:${/url\(\.\.\/webfonts\/([\w-]+)\.woff2\)/.exec(src)[0]} format("woff2")`));
  } else {
    kept.push(rule);
  }
}

// Names that are neither icons nor classes of the sheet (fa-solid, fa-lg…) are not in it at all.
const defined = new Set([...sheet.matchAll(/\.fa-([a-z0-9-]+)/g)].map(([, name]) => name));
const missing = [...used].filter((name) => !named.has(name) && !defined.has(name));
if (missing.length) {
  console.error(`build-site: Font Awesome has no icon fa-${missing.join(', fa-')}`);
  process.exit(1);
}

writeFileSync(join(out, 'fontawesome.css'), `${kept.join('\n')}\n`);
writeFileSync(join(out, 'fontawesome-glyphs.txt'), `${unicodeRanges(glyphs)}\n`);
