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

const tabbed = (address) => ({
  address,
  tabs: ['#btn_aadesh', '#btn_suchana', '#btn_chithi'],
  numberLines: [{ left: 'चलानी', right: true, band: 25 }],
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
  'namsari suchana aades': tabbed('/tippani/namsari suchana aades/'),
  sansodhan: tabbed('/tippani/sansodhan/'),
};

// Faults the Word files still have, by page and check.
const NARROW = 'tables sized only by style: Writer draws them narrow';
const SQUEEZED = 'number line squeezed to the left, its date not at the right margin';
const STACKED = 'the narrow tables wrap their heads, which then read out of order';
// The printout's own text as poppler orders it: a narrow first column under
// the number line (or under a heading) is read as a block of its own.
const PRINT_ORDER = 'poppler reads the printout\'s first table column as a block apart, so its order differs from the file\'s';
const TODO = {
  sansodhan_tippani: { text: PRINT_ORDER },
  'jagga darta sifaris': { text: PRINT_ORDER },
  'adalat Dakhila Kharej': {
    letterhead: 'the shared letterhead is laid out with flex: off-centre in Writer', tables: NARROW,
    numberLine: 'number line squeezed, its date wrapped mid-number', dates: 'the number line\'s date wraps mid-number', text: STACKED,
  },
  'seba dakhila kharej': {
    letterhead: 'letterhead lines in a narrow cell: off-centre', tables: NARROW, numberLine: SQUEEZED, text: STACKED,
  },
  'seba dakhila kharej, no office settings': {
    letterhead: 'with no office settings the Word letterhead holds only "नेपाल सरकार"', tables: NARROW, numberLine: SQUEEZED, text: STACKED,
  },
  'template.html': {
    letterhead: 'letterhead off-centre, its double rule shrunk to a stub', text: 'the table loses its borders and its heads wrap out of order',
  },
  'namsari suchana aades': {
    letterhead: 'the notice and the letter have no letterhead', numberLine: 'the letter\'s date is not at the right margin',
    dates: 'the order\'s date breaks mid-number in its narrow cell', text: 'the notice and the letter lack the letterhead',
  },
  sansodhan: {
    letterhead: 'the notice and the letter have no letterhead', numberLine: 'the letter\'s date is not at the right margin',
    dates: 'the order\'s date breaks mid-number in its narrow cell', text: 'the notice and the letter lack the letterhead',
  },
};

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

// Lines of the printout (blanks removed) that the Word file's text lacks or
// holds out of order: every line is looked for after the one before it,
// and a line found only earlier counts as out of place.
function linesOutOfPlace(printTexts, wordText) {
  const word = squeeze(wordText);
  const lines = printTexts.join('\n').split('\n').map(squeeze).filter(Boolean);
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
    for (const [name, spec] of Object.entries(PAGES)) {
      const storage = spec.settings === null ? null : { global_office_settings: SETTINGS };
      const { context, page } = await openDraftingPage(harness, spec.address, { storage });
      try {
        await spec.fill(page);
        await page.waitForFunction(() => !document.documentElement.hasAttribute('data-saving'));
        const doc = path.join(folder, `${safeName(name)}.doc`);
        const [download] = await Promise.all([page.waitForEvent('download'), page.click(spec.word ?? '#btn_word')]);
        await download.saveAs(doc);
        const prints = await printOut(page, spec);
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

  for (const [name, spec] of Object.entries(PAGES)) {
    const documents = spec.tabs?.length ?? 1;
    const office = spec.office ?? OFFICE;
    const todo = TODO[name] ?? {};

    describe(name, () => {
      const read = async () => {
        const { printFiles } = made.get(name);
        const file = writerPdf(name);
        return {
          file,
          pages: await pdfWords(file),
          text: (await pdfText(file)).join('\n'),
          printTexts: (await Promise.all(printFiles.map(pdfText))).flat(),
        };
      };

      if (spec.letterhead !== false) {
        test('the letterhead opens every document, its office line centred on the text', { todo: todo.letterhead }, async () => {
          const { pages, text } = await read();
          assert.ok(occurrences(squeeze(text), squeeze(office)) >= documents, `${office} ×${documents} in:\n${text}`);
          const first = pages[0];
          const words = first.words;
          const left = Math.min(...words.map((w) => w.xMin));
          const right = Math.max(...words.map((w) => w.xMax));
          // The office line's own words: the district may also open a paragraph below.
          const opening = words.find((w) => w.text === office.split(' ')[0]);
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

      if (spec.numberLines.length) {
        test('the number line stays on one line, its date whole at the right margin', { todo: todo.numberLine }, async () => {
          const { pages } = await read();
          for (const { left: opening, right, band = 3 } of spec.numberLines) {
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

      if (spec.dated !== false) test('every date stands whole, as often as in the printout', { todo: todo.dates }, async () => {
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
        const { printTexts, text } = await read();
        assert.deepEqual(linesOutOfPlace(printTexts, text), []);
      });
    });
  }
});
