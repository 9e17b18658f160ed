// Writes /fonts.css into the staged site and copies the Poppins files it names.
// Usage: node fonts.mjs NODE_MODULES SITE_DIR
//
// Mukta comes whole (Devanagari, Latin digits and punctuation) from the two
// WOFF2 files the build compresses from the TrueType fonts. Its faces block
// rather than swap: a fallback without Devanagari would flash boxes.
// Poppins comes from @fontsource/poppins, each weight as its Devanagari,
// Latin-extended and Latin subsets with their unicode ranges, WOFF2 only.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [modules, site] = process.argv.slice(2);
const poppinsWeights = [400, 500, 600, 700];
const poppinsAddress = '/fonts/poppins';

const mukta = [[400, 'Regular'], [700, 'Bold']].map(([weight, name]) => `@font-face {
  font-family: 'Mukta';
  font-style: normal;
  font-weight: ${weight};
  font-display: block;
  src: url('/Mukta-${name}.woff2') format('woff2');
}`);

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
writeFileSync(join(site, 'fonts.css'), `${[...mukta, ...poppins].join('\n\n').trim()}\n`);
