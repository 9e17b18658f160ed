// Decides which characters each bundled font carries, from what the pages
// write (ui/: pages, scripts, styles) and what each font has (read with
// fontTools' ttx):
// - Mukta: the Latin and Devanagari ranges a user may type, and every other
//   character of the pages that Mukta has;
// - the emoji face (Noto Color Emoji): the pages' characters Mukta lacks and
//   the emoji font has (🏠, ⚙️, 📄…);
// - the symbol face (DejaVu Sans): the rest that it has (☰, ✕, ←…).
// Nothing on screen then waits on a font the machine may not have. A
// character none of them has is named on stderr (the browser falls back).
// Usage: node glyphs.mjs UI_DIR OUT_DIR MUKTA_TTF EMOJI_TTF SYMBOL_TTF
//   OUT_DIR/{mukta,emoji,symbols}.txt: U+… lists for pyftsubset and unicode-range
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pageSources, unicodeRanges, usedCodePoints } from './page-usage.mjs';

const [ui, out, muktaFont, emojiFont, symbolFont] = process.argv.slice(2);

// What a user types and the shaping engine needs besides the pages' own text:
// Basic Latin and Latin-1, general punctuation, the rupee sign, the dotted
// circle, all of Devanagari and its extensions, the Vedic marks.
const MUKTA_BASE = [
  [0x20, 0x7e], [0xa0, 0xff], [0x2000, 0x206f], [0x20b9, 0x20b9], [0x25cc, 0x25cc],
  [0x0900, 0x097f], [0xa8e0, 0xa8ff], [0x1cd0, 0x1cff], [0xfeff, 0xfeff],
];

// Format characters and joiners are never drawn on their own.
const invisible = (point) => point < 0x20 || (point >= 0x7f && point < 0xa0) || (point >= 0x200b && point <= 0x200f)
  || (point >= 0xfe00 && point <= 0xfe0f) || point === 0xfeff || (point >= 0xe0000 && point <= 0xe0fff);

function cmap(font) {
  const xml = execFileSync('ttx', ['-q', '-t', 'cmap', '-o', '-', font], { maxBuffer: 64 << 20, encoding: 'utf8' });
  return new Set([...xml.matchAll(/<map code="0x([0-9a-f]+)"/g)].map(([, hex]) => parseInt(hex, 16)));
}

const used = usedCodePoints(pageSources(ui).values());
const [mukta, emoji, symbols] = [muktaFont, emojiFont, symbolFont].map(cmap);

const inMukta = new Set(MUKTA_BASE.flatMap(([from, to]) => Array.from({ length: to - from + 1 }, (_, i) => from + i))
  .filter((point) => mukta.has(point)));
used.filter((point) => mukta.has(point)).forEach((point) => inMukta.add(point));
const lacking = used.filter((point) => !mukta.has(point) && !invisible(point));
const inEmoji = lacking.filter((point) => emoji.has(point));
const inSymbols = lacking.filter((point) => !emoji.has(point) && symbols.has(point));
const nowhere = lacking.filter((point) => !emoji.has(point) && !symbols.has(point));
if (nowhere.length) {
  const named = nowhere.map((point) => `${String.fromCodePoint(point)} U+${point.toString(16).toUpperCase()}`);
  console.error(`build-site: no bundled font has ${named.join(', ')}`);
}

writeFileSync(join(out, 'mukta.txt'), `${unicodeRanges([...inMukta])}\n`);
writeFileSync(join(out, 'emoji.txt'), `${unicodeRanges(inEmoji)}\n`);
writeFileSync(join(out, 'symbols.txt'), `${unicodeRanges(inSymbols)}\n`);
