// Every drafting page's Word file as LibreOffice Writer lays it out, set
// against the page's own printout: the letterhead is there, tables span the
// text width, the number line stays on one line, every glyph comes from a
// real font, and the same paragraphs stand in the same order.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { startHarness } from '../support/browser.js';
import { addApplicant, addNoticeApplicant, openDraftingPage, waitForSheet } from '../support/drafting.js';
import { pdfFonts, pdfRules, pdfText, pdfWords } from '../support/pdf.js';
import { siteDir } from '../support/window.js';

const run = promisify(execFile);

const OFFICE = 'मालपोत कार्यालय नवलपुर';
const SETTINGS = JSON.stringify({
  gov: 'नेपाल सरकार', ministry: 'भूमि व्यवस्था, सहकारी तथा गरिबी निवारण मन्त्रालय', dept: 'भूमि व्यवस्थापन तथा अभिलेख विभाग',
  office: OFFICE, addr: 'कावासोती, नवलपुर', def_dist: 'नवलपुर',
});
const DATE = '२०८१।०३।२०';
const NUMBER = '८९';

// The tabbed pages word their Word file apart from the sheet, as their
// wording modules have it: `wording` lists those places as (print → Word)
// pairs, the order's title, the statement's ending, the letter's subject and
// addressee and the shorter signature line; every other line is compared as it stands.
const tabbed = (address, wording) => ({
  address,
  wording,
  cells: true,
  tabs: ['#btn_aadesh', '#btn_suchana', '#btn_chithi'],
  numberLines: [{ left: 'सङ्ख्या:', right: true }],
  async fill(page) {
    await page.fill('#in_date', '2081.03.20');
    await page.fill('#in_misil', '89');
    await addNoticeApplicant(page, 'राजु थापा');
    await waitForSheet(page, 'राजु थापा');
    await waitForSheet(page, DATE);
  },
});

const memo = ({ number, date, applicant }) => async (page) => {
  await page.fill(number, NUMBER);
  await page.fill(date, DATE);
  await applicant(page);
};
const memoApplicant = async (page) => {
  await page.fill('#app_name', 'राजु थापा');
  await page.click('#btn_add_app');
};

