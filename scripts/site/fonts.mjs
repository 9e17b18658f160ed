// Writes /fonts.css into the staged site and copies the Poppins files it names.
// Usage: node fonts.mjs NODE_MODULES SITE_DIR GLYPH_LISTS_DIR
//
// Mukta comes from the two WOFF2 subsets the build makes (glyphs.mjs says
// which characters). Its faces swap: they are preloaded by the pages, and
// the subsets are small enough to arrive before the first paint on a local
// server. The characters Mukta lacks that the pages write (emoji, arrows,
// the menu bars) come from two more faces of the same family, each limited
// by unicode-range to those characters, so they never hang on a font the
// machine may not have. They are declared before Mukta's own faces: the
// browser tries a family's faces last-declared first, so Mukta keeps every
// character it has (the joiners inside Devanagari words above all). Each is
// declared for both weights the pages use, so bold text finds it too. The
// emoji face also answers to its own name, for the places that ask for an
// emoji font by name.
// Poppins comes from @fontsource/poppins, each weight as its Devanagari,
// Latin-extended and Latin subsets with their unicode ranges, WOFF2 only.
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [modules, site, glyphLists] = process.argv.slice(2);
const poppinsWeights = [400, 500, 600, 700];
const poppinsAddress = '/fonts/poppins';
const weights = [[400, 'Regular'], [700, 'Bold']];

const face = ({ family, weight, address, range }) => `@font-face {
  font-family: '${family}';
  font-style: normal;
${weight ? `  font-weight: ${weight};\n` : ''}  font-display: swap;
  src: url('${address}') format('woff2');
${range ? `  unicode-range: ${range};\n` : ''}}`;

const fallbacks = [['emoji', '/fonts/emoji.woff2'], ['symbols', '/fonts/symbols.woff2']].flatMap(([list, address]) => {
  const range = readFileSync(join(glyphLists, `${list}.txt`), 'utf8').trim();
  if (!range) return [];
  if (!existsSync(join(site, address))) throw new Error(`fonts.mjs: ${address} was not made`);
  const faces = weights.map(([weight]) => face({ family: 'Mukta', weight, address, range }));
  if (list === 'emoji') faces.push(face({ family: 'Noto Color Emoji', address, range }));
  return faces;
});

const mukta = weights.map(([weight, name]) => face({ family: 'Mukta', weight, address: `/Mukta-${name}.woff2` }));

const poppinsFolder = join(modules, '@fontsource/poppins');
const files = new Set();
const poppins = poppinsWeights.map((weight) => {
  const css = readFileSync(join(poppinsFolder, `${weight}.css`), 'utf8');
  return css.replace(/src: url\(\.\/files\/([\w-]+\.woff2)\) format\('woff2'\)[^;]*;/g, (_, file) => {
    files.add(file);
    return `src: url('${poppinsAddress}/${file}') format('woff2');`;
  });
});
for (const css of poppins) {
  if (css.includes('./files/')) throw new Error('fonts.mjs: a Poppins face kept a file the site does not carry');
}

mkdirSync(join(site, poppinsAddress), { recursive: true });
for (const file of files) copyFileSync(join(poppinsFolder, 'files', file), join(site, poppinsAddress, file));
writeFileSync(join(site, 'fonts.css'), `${[...fallbacks, ...mukta, ...poppins].join('\n\n').trim()}\n`);
