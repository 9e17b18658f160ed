// The document model (model.js) drawn three ways, all pure:
//
//   renderSheetBlocks(doc)        the sheet's markup, one string per block (a
//                                 page's sheet patches block by block, and a
//                                 keystroke changes one text run of one block);
//                                 renderSheetBlock(block) one of them
//   renderPrintCss(doc, { sheet }) the print rules: the paper, its margins on
//                                 every page, table heads repeated, rows kept whole
//   renderSheetHtml(doc, { sheet }) both in one HTML (a <style> and the blocks)
//   renderWordHtml(doc, { title }) the Word file: Office-namespace HTML with a BOM
//
// The Word file is written with what both Word and LibreOffice Writer honour:
// Writer ignores a table width given only in a style, so every table carries
// width="100%" and its cells their width attributes; borders, spacing and
// padding are attributes too; nothing is laid out with flex or grid.

import { escapeHtml } from '../core/html.js';
import { letterheadTableHtml } from './letterhead.js';
import { A4 } from './model.js';

const BOM = '\uFEFF';
const OFFICE_NAMESPACES = "xmlns:o='urn:schemas-microsoft-com:office:office' "
  + "xmlns:w='urn:schemas-microsoft-com:office:word' xmlns='http://www.w3.org/TR/REC-html40'";
const WORD_PAGE_BREAK = "<br clear=all style='mso-special-character:line-break; page-break-before:always'>";

// Word on Windows has Kalimati, Nirmala UI or Mangal when Mukta is missing.
export const DOCUMENT_FONT = "Mukta, Kalimati, 'Nirmala UI', Mangal, sans-serif";

// A "।" never starts a line: the space before it does not break.
const glued = (text) => text.replace(/[ \t]+।/g, '\u00A0।');

// A line break typed in a box stays a line break.
const textHtml = (text) => escapeHtml(glued(text)).replace(/\r?\n/g, '<br>');

function runHtml(r) {
  let html = textHtml(r.text);
  const style = [r.colour ? `color:${r.colour};` : '', r.size ? `font-size:${r.size};` : ''].join('');
  if (style) html = `<span style="${escapeHtml(style)}">${html}</span>`;
  if (r.italic) html = `<i>${html}</i>`;
  if (r.underline) html = `<u>${html}</u>`;
  if (r.bold) html = `<b>${html}</b>`;
  return html;
}

// Neighbouring runs of the same style are written as one, so the markup
// does not depend on how the wording happened to split its text.
function runsHtml(runs) {
  let html = '';
  let last = null;
  let text = '';
  const sameStyle = (a, b) => a.bold === b.bold && a.colour === b.colour && a.underline === b.underline
    && a.size === b.size && a.italic === b.italic;
  for (const r of runs ?? []) {
    if (last && sameStyle(last, r)) {
      text += r.text;
    } else {
      if (last) html += runHtml({ ...last, text });
      last = r;
      text = r.text;
    }
  }
  return last ? html + runHtml({ ...last, text }) : html;
}

const css = (pairs) => pairs.filter(([, v]) => v !== undefined && v !== null && v !== '' && v !== false)
  .map(([k, v]) => `${k}:${v};`).join(' ');

function paragraphStyle(p) {
  return css([
    ['text-align', p.align],
    ['text-indent', p.indent],
    // Without spacing of its own a paragraph takes the sheet's (or the Word file's) usual.
    ['margin', p.before !== undefined || p.after !== undefined ? `${p.before ?? 0} 0 ${p.after ?? 0} 0` : undefined],
    ['margin-left', p.left],
    ['font-size', p.size],
    ['font-weight', p.bold ? 'bold' : undefined],
    ['text-decoration', p.underline ? 'underline' : undefined],
    ['line-height', p.lineHeight],
    ['color', p.colour],
  ]);
}

function paragraphHtml(p, mode) {
  const align = mode.word && p.align ? ` align="${p.align}"` : '';
  const style = paragraphStyle(p);
  return `<p${align}${style ? ` style="${escapeHtml(style)}"` : ''}>${runsHtml(p.runs)}</p>`;
}

