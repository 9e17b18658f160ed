// The text fields the keyboards and the Preeti paste offer serve, and typing
// into them as the browser types a key.
//
// A field opts out with data-keyboard="latin" (on it or an ancestor); e-mail,
// number, password and other non-text inputs, and inputs whose inputmode
// asks for digits, are never served.

const TEXT_TYPES = new Set(['', 'text', 'search']);
const DIGIT_MODES = new Set(['numeric', 'decimal', 'tel', 'email', 'url']);

// The field a key press types into, when it is one the keyboard serves.
export function typingField(target) {
  const el = target?.nodeType === 1 ? target : target?.parentElement;
  if (!el || el.closest('[data-keyboard="latin"]')) return null;
  if (DIGIT_MODES.has((el.getAttribute('inputmode') ?? '').toLowerCase())) return null;
  if (el.tagName === 'TEXTAREA') return el.readOnly || el.disabled ? null : el;
  if (el.tagName === 'INPUT') {
    if (!TEXT_TYPES.has((el.getAttribute('type') ?? '').toLowerCase())) return null;
    return el.readOnly || el.disabled ? null : el;
  }
  return el.isContentEditable ? el : null;
}

export const isFormField = (el) => el.tagName === 'INPUT' || el.tagName === 'TEXTAREA';

// The browser's editing types into the focused field only; a key held back
// while the layouts loaded may belong to a field the typist has since left.
function hasFocus(field) {
  const active = field.ownerDocument.activeElement;
  return active === field || (field.isContentEditable && active?.isContentEditable && active.contains(field));
}

// Types `text` over the selection as the browser types a key, so that undo
// and the page's input listeners see it; a browser without insertText, or a
// field without the focus, gets the same text and an input event.
export function typeText(field, text) {
  const doc = field.ownerDocument;
  if (hasFocus(field) && doc.execCommand('insertText', false, text)) return;
  if (!isFormField(field)) return;
  field.setRangeText(text, field.selectionStart, field.selectionEnd, 'end');
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: text }));
}
