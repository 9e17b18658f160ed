// The office letterhead as a borderless three-cell table.

import { escapeHtml } from '../core/html.js';
import { isRecord, textOf as text } from '../records/records.js';

// The Word file's font list (render.js DOCUMENT_FONT), written for a style attribute.
const DOCUMENT_FONT_CSS = "Mukta, Kalimati, 'Nirmala UI', Mangal, sans-serif";

const LETTERHEAD_FIELDS = ['gov', 'ministry', 'dept', 'office', 'addr'];
const LETTERHEAD_SIZES = { gov: '10pt', ministry: '11pt', dept: '12pt', office: '16pt', addr: '11pt' };

// `lines`: { gov, ministry, dept, office, addr } or the list of
// { field, text } that settings.js letterheadLines() gives. rightCell: false
// leaves out the empty balancing cell (a Word header of two cells).
// rightLines: texts printed small at the bottom of the right cell, or a
// function of the letterhead's values giving them (the correction page's
// telephone and e-mail, read from the same settings as the other lines).
// attributes: the widths, border and spacing also as attributes and the
// document font named, for a Word file (Writer ignores a width given only
// in a style and would draw the letterhead narrow).
export function letterheadTableHtml(lines, {
  emblemSrc = '', emblemWidth = '90px', sideWidth = '15%', middleWidth = '',
  sizes = {}, bold = {}, lineHeight = '1.1', rule = '2px double black', gap = '15px',
  cellAlign = 'top', lineTag = 'div', rightLines = [], rightCell = true, attributes = false,
} = {}) {
  const values = Array.isArray(lines)
    ? Object.fromEntries(lines.map((line) => [line?.field, line?.text]))
    : isRecord(lines) ? lines : {};
  const size = { ...LETTERHEAD_SIZES, ...sizes };
  const tag = lineTag === 'p' ? 'p' : 'div';
  const middle = LETTERHEAD_FIELDS.map((field) => {
    const weight = bold[field] === false ? 'normal' : 'bold';
    return `<${tag} style="margin:0; font-size:${size[field]}; font-weight:${weight};">${escapeHtml(text(values[field]))}</${tag}>`;
  }).join('');
  const emblem = emblemSrc
    ? `<img src="${escapeHtml(emblemSrc)}" alt=""${emblemWidth ? ` style="width:${emblemWidth}; height:auto;"` : ''}>`
    : '';
  const rightList = typeof rightLines === 'function' ? rightLines(values) : rightLines;
  const right = (Array.isArray(rightList) ? rightList : []).map((line) => escapeHtml(text(line))).join('<br>');
  const cell = 'border:none; padding:0;';
  const middleShare = middleWidth || (/^\d+(\.\d+)?%$/.test(sideWidth) ? `${100 - parseFloat(sideWidth) * (rightCell ? 2 : 1)}%` : '');
  const width = (w) => (attributes && w ? ` width="${w}"` : '');
  const tableAttributes = attributes
    ? ` width="100%" border="0" cellspacing="0" cellpadding="0"`
    : '';
  const font = attributes ? ` font-family:${DOCUMENT_FONT_CSS};` : '';
  return `<table class="doc-letterhead"${tableAttributes} style="width:100%; border-collapse:collapse; border:none;`
    + `${rule ? ` border-bottom:${rule};` : ''} margin-bottom:${gap};${font}">`
    + `<tr><td${width(sideWidth)} style="${cell} width:${sideWidth}; vertical-align:${cellAlign}; text-align:left;">${emblem}</td>`
    + `<td${width(middleShare)}${attributes ? ' align="center"' : ''} style="${cell}${middleWidth ? ` width:${middleWidth};` : ''} vertical-align:${cellAlign}; text-align:center; color:#ff0000; line-height:${lineHeight};">${middle}</td>`
    + (rightCell
      ? `<td${width(sideWidth)}${attributes && right ? ' align="right"' : ''} style="${cell} width:${sideWidth}; ${right ? 'vertical-align:bottom; text-align:right; font-size:9pt; color:black;' : `vertical-align:${cellAlign};`}">${right}</td>`
      : '')
    + '</tr></table>';
}