// Which columns each cell covers, rows and column spans counted.
function cellColumns(rows) {
  const taken = [];
  return rows.map((r, ri) => {
    taken[ri] ??= [];
    let col = 0;
    return r.cells.map((c) => {
      while (taken[ri][col]) col += 1;
      const span = Math.max(1, Number(c.colspan) || 1);
      const down = Math.max(1, Number(c.rowspan) || 1);
      for (let dr = 0; dr < down; dr += 1) {
        taken[ri + dr] ??= [];
        for (let dc = 0; dc < span; dc += 1) taken[ri + dr][col + dc] = true;
      }
      const at = col;
      col += span;
      return { at, span };
    });
  });
}

function cellWidth(widths, { at, span }) {
  const parts = widths.slice(at, at + span);
  if (parts.length !== span || parts.some((w) => !Number.isFinite(Number(w)))) return '';
  return `${Math.round(parts.reduce((a, w) => a + Number(w), 0) * 100) / 100}%`;
}

function cellHtml(t, r, c, place, header, mode) {
  const tag = c.header || header ? 'th' : 'td';
  const width = c.width ?? cellWidth(t.widths, place);
  const align = c.align ?? t.align ?? (t.borders ? 'center' : 'left');
  const border = t.borders ? (mode.word ? '1pt solid windowtext' : '1px solid black') : 'none';
  const style = css([
    ['border', border],
    ['padding', t.padding ?? (t.borders ? '4px' : '0')],
    ['text-align', align],
    ['vertical-align', c.valign ?? t.valign ?? 'top'],
    ['font-size', c.size ?? t.size],
    ['font-weight', c.bold || r.bold || (tag === 'th') ? 'bold' : (t.borders ? undefined : 'normal')],
    ['white-space', c.nowrap ? 'nowrap' : undefined],
    ['overflow-wrap', mode.word ? undefined : 'break-word'],
    ['background', c.background],
    ['width', mode.word ? undefined : width],
    ['mso-border-alt', mode.word && t.borders ? 'solid windowtext .5pt' : undefined],
  ]);
  const attrs = [
    c.colspan > 1 ? ` colspan="${Number(c.colspan)}"` : '',
    c.rowspan > 1 ? ` rowspan="${Number(c.rowspan)}"` : '',
    mode.word && width ? ` width="${width}"` : '',
    mode.word ? ` align="${align}" valign="${c.valign ?? t.valign ?? 'top'}"` : '',
    mode.word && c.nowrap ? ' nowrap' : '',
  ].join('');
  const inner = c.blocks ? c.blocks.map((b) => blockHtml(b, mode)).join('') : runsHtml(c.runs);
  return `<${tag}${attrs} style="${escapeHtml(style)}">${inner}</${tag}>`;
}

function tableHtml(t, mode) {
  const places = cellColumns(t.rows);
  const rowHtml = (r, ri, header) => `<tr>${r.cells.map((c, ci) => cellHtml(t, r, c, places[ri][ci], header || r.header, mode)).join('')}</tr>`;
  const headCount = Math.min(t.headerRows, t.rows.length);
  const head = headCount
    ? `<thead>${t.rows.slice(0, headCount).map((r, ri) => rowHtml(r, ri, true)).join('')}</thead>`
    : '';
  const body = `<tbody>${t.rows.slice(headCount).map((r, i) => rowHtml(r, i + headCount, false)).join('')}</tbody>`;
  // With its column widths given, the table keeps them whatever its text, as
  // the word processor does: the sheet, the print and the file wrap alike.
  const columns = Math.max(0, ...places.map((cells) => cells.reduce((n, p) => Math.max(n, p.at + p.span), 0)));
  const fixed = t.widths.length > 0 && t.widths.length === columns;
  const style = css([
    ['width', '100%'],
    ['border-collapse', 'collapse'],
    ['table-layout', fixed ? 'fixed' : undefined],
    ['margin', `${t.before ?? 0} 0 ${t.after ?? (t.borders ? '10px' : 0)} 0`],
    ['font-size', t.size],
    ['font-family', mode.word ? DOCUMENT_FONT : undefined],
    ['mso-table-lspace', mode.word ? '0pt' : undefined],
    ['mso-table-rspace', mode.word ? '0pt' : undefined],
  ]);
  const className = t.className ?? (t.borders ? 'doc-table' : 'doc-layout');
  const attrs = mode.word
    ? ` width="100%" border="${t.borders ? 1 : 0}" cellspacing="0" cellpadding="${t.borders ? 4 : 0}"`
    : '';
  const cols = fixed
    ? `<colgroup>${t.widths.map((w) => (mode.word ? `<col width="${Number(w)}%">` : `<col style="width:${Number(w)}%;">`)).join('')}</colgroup>`
    : '';
  return `<table class="${escapeHtml(className)}"${attrs} style="${escapeHtml(style)}">${cols}${head}${body}</table>`;
}

