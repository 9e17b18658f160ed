// The document model: what a drafting page's document says, as plain data,
// drawn three ways by render.js (the sheet on screen, its print, the Word
// file). User text stays text here: the renderers escape it as they write.
//
//   documentModel({ page, header, blocks })  the document; header: blocks the Word
//                                            file repeats at the top of every page
//                                            (the sheet shows them once, first)
//     page: { paper: 'A4' | { width, height } (cm), margins: { top, right,
//             bottom, left } (cm), firstTop (cm, the first page's top margin
//             when it differs), binding (cm, added to the left margin) }
//   Blocks (each a plain object with `kind`):
//     paragraph(content, { align, indent, left, before, after, size, bold, lineHeight, colour })
//         align: 'left' | 'center' | 'right' | 'justify'; indent: first-line
//         indent, left: the whole paragraph's, any CSS length ('50px');
//         before/after: space (CSS lengths; neither: the sheet's usual)
//     heading(content, options)              a centred bold paragraph (size 16pt, underline)
//     numberLine(left, right, { size, bold }) मि.नं. on the left, the date on the right, one line
//     letterhead(lines, options)             lines: { gov, ministry, dept, office, addr }
//         (or settings.js letterheadLines()); options as letterheadTableHtml
//         (emblemSrc, sizes, bold, rule, rightLines, …)
//     table(rows, { widths, headerRows, borders, size, align, valign, padding, before, after, className })
//         widths: column widths in % (they should add up to 100); the first
//         headerRows rows repeat at the top of a new page; borders: false for
//         a layout table
//     row(cells, { bold, header })  cell(content, { colspan, rowspan, align, valign, bold, width, header, size, nowrap, background })
//         a cell's content is runs, or a list of blocks (paragraph, table)
//     sideBySide(blocks, { widths, gap })  blocks next to each other (widths in %)
//     pageBreak()
//     signature(lines, { align, before })   names and posts under a signature, one per line
//   Content (a paragraph's or a cell's) is runs (a line break in a run's text
//   stays one): a string, a run, or a list of these
//   (nested lists flatten; empty strings drop):
//     run(text, { bold, colour, underline, size, italic })   bold(text, style)
//     joinNepali(items)    "A, B र C" over items that are runs
//     runsOf(content)      the flat list of runs

const str = (value) => (value === null || value === undefined ? '' : String(value));

export function run(text, style = {}) {
  const out = { text: str(text) };
  for (const key of ['bold', 'colour', 'underline', 'size', 'italic']) {
    if (style[key] !== undefined && style[key] !== false && style[key] !== '') out[key] = style[key];
  }
  return out;
}

export const bold = (text, style = {}) => run(text, { ...style, bold: true });

const isRun = (value) => value !== null && typeof value === 'object' && !Array.isArray(value) && typeof value.text === 'string' && !value.kind;

export function runsOf(content) {
  const out = [];
  const add = (item) => {
    if (item === null || item === undefined || item === false) return;
    if (Array.isArray(item)) { item.forEach(add); return; }
    const r = isRun(item) ? item : run(item);
    if (r.text !== '') out.push(r);
  };
  add(content);
  return out;
}

// "A, B र C" with each item kept as its runs (one item: itself).
export function joinNepali(items) {
  const list = (items ?? []).map(runsOf).filter((item) => item.length);
  if (list.length <= 1) return list.flat();
  return list.flatMap((item, i) => (i === 0 ? item : [run(i === list.length - 1 ? ' र ' : ', '), ...item]));
}

// Runs joined by a separator (", ", " तथा ").
export function joinRuns(items, separator) {
  const list = (items ?? []).map(runsOf).filter((item) => item.length);
  const between = runsOf(separator);
  return list.flatMap((item, i) => (i ? [...between, ...item] : item));
}

const pick = (options, keys) => Object.fromEntries(keys.filter((k) => options[k] !== undefined).map((k) => [k, options[k]]));

const PARAGRAPH_KEYS = ['align', 'indent', 'left', 'before', 'after', 'size', 'bold', 'lineHeight', 'colour', 'underline'];

export const paragraph = (content, options = {}) => ({ kind: 'paragraph', runs: runsOf(content), ...pick(options, PARAGRAPH_KEYS) });

export const heading = (content, options = {}) =>
  paragraph(content, { align: 'center', bold: true, size: '16pt', underline: true, ...options });

export const numberLine = (left, right, options = {}) => ({
  kind: 'numberLine', left: runsOf(left), right: runsOf(right), ...pick(options, ['size', 'bold', 'before', 'after']),
});

export const letterhead = (lines, options = {}) => ({ kind: 'letterhead', lines: lines ?? {}, options: { ...options } });

const blocksOrRuns = (content) => {
  if (Array.isArray(content) && content.some((item) => item && typeof item === 'object' && item.kind)) {
    return { blocks: content.filter((item) => item && item.kind) };
  }
  return { runs: runsOf(content) };
};

export const cell = (content, options = {}) => ({
  kind: 'cell', ...blocksOrRuns(content),
  ...pick(options, ['colspan', 'rowspan', 'align', 'valign', 'bold', 'width', 'header', 'size', 'nowrap', 'background']),
});

const asCell = (value) => (value && value.kind === 'cell' ? value : cell(value));

export const row = (cells, options = {}) => ({ kind: 'row', cells: (cells ?? []).map(asCell), ...pick(options, ['bold', 'header']) });

const asRow = (value) => (value && value.kind === 'row' ? value : row(value));

export const table = (rows, options = {}) => ({
  kind: 'table',
  rows: (rows ?? []).map(asRow),
  widths: options.widths ?? [],
  headerRows: options.headerRows ?? 0,
  borders: options.borders !== false,
  ...pick(options, ['size', 'align', 'valign', 'padding', 'after', 'before', 'className']),
});

// Blocks side by side, each in its share of the width (%). Tables side by
// side are one table in the Word file: a word processor stacks tables
// nested in a layout table one under the other.
export const sideBySide = (blocks, { widths = [], gap = '6px', after } = {}) => ({
  kind: 'columns', blocks: (blocks ?? []).filter((block) => block && block.kind), widths, gap, ...(after !== undefined ? { after } : {}),
});

export const pageBreak = () => ({ kind: 'pageBreak' });

export const signature = (lines, options = {}) => ({
  kind: 'signature', lines: (lines ?? []).map(runsOf), ...pick(options, ['align', 'before', 'size']),
});

export const A4 = Object.freeze({ width: 21, height: 29.7 });

export function documentModel({ page = {}, header = [], blocks = [] } = {}) {
  const margins = { top: 2.54, right: 2.54, bottom: 2.54, left: 2.54, ...(page.margins ?? {}) };
  return {
    kind: 'document',
    page: {
      paper: page.paper ?? 'A4', margins, firstTop: page.firstTop, binding: page.binding ?? 0,
      fontSize: page.fontSize ?? '12pt', paragraphAfter: page.paragraphAfter ?? '0',
    },
    header: (header ?? []).filter((block) => block && block.kind),
    blocks: (blocks ?? []).filter((block) => block && block.kind),
  };
}