// Each page with a small case. `numberLines`: the words that open a line
// whose date must stay whole beside them (at the right margin when `right`).
// `todo` names the fault a page still has.
const PAGES = {
  namsari_tippani: {
    address: '/tippani/namsari_tippani/',
    fill: memo({ number: '#in_mn', date: '#in_dt', applicant: memoApplicant }),
    numberLines: [{ left: 'मि.नं.', right: true }],
  },
  pratilipi_purja: {
    address: '/tippani/pratilipi_purja/',
    fill: memo({ number: '#in_mn', date: '#in_md', applicant: memoApplicant }),
    numberLines: [{ left: 'मि.नं.', right: true }],
  },
  sansodhan_tippani: {
    address: '/tippani/sansodhan_tippani/',
    fill: memo({ number: '#in_mn', date: '#in_dt', applicant: memoApplicant }),
    numberLines: [{ left: 'मि.नं.', right: true }],
  },
  'jagga darta sifaris': {
    address: '/tippani/jagga darta sifaris/',
    letterhead: false,
    async fill(page) {
      await page.fill('#reg_no', NUMBER);
      await page.fill('#date', DATE);
      await page.fill('#inp_app_name', 'राजु थापा');
      await page.click('#btn_add_same');
      await waitForSheet(page, 'राजु थापा');
    },
    numberLines: [],
  },
  'adalat Dakhila Kharej': {
    address: '/tippani/adalat Dakhila Kharej/',
    fill: memo({ number: '#in_misnum', date: '#in_misdate', applicant: (page) => addApplicant(page, { name: 'राजु थापा' }) }),
    numberLines: [{ left: 'मि.नं.', right: true }],
  },
  'seba dakhila kharej': {
    address: '/tippani/seba dakhila kharej/',
    fill: memo({ number: '#in_misnum', date: '#in_misdate', applicant: (page) => addApplicant(page, { name: 'राजु थापा' }) }),
    numberLines: [{ left: 'मि.नं.', right: true }],
  },
  'seba dakhila kharej, no office settings': {
    address: '/tippani/seba dakhila kharej/',
    settings: null,
    office: 'भूमि प्रशासन कार्यालय',
    fill: memo({ number: '#in_misnum', date: '#in_misdate', applicant: (page) => addApplicant(page, { name: 'राजु थापा' }) }),
    numberLines: [{ left: 'मि.नं.', right: true }],
  },
  'template.html': {
    address: '/tippani/template.html',
    word: '#word_btn',
    dated: false,
    async fill(page) {
      await page.fill('#old_vdc', 'कुन्चोक');
      await page.fill('#ward', '३');
      await page.fill('#kitta', '१२');
      for (const [id, value] of [['#ropani', '०'], ['#aana', '८'], ['#paisa', '०'], ['#dam', '०']]) await page.fill(id, value);
      await page.fill('#road', 'कच्ची बाटो');
      await page.fill('#pricePerRopani', '३००००');
      await page.click('#add_same');
      await page.waitForSelector('#memo_body tr');
    },
    numberLines: [],
  },
  'namsari suchana aades': tabbed('/tippani/namsari suchana aades/', [
    ['बाट जारी भएको हकदावी सम्बन्धी आदेश', 'बाट जारी भएको आदेश'],
    ['को सिफारिसबाट लेखि आएकोमा ', 'को सिफारिसबाट लेखि आएको ।'],
    ['पठाइदिनुहुन सम्बन्धमा', 'पठाइदिने सम्बन्धमा'],
    ['। प्रस्तुत विषयमा', 'प्रस्तुत विषयमा'],
    ['.'.repeat(34), '.'.repeat(25)],
  ]),
  sansodhan: tabbed('/tippani/sansodhan/', [
    ['.'.repeat(35), '.'.repeat(25)],
  ]),
};

// Faults the Word files still have, by page and check.
const TODO = {
  'jagga darta sifaris': { text: 'the form\'s table cells wrap otherwise than in print, so their rows read in another order' },
  'template.html': { text: 'Writer lays the table\'s columns out by its own measure, not the cell widths given: the two-word heads and the area wrap where the print keeps them whole' },
  sansodhan: { text: 'the signature stands beside the copy-to list on lines of its own, between the lines of the list\'s first entry as Writer wraps it' },
};

// ZELVOR_DOCUMENTS="sansodhan;template.html" checks only the pages named.
const ONLY = process.env.ZELVOR_DOCUMENTS?.split(';').map((name) => name.trim()).filter(Boolean);
const CHECKED = Object.entries(PAGES).filter(([name]) => !ONLY || ONLY.includes(name));

const safeName = (name) => name.replace(/[^a-z0-9]+/gi, '_');

// Chromium's printout of what the sheet shows, one PDF per tab.
async function printOut(page, { tabs }) {
  const pdfs = [];
  for (const tab of tabs ?? [null]) {
    if (tab) {
      await page.click(tab);
      await page.waitForSelector(`${tab}.tab-active`);
      await page.waitForFunction(() => !document.documentElement.hasAttribute('data-saving'));
    }
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    pdfs.push(await page.pdf({ preferCSSPageSize: true }));
  }
  return pdfs;
}

// A fontconfig set-up that adds the program's own Mukta to the machine's
// fonts, as the package does, so the check holds on a machine without it.
async function fontConfig(folder) {
  const file = path.join(folder, 'fonts.conf');
  await writeFile(file, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>${path.resolve(siteDir, 'Mukta')}</dir>
  <cachedir>${path.join(folder, 'font-cache')}</cachedir>
</fontconfig>
`);
  return file;
}

// All Word files through Writer's HTML import into PDFs, in one run.
async function convertAll(folder, docs) {
  const out = path.join(folder, 'writer');
  await run('soffice', [
    `-env:UserInstallation=file://${path.join(folder, 'profile')}`, '--headless', '--norestore',
    '--infilter=HTML (StarWriter)', '--convert-to', 'pdf:writer_pdf_Export', '--outdir', out, ...docs,
  ], { timeout: 600_000, env: { ...process.env, FONTCONFIG_FILE: await fontConfig(folder) } });
  const made = new Set(await readdir(out));
  return (name) => {
    const file = `${safeName(name)}.pdf`;
    assert.ok(made.has(file), `Writer made no PDF of ${name}`);
    return path.join(out, file);
  };
}