// Tables side by side as one table: row i of each next to the others, the
// shorter ones ending in one blank cell over the rows they lack.
function mergedTable(tables, shares) {
  const count = Math.max(...tables.map((t) => t.rows.length));
  const columnsOf = (t) => Math.max(1, t.widths.length || Math.max(...t.rows.map((r) => r.cells.length)));
  const rows = Array.from({ length: count }, (_, i) => ({
    kind: 'row',
    cells: tables.flatMap((t) => {
      if (i < t.rows.length) return t.rows[i].cells.map((c) => (t.rows[i].header || i < t.headerRows ? { ...c, header: true } : c));
      return i === t.rows.length ? [{ kind: 'cell', runs: [], colspan: columnsOf(t), rowspan: count - t.rows.length }] : [];
    }),
  }));
  const widths = tables.flatMap((t, k) => {
    const own = t.widths.length ? t.widths : Array(columnsOf(t)).fill(100 / columnsOf(t));
    return own.map((w) => Math.round(Number(w) * Number(shares[k] ?? 100 / tables.length)) / 100);
  });
  return { ...tables[0], rows, widths, headerRows: Math.min(...tables.map((t) => t.headerRows)) };
}

function columnsHtml(block, mode) {
  const { blocks, widths } = block;
  if (mode.word && blocks.length > 1 && blocks.every((b) => b.kind === 'table')) {
    return tableHtml(mergedTable(blocks, widths), mode);
  }
  const cellStyle = (i) => css([
    ['width', widths[i] !== undefined ? `${widths[i]}%` : undefined], ['vertical-align', 'top'], ['border', 'none'], ['padding', '0'],
    ['padding-right', i < blocks.length - 1 ? block.gap : undefined],
  ]);
  const attrs = mode.word ? ' width="100%" border="0" cellspacing="0" cellpadding="0"' : '';
  const style = css([['width', '100%'], ['border', 'none'], ['border-collapse', 'collapse'], ['margin-bottom', block.after]]);
  return `<table class="doc-columns"${attrs} style="${escapeHtml(style)}"><tr>${blocks.map((b, i) =>
    `<td${mode.word && widths[i] !== undefined ? ` width="${widths[i]}%"` : ''} style="${escapeHtml(cellStyle(i))}">${blockHtml(b, mode)}</td>`).join('')}</tr></table>`;
}

function numberLineHtml(n, mode) {
  // The weight and size stand on the cells too: a word processor does not
  // hand a table's down to them.
  const weight = n.bold === false ? 'normal' : 'bold';
  const cellStyle = (align) => css([
    ['border', 'none'], ['padding', '0'], ['text-align', align], ['white-space', 'nowrap'], ['vertical-align', 'top'],
    ['width', mode.word ? undefined : '50%'], ['font-weight', weight], ['font-size', n.size],
  ]);
  const font = css([
    ['font-weight', weight], ['font-size', n.size],
    ['font-family', mode.word ? DOCUMENT_FONT : undefined],
  ]);
  const style = css([['width', '100%'], ['border-collapse', 'collapse'], ['margin', `${n.before ?? '10px'} 0 ${n.after ?? '10px'} 0`]]);
  const attrs = mode.word ? ' width="100%" border="0" cellspacing="0" cellpadding="0"' : '';
  const cellAttrs = (align) => (mode.word ? ` width="50%" align="${align}" nowrap` : '');
  return `<table class="doc-number-line"${attrs} style="${escapeHtml(`${style} ${font}`)}"><tr>`
    + `<td${cellAttrs('left')} style="${escapeHtml(cellStyle('left'))}">${runsHtml(n.left)}</td>`
    + `<td${cellAttrs('right')} style="${escapeHtml(cellStyle('right'))}">${runsHtml(n.right)}</td>`
    + '</tr></table>';
}

function signatureHtml(s, mode) {
  const align = s.align ?? 'right';
  const lines = s.lines.map(runsHtml).join('<br>');
  const style = css([['text-align', align], ['margin', `${s.before ?? '40px'} 0 0 0`], ['font-size', s.size]]);
  return `<p${mode.word ? ` align="${align}"` : ''} class="doc-signature" style="${escapeHtml(style)}">${lines}</p>`;
}

