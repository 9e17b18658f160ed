// A drafting page whose document is built as a model (lib/document/model.js)
// draws its sheet, its print and its Word file from that one model:
//
//   document: modelDocument(build)         build(doc) → the model; the sheet gets
//                                          its blocks, the page its print rules
//   modelWordExport(fileName, build, { title, button, failureMessage })
//                                          the Word file drawn from the same model

import { renderPrintCss, renderSheetBlock, renderWordHtml } from '../../lib/document/render.js';
import { wordExport } from './buttons.js';

const PRINT_STYLE_ID = 'document-print';

// The print rules follow the model's page settings; they are written again
// only when those change, so typing does not restyle the page (nor read the
// style element back).
let printStyleText = null;
function setPrintStyle(cssText) {
  if (cssText === printStyleText) return;
  let style = document.getElementById(PRINT_STYLE_ID);
  if (!style) {
    style = document.createElement('style');
    style.id = PRINT_STYLE_ID;
    document.head.append(style);
  }
  style.textContent = cssText;
  printStyleText = cssText;
}

// A block the model kept from the last document (the same object) is not
// drawn again: a keystroke in one field then writes out one block.
export const modelDocument = (build) => {
  const drawn = new WeakMap();
  const draw = (block) => {
    let html = drawn.get(block);
    if (html === undefined) {
      html = renderSheetBlock(block);
      drawn.set(block, html);
    }
    return html;
  };
  return (doc) => {
    const model = build(doc);
    setPrintStyle(renderPrintCss(model, { sheet: doc.page.sheetSelector ?? '#preview' }));
    return [...model.header, ...model.blocks].map(draw);
  };
};

export const modelWordExport = (fileName, build, { title = '', ...options } = {}) => wordExport({
  fileName,
  build: (doc) => renderWordHtml(build(doc), { title: typeof title === 'function' ? title(doc) : title }),
}, options);