const squeeze = (text) => text.replace(/\s+/g, '');
const occurrences = (text, part) => text.split(part).length - 1;

// Columns of blank between two cells, wider than justified text leaves.
const WIDE_GAP = 6;

// A page's -layout text read cell by cell. A line where two runs of text
// stand apart opens a row of two cells split at the widest gap; the lines
// above and below that keep to either side belong to the row, and each cell
// is read top to bottom before the one to its right, so that a cell that
// wraps otherwise, or stands higher or lower beside its neighbour, reads the
// same. A run that starts inside the gap (a centred heading) ends the row,
// and a row takes in no line above a blank one.
function readByCells(pageText) {
  const lines = pageText.split('\n')
    .map((line) => [...line.matchAll(/\S+(?: \S+)*/g)].map((m) => ({ from: m.index, to: m.index + m[0].length, text: m[0] })));
  // The gap [a, b] left after the line is placed in it, or null.
  const place = (runs, [a, b], founder, above) => {
    for (const r of runs) {
      if (r.from < a) {
        if (r.from > founder[0].from + 4) return null;
        a = Math.max(a, r.to + 1);
      } else if (r.from < (a + b) / 2 || (above && Math.abs(r.from - founder.at(-1).from) > 4)) return null;
    }
    return a <= b ? [a, b] : null;
  };
  const out = [];
  let single = 0; // lines at the end of `out` read on their own
  let i = 0;
  while (i < lines.length) {
    const runs = lines[i];
    // A blank line ends what a row may take in from above.
    if (!runs.length) { single = 0; i += 1; continue; }
    let gap = null;
    for (let k = 1; k < runs.length; k += 1) {
      if (runs[k].from - runs[k - 1].to >= WIDE_GAP && (!gap || runs[k].from - runs[k - 1].to > gap[1] - gap[0] + 2)) {
        gap = [runs[k - 1].to + 1, runs[k].from - 1];
      }
    }
    if (!gap) { out.push(runs.map((r) => r.text).join(' ')); single += 1; i += 1; continue; }
    const row = [runs];
    for (; single > 0; single -= 1) {
      const kept = place(lines[i - row.length], gap, runs, true);
      if (!kept) break;
      gap = kept;
      row.unshift(lines[i - row.length]);
      out.pop();
    }
    single = 0;
    for (i += 1; i < lines.length; i += 1) {
      if (!lines[i].length) continue;
      const kept = place(lines[i], gap, runs, false);
      if (!kept) break;
      gap = kept;
      row.push(lines[i]);
    }
    const side = (r) => (r.from < gap[0] ? 0 : 1);
    for (const cell of [0, 1]) {
      const text = row.map((rr) => rr.filter((r) => side(r) === cell).map((r) => r.text).join(' ')).filter(Boolean);
      if (text.length) out.push(text.join('\n'));
    }
  }
  return out;
}

