// The tabbed pages' three documents (order, public notice, covering letter)
// as blocks of the document model, so that a word processor lays them out
// as the sheet does: tables carry their widths, the letter's date keeps to
// the right margin on one line, and every document opens with the
// letterhead (a word processor's header division is not read by Writer, and
// the notice and the letter came out without one).
//
//   orderBlocks(options), noticeBlocks(options), letterBlocks(options)
//       the same options as notice.js orderDocumentHtml, noticeDocumentHtml
//       and letterDocumentHtml (texts, sizes, widths), as model blocks
//   tabbedWordModel(documents, { letterhead, page })
//       each document's blocks after the letterhead, a page break between
//   tabbedDocuments(buildDocument) → { documentHtml, documentBlocks }
//       a page's one document builder drawn as the sheet's markup or as blocks

import { BLANK_MARK, toNepali } from '../core/nepali.js';
import { NOTICE_HEADING, letterDocumentHtml, noticeDocumentHtml, orderDocumentHtml } from './notice.js';
import { bold, cell, documentModel, heading, pageBreak, paragraph, run, table } from './model.js';

const size = (value) => value || undefined;
const share = (width, fallback) => {
  const number = Number.parseFloat(width);
  return Number.isFinite(number) ? number : fallback;
};

// The order: a bordered table, the applicants, date and file number on the
// left, the statement and the order text on the right.
export function orderBlocks({
  title, label = 'निवेदक', names, date, misil, body,
  headingSize = '16pt', fontSize = '14pt', gapAfterNames = true, bodyLineHeight = '',
} = {}) {
  const left = [
    paragraph(bold(`${label}:`)),
    paragraph(names),
    ...(gapAfterNames ? [paragraph('\u00A0')] : []),
    paragraph([bold('मिति:'), ` ${date}`]),
    paragraph([bold('मि.नं.:'), ` ${misil}`]),
  ];
  return [
    heading(title, { size: headingSize, after: '15px' }),
    table([[
      cell(left, { align: 'left' }),
      cell([paragraph(body, { align: 'justify', lineHeight: size(bodyLineHeight) })], { align: 'justify' }),
    ]], { widths: [25, 75], size: fontSize, padding: '10px' }),
  ];
}

// The public notice: heading, the date line, one indented paragraph.
export function noticeBlocks({
  title = NOTICE_HEADING, dateLine, body, headingSize = '16pt', dateSize = '14pt', fontSize = '14pt', indent = '50px', lineHeight = '',
} = {}) {
  return [
    heading(title, { size: headingSize }),
    paragraph(dateLine, { align: 'center', bold: true, size: dateSize, before: '8px', after: '12px' }),
    paragraph(body, { align: 'justify', indent, size: fontSize, lineHeight: size(lineHeight) }),
  ];
}

// The covering letter: number and date, subject, addressee, the paragraph,
// then the copy-to list beside the signature.
export function letterBlocks({
  ps, cn, date, subject, addressee, addressEnd = '', paragraph: body, copies = [], post = '',
  fontSize = '', subjectSize = '16pt', subjectMargin = '15px', indent = '50px', lineHeight = '', copyTo = {},
} = {}) {
  const { leftWidth = '65%', rightWidth = '35%', dots = 34, signaturePadding = '1.5em' } = copyTo;
  const to = addressee ?? { name: BLANK_MARK, addr: BLANK_MARK };
  const lines = (Array.isArray(copies) ? copies : []).map((line, i) => `${toNepali(i + 1)}. ${line}`);
  const textSize = size(fontSize);
  const rule = typeof dots === 'number' ? '.'.repeat(dots) : String(dots);
  return [
    table([[
      cell([paragraph(`पत्र सङ्ख्या: ${ps}`), paragraph(`चलानी नं: ${cn}`)], { align: 'left' }),
      cell(`मिति: ${date}`, { align: 'right', nowrap: true }),
    ]], { borders: false, widths: [60, 40], size: textSize }),
    paragraph(subject, { align: 'center', bold: true, size: subjectSize, before: subjectMargin, after: subjectMargin }),
    paragraph(bold(to.name), { size: textSize }),
    paragraph(bold(`${to.addr}${addressEnd}`), { size: textSize }),
    paragraph(body, { align: 'justify', indent, size: textSize, lineHeight: size(lineHeight) }),
    table([[
      cell([paragraph(run('बोधार्थ:', { bold: true, underline: true })), ...(lines.length ? [paragraph(lines[0])] : [])], { align: 'left' }),
      cell([paragraph(rule, { align: 'center', before: signaturePadding }), paragraph(bold(post), { align: 'center' })], { align: 'center' }),
    ]], { borders: false, widths: [share(leftWidth, 65), share(rightWidth, 35)], size: textSize }),
    ...lines.slice(1).map((line) => paragraph(line, { size: textSize })),
  ];
}

// US Letter with the margins of the tabbed pages' Word file (1 in top and
// left, 0.5 in right and bottom).
const LETTER_PAGE = Object.freeze({
  paper: { width: 21.59, height: 27.94 }, margins: { top: 2.54, right: 1.27, bottom: 1.27, left: 2.54 },
});

export function tabbedWordModel(documents, { letterhead = null, page = LETTER_PAGE } = {}) {
  const blocks = [];
  (documents ?? []).forEach((docBlocks, i) => {
    if (i) blocks.push(pageBreak());
    if (letterhead) blocks.push(letterhead);
    blocks.push(...docBlocks);
  });
  return documentModel({ page, blocks });
}

const AS_HTML = { order: orderDocumentHtml, notice: noticeDocumentHtml, letter: letterDocumentHtml };
const AS_BLOCKS = { order: orderBlocks, notice: noticeBlocks, letter: letterBlocks };

// A tabbed page words its three documents once, in
// buildDocument(view, record, offices, settings, { build, ... }), calling
// build.order / build.notice / build.letter; this draws that one wording as
// the sheet's markup (documentHtml) or as model blocks (documentBlocks).
export function tabbedDocuments(buildDocument) {
  return {
    documentHtml: (view, record, offices, settings, options = {}) =>
      buildDocument(view, record, offices, settings, { ...options, build: AS_HTML }),
    documentBlocks: (view, record, offices, settings, options = {}) =>
      buildDocument(view, record, offices, settings, { ...options, build: AS_BLOCKS }),
  };
}
