// What a PDF shows, read with poppler: its words with their boxes, its text,
// the fonts it draws with and the horizontal rules it strokes or fills.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
const BIG = { maxBuffer: 64 << 20 };

const decode = (text) => text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
  .replace(/&amp;/g, '&');

// Pages, each { width, height, words: [{ text, xMin, yMin, xMax, yMax }] }.
export async function pdfWords(file) {
  const { stdout } = await run('pdftotext', ['-bbox', file, '-'], BIG);
  return [...stdout.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g)].map(([, width, height, body]) => ({
    width: Number(width),
    height: Number(height),
    words: [...body.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
      .map(([, xMin, yMin, xMax, yMax, text]) => ({ text: decode(text), xMin: +xMin, yMin: +yMin, xMax: +xMax, yMax: +yMax })),
  }));
}

// The text in poppler's reading order, one string per page.
export async function pdfText(file) {
  const { stdout } = await run('pdftotext', ['-enc', 'UTF-8', file, '-'], BIG);
  return stdout.split('\f').filter((page, i, all) => i < all.length - 1 || page.trim());
}

// The names of the fonts the PDF draws with (subset prefixes removed).
export async function pdfFonts(file) {
  const { stdout } = await run('pdffonts', [file]);
  return stdout.split('\n').slice(2).filter((line) => line.trim())
    .map((line) => line.split(/\s+/)[0].replace(/^[A-Z]{6}\+/, ''));
}

// Per page, the horizontal rules of its tables as spans { y, x0, x1 } in
// points, read from cairo's SVG of the PDF: a border is a stroked line or a
// thin filled rectangle, pieces on one level are joined, and a rule counts
// when another rule of the page has the same ends (a table's top and bottom,
// a double rule), which leaves out the underlines of text.
export async function pdfRules(file) {
  const { stdout } = await run('pdftocairo', ['-svg', file, '-'], BIG);
  const body = stdout.slice(stdout.indexOf('</defs>') + 1);
  const pages = body.includes('<page>') ? body.split('<page>').slice(1) : [body];
  return pages.map((svg) => {
    const pieces = [];
    for (const [tag] of svg.matchAll(/<path\b[^>]*>/g)) {
      const d = /\sd="([^"]*)"/.exec(tag)?.[1] ?? '';
      const [a, b, c, dd, e, f] = (/transform="matrix\(([^)]*)\)"/.exec(tag)?.[1] ?? '1,0,0,1,0,0').split(',').map(Number);
      const points = [...d.matchAll(/[ML]\s*(-?[\d.]+)\s+(-?[\d.]+)/g)]
        .map((m) => [Number(m[1]), Number(m[2])]).map(([x, y]) => [a * x + c * y + e, b * x + dd * y + f]);
      if (points.length < 2) continue;
      const xs = points.map((p) => p[0]);
      const ys = points.map((p) => p[1]);
      if (Math.max(...ys) - Math.min(...ys) <= 3 && Math.max(...xs) - Math.min(...xs) > 20) {
        pieces.push({ y: (Math.max(...ys) + Math.min(...ys)) / 2, x0: Math.min(...xs), x1: Math.max(...xs) });
      }
    }
    pieces.sort((p, q) => p.y - q.y || p.x0 - q.x0);
    const rules = [];
    for (const piece of pieces) {
      const last = rules.at(-1);
      if (last && Math.abs(last.y - piece.y) < 1 && piece.x0 <= last.x1 + 2) last.x1 = Math.max(last.x1, piece.x1);
      else rules.push({ ...piece });
    }
    const near = (p, q) => Math.abs(p - q) < 1.5;
    return rules.filter((r) => rules.some((o) => o !== r && Math.abs(o.y - r.y) >= 1 && near(o.x0, r.x0) && near(o.x1, r.x1)));
  });
}
