// A drafting page whose document is built as a model (lib/document/model.js)
// draws its sheet, its print and its Word file from that one model:
//
//   document: modelDocument(build)         build(doc) → the model; the sheet gets
//                                          its blocks, the page its print rules
//   modelWordExport(fileName, build, { title, button, failureMessage })
//                                          the Word file drawn from the same model

import { renderPrintCss, renderSheetBlocks, renderWordHtml } from '../../lib/document/render.js';
import { wordExport } from './buttons.js';

const PRINT_STYLE_ID = 'document-print';

// The print rules follow the model's page settings; they are written again
// only when those change, so typing does not restyle the page.
function setPrintStyle(cssText) {
  let style = document.getElementById(PRINT_STYLE_ID);
  if (style?.textContent === cssText) return;
  if (!style) {
    style = document.createElement('style');
    style.id = PRINT_STYLE_ID;
    document.head.append(style);
  }
  style.textContent = cssText;
}

export const modelDocument = (build) => (doc) => {
  const model = build(doc);
  setPrintStyle(renderPrintCss(model, { sheet: doc.page.sheetSelector ?? '#preview' }));
  return renderSheetBlocks(model);
};

export const modelWordExport = (fileName, build, { title = '', ...options } = {}) => wordExport({
  fileName,
  build: (doc) => renderWordHtml(build(doc), { title: typeof title === 'function' ? title(doc) : title }),
}, options);
