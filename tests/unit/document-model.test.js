import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  bold, cell, documentModel, heading, joinNepali, letterhead, numberLine, pageBreak, paragraph, row, run, runsOf, signature, table,
} from '../../ui/lib/document/model.js';
import { renderPrintCss, renderSheetBlocks, renderSheetHtml, renderWordHtml } from '../../ui/lib/document/render.js';
import { changedTextRun } from '../../ui/lib/document/sheet.js';

const TYPED = '<b>x</b> & <img src=x onerror=alert(1)>';

// A document with every kind of block, user text in each place it can stand.
const sample = (typed = TYPED) => documentModel({
  page: { margins: { top: 1.5, right: 1.27, bottom: 1.5, left: 2.54 }, binding: 0.5 },
  blocks: [
    letterhead({ gov: 'नेपाल सरकार', office: typed, addr: 'चौतारा' }, { emblemSrc: 'data:image/png;base64,AA', sideWidth: '15%' }),
    heading('टिप्पणी र आदेश'),
    numberLine(['मि.नं.: ', bold(typed)], ['मिति: ', bold('२०८१।०३।२०')], { size: '13pt' }),
    table([
      row(['सि.नं.', 'नाम', 'बाबु']),
      row([cell('१'), cell(typed, { colspan: 2 })]),
    ], { widths: [10, 50, 40], headerRows: 1 }),
    table([[cell([paragraph('भित्र')]), cell([table([['क', 'ख']], { widths: [50, 50] })])]], { widths: [65, 35], borders: false }),
    paragraph(['श्रीमान्, ', bold(typed), ' पेश ।'], { indent: '50px', align: 'justify' }),
    pageBreak(),
    signature([['अधिकृत'], [bold(typed)]]),
  ],
});

const tablesOf = (html) => html.match(/<table\b[^>]*>/g) ?? [];

