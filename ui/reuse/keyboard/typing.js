// Typing through a Nepali layout: Latin key presses in text fields turned
// into the Devanagari the layout types. keyboard.js loads this module (with
// the layouts) once the page has loaded or a field wants it, and hands it
// each key press while a Nepali layout is on.
//
// Only Latin keys are mapped, so a Nepali layout of the operating system
// keeps typing its own letters. Text goes in through the browser's own
// editing (insertText), so the page sees ordinary input events and Ctrl+Z
// undoes it. Digits are left to the field: the pages turn them Devanagari
// where they should and keep them Latin where numbers are read.
import { compileLayout, keyToken, pressKey } from '../../lib/keyboard/engine.js';
import { isFormField, typeText, typingField } from './fields.js';

// Browsers keep the caret out of the middle of a Devanagari cluster: after
// "श्" typed before "राम" the caret is drawn after "श्रा", and the next key
// would land there. So where a key's text ends inside a cluster, the caret
// the typist means is remembered, and the next key retypes the cluster from
// its start with the new text in its place; the browser only ever sees
// selections on cluster edges, and undo still steps back key by key.
const segmenter = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;

function clusterEdges(text) {
  const edges = new Set([text.length]);
  if (!segmenter) for (let i = 0; i <= text.length; i += 1) edges.add(i);
  else for (const { index } of segmenter.segment(text)) edges.add(index);
  return edges;
}

const edgeAtOrBefore = (edges, at) => { while (at > 0 && !edges.has(at)) at -= 1; return at; };
const edgeAtOrAfter = (edges, at, length) => { while (at < length && !edges.has(at)) at += 1; return at; };

// The text just before the caret of a contenteditable element, or null.
function editableTextBefore(field, length) {
  const selection = field.ownerDocument.getSelection();
  if (!selection?.isCollapsed || selection.anchorNode?.nodeType !== 3) return null;
  return selection.anchorNode.data.slice(Math.max(0, selection.anchorOffset - length), selection.anchorOffset);
}

// The layouts as the build writes them ([{ id, rules }]), ready to type.
export const compileLayouts = (list) => new Map(list.map((l) => [l.id, compileLayout(l.rules)]));

export function createTypist(layouts) {
  let sequence = null; // { field, caret, state } of a prefix still open
  let caret = null; // { field, at, drawn, value } a caret inside a cluster

  // Where the typist's caret is in a text box: the browser's, or the one
  // remembered inside a cluster while the box is as it was left.
  function caretIn(field) {
    const { selectionStart: start, selectionEnd: end, value } = field;
    if (caret && caret.field === field && caret.value === value && start === caret.drawn && end === caret.drawn) {
      return { at: caret.at, drawn: caret.drawn, end: caret.drawn };
    }
    return { at: start, drawn: start, end };
  }

  // Types `text` at the typist's caret in a text box, over the `remove`
  // characters before it, and places the caret after it.
  function typeIntoBox(field, text, remove = 0) {
    const { at, drawn, end } = caretIn(field);
    const value = field.value;
    const from = at - remove;
    const edges = clusterEdges(value);
    const collapsed = drawn === end;
    const start = collapsed ? edgeAtOrBefore(edges, from) : from;
    const stop = collapsed ? drawn : end;
    field.setSelectionRange(start, stop);
    // over a selection the text replaces it; at a caret the cluster around it is retyped
    typeText(field, collapsed ? value.slice(start, from) + text + value.slice(at, stop) : text);
    const after = field.value;
    const mine = from + text.length;
    const newEdges = clusterEdges(after);
    if (newEdges.has(mine)) {
      field.setSelectionRange(mine, mine);
      caret = null;
    } else {
      const edge = edgeAtOrAfter(newEdges, mine, after.length);
      field.setSelectionRange(edge, edge);
      caret = { field, at: mine, drawn: edge, value: after };
    }
  }

  function typeIntoEditable(field, text, remove, expected) {
    if (remove > 0 && editableTextBefore(field, remove) === expected) {
      const selection = field.ownerDocument.getSelection();
      const { anchorNode: node, anchorOffset: offset } = selection;
      selection.setBaseAndExtent(node, offset - remove, node, offset);
    }
    typeText(field, text);
  }

  const caretKey = (field) => (isFormField(field) ? caretIn(field).at : field.ownerDocument.getSelection()?.anchorOffset);

  const forget = () => {
    sequence = null;
    caret = null;
  };

  // One key of `layout` in `field`. A key the browser will type itself
  // (`native`) is typed here only where the layout or the remembered caret
  // needs it; a key held back while the layouts loaded always is. True when
  // the key was typed here, so the browser must not type it again.
  function press(layout, field, key, token, native) {
    const inBox = isFormField(field);
    const before = inBox ? field.value.slice(0, caretIn(field).at) : editableTextBefore(field, 1) ?? '';
    // Digits, and a full stop after a digit (a decimal point or a date's
    // separator), are the field's own to convert.
    const own = /^[0-9]$/.test(token) || (token === '.' && /[0-9०-९]$/.test(before));
    const open = !own && sequence && sequence.field === field && sequence.caret === caretKey(field) ? sequence.state : null;
    const out = own ? { handled: false } : pressKey(layout, open, token);
    if (!out.handled) {
      sequence = null;
      // a key the layout leaves alone still goes where the typist's caret is
      if (inBox && (!native || (caret?.field === field && caretIn(field).at !== field.selectionStart))) {
        typeIntoBox(field, key);
        return true;
      }
      if (!native) typeIntoEditable(field, key, 0);
      return !native;
    }
    const remove = out.remove > 0 && before.endsWith(open.emitted) ? out.remove : 0;
    if (inBox) typeIntoBox(field, out.insert, remove);
    else typeIntoEditable(field, out.insert, remove, open?.emitted);
    sequence = out.state ? { field, caret: caretKey(field), state: out.state } : null;
    return true;
  }

  return {
    forget,
    // A key press as it happens, while the layout `id` is on.
    keyDown(event, id) {
      const layout = layouts.get(id);
      if (!layout || event.defaultPrevented || event.isComposing || event.keyCode === 229) return;
      const altGraph = event.getModifierState?.('AltGraph') ?? false;
      const field = typingField(event.target);
      const token = field && (altGraph || !(event.ctrlKey || event.altKey || event.metaKey)) ? keyToken(event.key, { altGraph }) : null;
      if (!field || token === null) {
        forget();
        return;
      }
      if (press(layout, field, event.key, token, true)) event.preventDefault();
    },
    // A key held back before the layouts arrived: the browser did not type it.
    typeHeld({ field, key, altGraph }, id) {
      const layout = layouts.get(id);
      const token = keyToken(key, { altGraph });
      if (layout && token !== null) press(layout, field, key, token, false);
      else typeText(field, key);
    },
  };
}
