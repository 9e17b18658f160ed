// Text pasted from an old Preeti document arrives as Latin letters ("/fd"
// for "राम"). When a paste into a text field looks like that, a small offer
// beside the field converts exactly the pasted text in one click; ignored,
// it changes nothing. The conversion goes in through the browser's own
// editing, so Ctrl+Z brings the pasted Preeti back.
import { looksLikePreeti, preetiToUnicode } from '../../lib/keyboard/preeti.js';
import { typeText, typingField } from './fields.js';

export const OFFER_TEXT = 'Preeti बाट युनिकोडमा बदल्ने?';
const CONVERT_TEXT = 'बदल्नुहोस्';

export function installPreetiPaste({ document: doc = document } = {}) {
  let offer = null; // { field, start, pasted, box }
  let pending = null; // a paste whose text has not yet reached the field

  function close() {
    offer?.box.remove();
    offer = null;
  }

  function convert() {
    if (!offer) return;
    const { field, start, pasted } = offer;
    close();
    // Only the pasted text, and only while it is still where it landed.
    if (field.value.slice(start, start + pasted.length) !== pasted) return;
    field.focus();
    field.setSelectionRange(start, start + pasted.length);
    typeText(field, preetiToUnicode(pasted));
  }

  function show(field, start, pasted) {
    close();
    const box = doc.createElement('div');
    box.className = 'zelvor-preeti-offer no-print';
    box.setAttribute('role', 'alert');
    box.dataset.keyboard = 'latin';
    const question = doc.createElement('span');
    question.textContent = OFFER_TEXT;
    const yes = doc.createElement('button');
    yes.type = 'button';
    yes.textContent = CONVERT_TEXT;
    yes.addEventListener('click', convert);
    const no = doc.createElement('button');
    no.type = 'button';
    no.className = 'zelvor-preeti-close';
    no.textContent = '×';
    no.setAttribute('aria-label', 'बन्द गर्नुहोस्');
    no.addEventListener('click', close);
    box.append(question, yes, no);
    // The field keeps the caret while the offer is clicked.
    box.addEventListener('mousedown', (event) => event.preventDefault());
    const rect = field.getBoundingClientRect();
    const view = doc.defaultView;
    box.style.left = `${Math.max(4, Math.min(rect.left, view.innerWidth - 320))}px`;
    box.style.top = `${rect.bottom + 4 + 40 > view.innerHeight ? Math.max(4, rect.top - 44) : rect.bottom + 4}px`;
    // Inside an open modal dialog only the dialog's own content can be clicked.
    (field.closest('dialog[open]') ?? doc.body).append(box);
    offer = { field, start, pasted, box };
  }

  doc.addEventListener('paste', (event) => {
    const field = typingField(event.target);
    pending = null;
    if (!field || field.isContentEditable) return;
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!looksLikePreeti(text)) return;
    pending = { field, before: field.value, start: field.selectionStart, end: field.selectionEnd };
  }, true);

  doc.addEventListener('input', (event) => {
    if (pending && event.target === pending.field) {
      const { field, before, start, end } = pending;
      pending = null;
      // What the field kept of the paste (a one-line box drops line breaks).
      const tail = before.length - end;
      const value = field.value;
      if (value.startsWith(before.slice(0, start)) && value.endsWith(before.slice(end)) && value.length - tail >= start) {
        const pasted = value.slice(start, value.length - tail);
        if (pasted) show(field, start, pasted);
      }
      return;
    }
    // Typing on in the field, or the conversion itself, ends the offer.
    if (offer && event.target === offer.field) close();
  }, true);

  doc.addEventListener('keydown', (event) => {
    if (offer && event.key === 'Escape') close();
  }, true);
  doc.addEventListener('focusin', (event) => {
    if (offer && event.target !== offer.field && !offer.box.contains(event.target)) close();
  });
}