describe('the Word file', () => {
  const word = renderWordHtml(sample(), { title: TYPED });

  it('is an Office-namespace HTML file with a BOM and a page section with its margins', () => {
    assert.equal(word.charCodeAt(0), 0xfeff);
    assert.match(word, /xmlns:w='urn:schemas-microsoft-com:office:word'/);
    assert.match(word, /@page Section1 \{ size: 21cm 29\.7cm; margin: 1\.5cm 1\.27cm 1\.5cm 3\.04cm;/, 'binding added to the left margin');
    assert.match(word, /<div class="Section1">/);
  });

  it('gives every table width="100%", border, spacing and padding attributes and the document font', () => {
    const tables = tablesOf(word);
    assert.equal(tables.length, 5, 'letterhead, number line, parties, layout, nested');
    for (const tag of tables) {
      assert.match(tag, /\swidth="100%"/, tag);
      assert.match(tag, /\sborder="[01]"/, tag);
      assert.match(tag, /\scellspacing="0"/, tag);
      assert.match(tag, /\scellpadding="\d+"/, tag);
      assert.match(tag, /font-family:Mukta, Kalimati, (&#39;|')Nirmala UI(&#39;|'), Mangal, sans-serif/, tag);
    }
    assert.match(word, /body \{ font-family: Mukta, Kalimati, 'Nirmala UI', Mangal, sans-serif;/);
  });

  it('gives cells their widths as attributes, spans summed', () => {
    assert.match(word, /<th width="10%"[^>]*>सि\.नं\.<\/th>/);
    assert.match(word, /<td colspan="2" width="90%"/);
    assert.match(word, /<td width="65%"/);
  });

  it('uses no flex or grid layout', () => {
    assert.doesNotMatch(word, /display\s*:\s*(inline-)?(flex|grid)/);
  });

  it('writes the number line as one two-cell table, the date kept whole at the right', () => {
    const line = word.match(/<table class="doc-number-line".*?<\/table>/)[0];
    assert.equal((line.match(/<td\b/g) ?? []).length, 2);
    assert.match(line, /<td width="50%" align="right" nowrap[^>]*>मिति: <b>२०८१।०३।२०<\/b><\/td>/);
  });

  it('prints typed markup as text everywhere', () => {
    assert.doesNotMatch(word, /<b>x<\/b>|<img src=x/);
    assert.ok(word.includes('&lt;b&gt;x&lt;/b&gt; &amp; &lt;img src=x onerror=alert(1)&gt;'));
    assert.ok(word.includes(`<title>&lt;b&gt;x`));
  });

  it('repeats the head rows: they are the thead', () => {
    assert.match(word, /<thead><tr><th[^>]*>सि\.नं\.<\/th>/);
  });

  it('breaks the page the way Word does', () => {
    assert.match(word, /mso-special-character:line-break; page-break-before:always/);
  });
});

describe('the sheet', () => {
  it('draws one block per model block, the letterhead as today and the number line as a table', () => {
    const blocks = renderSheetBlocks(sample());
    assert.equal(blocks.length, 8);
    assert.match(blocks[0], /^<table class="doc-letterhead" style="width:100%;/);
    assert.match(blocks[2], /^<table class="doc-number-line"/);
    assert.doesNotMatch(blocks.join(''), /display\s*:\s*(flex|grid)|<b>x<\/b>|<img src=x/);
  });

  it('keeps "।" on the line of the word before it', () => {
    const [html] = renderSheetBlocks(documentModel({ blocks: [paragraph(['पेश   ।', bold(' ।'), 'मिति २०८१।०३।२०'])] }));
    assert.ok(html.includes('पेश\u00A0।<b>\u00A0।</b>मिति २०८१।०३।२०'), html);
  });

  it('prints on the page paper with its margins on every page and table heads repeated', () => {
    const doc = documentModel({ page: { paper: { width: 21.59, height: 27.94 }, margins: { top: 1, right: 1, bottom: 1, left: 2 }, firstTop: 0 } });
    const print = renderPrintCss(doc, { sheet: '#preview' });
    assert.match(print, /@page \{ size: 21\.59cm 27\.94cm; margin: 1cm 1cm 1cm 2cm; \}/);
    assert.match(print, /@page :first \{ margin-top: 0cm; \}/);
    assert.match(print, /#preview thead \{ display: table-header-group; \}/);
    assert.match(print, /#preview \{ padding: 0 !important;/);
    assert.ok(renderSheetHtml(doc).startsWith('<style>@media print'));
  });

  it('a keystroke in typed text changes one text run of the sheet', () => {
    const memo = (name) => documentModel({
      blocks: [heading('टिप्पणी'), numberLine(['मि.नं.: ', bold('१२')], 'मिति: '), paragraph(['निवेदक ', bold(name), 'ले पेश ।'])],
    });
    const change = changedTextRun(renderSheetBlocks(memo('राम')).join(''), renderSheetBlocks(memo('रामे')).join(''));
    assert.deepEqual(change, { index: 5, before: 'राम', after: 'रामे' });
  });

  it('writes the same markup however the wording split its text', () => {
    const split = renderSheetBlocks(documentModel({ blocks: [paragraph(['क', 'ख', bold('ग'), bold('घ')])] }));
    const whole = renderSheetBlocks(documentModel({ blocks: [paragraph(['कख', bold('गघ')])] }));
    assert.deepEqual(split, whole);
  });
});

describe('the model', () => {
  it('keeps text as text and drops empty runs', () => {
    assert.deepEqual(runsOf(['a', '', null, [run('b', { bold: true, colour: '' })], 5]), [{ text: 'a' }, { text: 'b', bold: true }, { text: '5' }]);
  });

  it('joins items in the Nepali way, each keeping its style', () => {
    const cases = [
      [[], ''],
      [['क'], 'क'],
      [['क', bold('ख')], 'क र <b>ख</b>'],
      [['क', '', 'ख', 'ग'], 'क, ख र ग'],
    ];
    for (const [items, expected] of cases) {
      const [html] = renderSheetBlocks(documentModel({ blocks: [paragraph(joinNepali(items))] }));
      assert.equal(html.replace(/^<p[^>]*>|<\/p>$/g, ''), expected, JSON.stringify(items));
    }
  });
});