// Pieces of the printout that the Word file's text lacks or holds out of
// order. Both are read row by row as the pages show them, or with `cells`
// cell by cell (pages whose cells stand beside text that wraps otherwise);
// a piece is a line of a cell or paragraph, blanks removed, and is looked for in the Word
// file's text run together, so that a paragraph or a cell may wrap
// differently but must read the same. `wording` pairs (print → Word) are the
// places where the Word file is worded apart from the sheet on purpose: the
// Word file's text is read back in the print's wording there, and each pair
// must be found, so the table cannot outlive the wording it stands for.
function linesOutOfPlace(printPages, wordPages, { wording = [], cells = false } = {}) {
  const read = (page) => (cells ? readByCells(page) : page.split(/\n| {2,}/));
  let word = squeeze(wordPages.flatMap(read).join(''));
  for (const [printed, worded] of wording) {
    // A run of dots stands whole: not part of a longer one.
    const text = squeeze(worded);
    const at = new RegExp(`${text.startsWith('.') ? '(?<!\\.)' : ''}${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}${text.endsWith('.') ? '(?!\\.)' : ''}`, 'g');
    assert.match(word, at, `the Word file words "${worded}"`);
    word = word.replace(at, squeeze(printed));
  }
  const lines = printPages.flatMap(read).join('\n').split('\n').map(squeeze).filter(Boolean);
  // Each line's place in the Word text (its first after the line before, else
  // its first at all), then the longest run of lines whose places rise: the
  // rest are missing or moved.
  let at = 0;
  const places = lines.map((line) => {
    const after = word.indexOf(line, at);
    if (after >= 0) at = after + line.length;
    return after >= 0 ? after : word.indexOf(line);
  });
  const best = places.map(() => 1);
  const from = places.map(() => -1);
  for (let i = 0; i < places.length; i += 1) {
    if (places[i] < 0) { best[i] = 0; continue; }
    for (let j = 0; j < i; j += 1) {
      if (places[j] >= 0 && places[j] < places[i] && best[j] + 1 > best[i]) { best[i] = best[j] + 1; from[i] = j; }
    }
  }
  const kept = new Set();
  for (let i = best.indexOf(Math.max(0, ...best)); i >= 0 && best[i] > 0; i = from[i]) kept.add(i);
  return lines.filter((_, i) => !kept.has(i));
}