function blockHtml(block, mode) {
  switch (block.kind) {
    case 'paragraph': return paragraphHtml(block, mode);
    case 'table': return tableHtml(block, mode);
    case 'numberLine': return numberLineHtml(block, mode);
    case 'letterhead': return letterheadTableHtml(block.lines, { ...block.options, attributes: mode.word });
    case 'columns': return columnsHtml(block, mode);
    case 'pageBreak': return mode.word ? WORD_PAGE_BREAK : '<div class="doc-page-break" style="break-after:page; page-break-after:always;"></div>';
    case 'signature': return signatureHtml(block, mode);
    default: return '';
  }
}

// Runs as the sheet writes them inside a paragraph or a cell.
export const renderRunsHtml = (runs) => runsHtml(runs);

export const renderSheetBlock = (block) => blockHtml(block, { word: false });

export const renderSheetBlocks = (doc) => [...(doc.header ?? []), ...(doc.blocks ?? [])].map(renderSheetBlock);

const cm = (value) => `${Math.round(Number(value || 0) * 1000) / 1000}cm`;

function paperSize(paper) {
  if (paper === 'A4' || !paper) return A4;
  return { width: Number(paper.width) || A4.width, height: Number(paper.height) || A4.height };
}

function margins(page) {
  const m = page.margins;
  return { top: m.top, right: m.right, bottom: m.bottom, left: Number(m.left) + Number(page.binding || 0) };
}

export function renderPrintCss(doc, { sheet = '#preview' } = {}) {
  const page = doc.page;
  const m = margins(page);
  const size = paperSize(page.paper);
  const first = page.firstTop !== undefined ? `\n  @page :first { margin-top: ${cm(page.firstTop)}; }` : '';
  return '@media print {\n'
    + `  @page { size: ${cm(size.width)} ${cm(size.height)}; margin: ${cm(m.top)} ${cm(m.right)} ${cm(m.bottom)} ${cm(m.left)}; }${first}\n`
    + `  ${sheet} { padding: 0 !important; margin: 0 !important; width: auto !important; min-height: 0 !important; box-shadow: none !important; }\n`
    + `  ${sheet} thead { display: table-header-group; }\n`
    + `  ${sheet} tr { break-inside: avoid; page-break-inside: avoid; }\n`
    + `  ${sheet} p { orphans: 3; widows: 3; }\n`
    + '}';
}

export const renderSheetHtml = (doc, options = {}) =>
  `<style>${renderPrintCss(doc, options)}</style>${renderSheetBlocks(doc).join('')}`;

export function renderWordHtml(doc, { title = '' } = {}) {
  const page = doc.page;
  const m = margins(page);
  const paper = paperSize(page.paper);
  const mode = { word: true };
  const header = (doc.header ?? []).map((b) => blockHtml(b, mode)).join('');
  const style = `@page Section1 { size: ${cm(paper.width)} ${cm(paper.height)}; `
    + `margin: ${cm(m.top)} ${cm(m.right)} ${cm(m.bottom)} ${cm(m.left)}; mso-header-margin: 0.5in; mso-footer-margin: 0.5in;`
    + `${header ? ' mso-header: h1;' : ''} mso-paper-source: 0; }\n`
    + 'div.Section1 { page: Section1; }\n'
    + `body { font-family: ${DOCUMENT_FONT}; font-size: ${page.fontSize}; }\n`
    // Tables do not take the body's text size in a word processor.
    + `table { font-family: ${DOCUMENT_FONT}; font-size: ${page.fontSize}; border-collapse: collapse; mso-table-lspace: 0pt; mso-table-rspace: 0pt; }\n`
    + `p { margin: 0 0 ${page.paragraphAfter}; }\n`
    + 'thead { display: table-header-group; }\n'
    + 'tr { page-break-inside: avoid; }';
  const body = (doc.blocks ?? []).map((b) => blockHtml(b, mode)).join('\n');
  return `${BOM}<html ${OFFICE_NAMESPACES}><head><meta charset="utf-8">`
    + `${title ? `<title>${escapeHtml(title)}</title>` : ''}<style>${style}</style></head>`
    + `<body><div class="Section1">${header ? `<div style="mso-element:header" id="h1">${header}</div>` : ''}`
    + `${body}</div></body></html>`;
}