describe('Word files read by LibreOffice Writer, set against the printout', () => {
  let harness;
  let folder;
  const made = new Map();
  let writerPdf;

  before(async () => {
    folder = await mkdtemp(path.join(tmpdir(), 'zelvor-documents-'));
    await mkdir(path.join(folder, 'print'));
    harness = await startHarness();
    for (const [name, checked] of CHECKED) {
      const storage = checked.settings === null ? null : { global_office_settings: SETTINGS };
      const { context, page } = await openDraftingPage(harness, checked.address, { storage });
      try {
        await checked.fill(page);
        await page.waitForFunction(() => !document.documentElement.hasAttribute('data-saving'));
        const doc = path.join(folder, `${safeName(name)}.doc`);
        const [download] = await Promise.all([page.waitForEvent('download'), page.click(checked.word ?? '#btn_word')]);
        await download.saveAs(doc);
        const prints = await printOut(page, checked);
        const printFiles = [];
        for (const [i, pdf] of prints.entries()) {
          const file = path.join(folder, 'print', `${safeName(name)}-${i}.pdf`);
          await writeFile(file, pdf);
          printFiles.push(file);
        }
        made.set(name, { doc, printFiles });
      } finally {
        await context.close();
      }
    }
    await harness.close();
    harness = null;
    writerPdf = await convertAll(folder, [...made.values()].map((m) => m.doc));
  });
  after(async () => {
    await harness?.close();
    if (!process.env.ZELVOR_KEEP_DOCUMENTS) await rm(folder, { recursive: true, force: true });
    else console.log(`documents kept in ${folder}`);
  });

  for (const [name, checked] of CHECKED) {
    const documents = checked.tabs?.length ?? 1;
    const office = checked.office ?? OFFICE;
    const todo = TODO[name] ?? {};

    describe(name, () => {
      const read = async () => {
        const { printFiles } = made.get(name);
        const file = writerPdf(name);
        return {
          file,
          pages: await pdfWords(file),
          text: (await pdfText(file)).join('\n'),
          layoutPages: await pdfText(file, { layout: true }),
          printTexts: (await Promise.all(printFiles.map(pdfText))).flat(),
          printLayout: (await Promise.all(printFiles.map((f) => pdfText(f, { layout: true })))).flat(),
        };
      };

      if (checked.letterhead !== false) {
        test('the letterhead opens every document, its office line centred on the text', { todo: todo.letterhead }, async () => {
          const { pages, text } = await read();
          assert.ok(occurrences(squeeze(text), squeeze(office)) >= documents, `${office} ×${documents} in:\n${text}`);
          const first = pages[0];
          const words = first.words;
          const left = Math.min(...words.map((w) => w.xMin));
          const right = Math.max(...words.map((w) => w.xMax));
          const opening = words.find((w) => w.text === office.split(' ')[0]);
          assert.ok(opening, `${office} on the first page`);
          const line = words.filter((w) => office.split(' ').includes(w.text) && Math.abs(w.yMax - opening.yMax) < 3);
          const centre = (Math.min(...line.map((w) => w.xMin)) + Math.max(...line.map((w) => w.xMax))) / 2;
          assert.ok(Math.abs(centre - (left + right) / 2) < (right - left) * 0.05,
            `office line centred at ${centre.toFixed(0)} on a text ${left.toFixed(0)}–${right.toFixed(0)}`);
        });
      }

      test('every table spans at least 95 % of the text width', { todo: todo.tables }, async () => {
        const { file, pages } = await read();
        const rules = await pdfRules(file);
        for (const [i, page] of pages.entries()) {
          if (!page.words.length) continue;
          const left = Math.min(...page.words.map((w) => w.xMin));
          const right = Math.max(...page.words.map((w) => w.xMax));
          for (const rule of rules[i] ?? []) {
            assert.ok(rule.x1 - rule.x0 >= (right - left) * 0.95,
              `page ${i + 1}: a rule at ${rule.y.toFixed(0)} spans ${rule.x0.toFixed(0)}–${rule.x1.toFixed(0)} of ${left.toFixed(0)}–${right.toFixed(0)}`);
          }
        }
      });

      if (checked.numberLines.length) {
        test('the number line stays on one line, its date whole at the right margin', { todo: todo.numberLine }, async () => {
          const { pages } = await read();
          for (const { left: opening, right, band = 3 } of checked.numberLines) {
            const page = pages.find((p) => p.words.some((w) => w.text.startsWith(opening)));
            assert.ok(page, `${opening} in the Word file`);
            const start = page.words.find((w) => w.text.startsWith(opening));
            const beside = (w) => Math.abs(w.yMax - start.yMax) < band;
            const date = page.words.find((w) => w.text.includes(DATE) && beside(w));
            assert.ok(date, `${DATE} whole beside ${opening}: ${page.words.filter(beside).map((w) => w.text).join(' ')}`);
            if (right) {
              const edge = Math.max(...page.words.map((w) => w.xMax));
              assert.ok(edge - date.xMax < 6, `date ends at ${date.xMax.toFixed(0)}, the text at ${edge.toFixed(0)}`);
            }
          }
        });
      }

      if (checked.dated !== false) test('every date stands whole, as often as in the printout', { todo: todo.dates }, async () => {
        const { pages, printTexts } = await read();
        const whole = pages.flatMap((p) => p.words).filter((w) => w.text.includes(DATE)).length;
        const printed = occurrences(printTexts.join('\n'), DATE);
        assert.ok(printed > 0, 'the case prints its date');
        assert.equal(whole, printed);
      });

      test('every glyph is drawn from Mukta', { todo: todo.fonts }, async () => {
        const { file, text } = await read();
        assert.ok(!text.includes('\uFFFD'), 'no replacement character');
        const fonts = await pdfFonts(file);
        assert.deepEqual(fonts.filter((font) => !/^Mukta/.test(font)), [], `fonts: ${fonts.join(', ')}`);
      });

      test('the same paragraphs in the same order as the printout', { todo: todo.text }, async () => {
        const { printLayout, layoutPages } = await read();
        assert.deepEqual(linesOutOfPlace(printLayout, layoutPages, checked), []);
      });
    });
  }
});
