// The built-in Nepali keyboards: a switch in the page's corner (English,
// Nepali Romanized, Nepali Traditional, and Ctrl+Space between English and
// the last Nepali one), and, while a Nepali layout is on, Latin key presses in
// text fields typed as the layout types them (typing.js), and the offer to
// convert text pasted from a Preeti document (preeti-paste.js).
//
// Only the switch and the choice are needed to show a page. The typing, the
// layouts and the Preeti converter are loaded once the page has loaded, or
// sooner at the first sign they are wanted (a text field focused, the switch
// touched, a key pressed), so that they hold back neither the page's first
// paint nor its load. While a Nepali layout is on, a character key pressed in
// a text field before they have arrived is held back and typed, in order, as
// soon as they have (as pressed, if they cannot be loaded); other keys
// (Backspace, arrows) are left to the browser meanwhile. The switch's Nepali
// buttons come on when they have arrived.
import { readStored, writeStored } from '../storage.js';
import { typeText, typingField } from './fields.js';

export const KEYBOARD_KEY = 'zelvor_keyboard';
const NEPALI = ['romanized', 'traditional'];
const LABELS = { english: 'English', romanized: 'रोमनाइज्ड', traditional: 'ट्रेडिसनल' };
const TITLES = { english: 'English', romanized: 'Nepali Romanized', traditional: 'Nepali Traditional' };
export const SHORTCUT = 'Ctrl+Space';
const STYLESHEET = new URL('./keyboard.css', import.meta.url);

const isChoice = (value) => value !== null && typeof value === 'object'
  && (value.layout === 'english' || NEPALI.includes(value.layout)) && NEPALI.includes(value.nepali);
const DEFAULT_CHOICE = { layout: 'english', nepali: 'romanized' };

export const readChoice = (storage) => readStored(KEYBOARD_KEY, DEFAULT_CHOICE, { isValid: isChoice, ...(storage ? { storage } : {}) });

const isShortcut = (event) => event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey
  && (event.code === 'Space' || event.key === ' ');

// A key press that types one character, the only kind a layout maps.
const typesCharacter = (event, altGraph) => [...event.key].length === 1
  && (altGraph || !(event.ctrlKey || event.altKey || event.metaKey));

// The site build links the stylesheet in the page's head; a page it did not
// go through gets it here.
function linkStylesheet(doc) {
  if ([...doc.querySelectorAll('link[rel="stylesheet"]')].some((link) => link.href === STYLESHEET.href)) return;
  const link = doc.createElement('link');
  link.rel = 'stylesheet';
  link.href = STYLESHEET.href;
  doc.head.append(link);
}

// The typing and the layouts, which the site build makes from m17n-db's
// tables (so they are imported by address: a copy of the pages without them
// still starts, with English only), and the Preeti paste offer beside them.
// Each is on its own: one that fails to load leaves the other working.
function loadTyping(doc) {
  const typing = Promise.all([
    import('./typing.js'),
    import(new URL('../../lib/keyboard/layouts.js', import.meta.url).href),
  ]).then(([{ compileLayouts, createTypist }, { LAYOUTS }]) => createTypist(compileLayouts(LAYOUTS)));
  const paste = import('./preeti-paste.js')
    .then(({ installPreetiPaste }) => installPreetiPaste({ document: doc }))
    .catch((error) => console.warn('keyboard: the Preeti paste offer could not be set up', error));
  // The switch comes on when both are in, so that what it offers works.
  return Promise.all([typing, paste]).then(([typist]) => typist);
}

export function installKeyboard({ document: doc = document, storage } = {}) {
  const win = doc.defaultView;
  let choice = readChoice(storage);
  let typist = null;
  let loading = null;
  let failed = false;
  let held = []; // { field, key, altGraph, layout } pressed before the typing arrived
  let switchEl = null;

  const save = () => writeStored(KEYBOARD_KEY, choice, storage ? { storage } : {});

  function choose(layout) {
    choice = { layout, nepali: NEPALI.includes(layout) ? layout : choice.nepali };
    typist?.forget();
    save();
    drawSwitch();
  }

  function drawSwitch() {
    if (!switchEl) return;
    for (const button of switchEl.querySelectorAll('button')) {
      button.setAttribute('aria-checked', String(button.dataset.layout === choice.layout));
      button.disabled = button.dataset.layout !== 'english' && !typist;
    }
    doc.documentElement.dataset.keyboard = choice.layout;
  }

  function typeHeld() {
    const keys = held;
    held = [];
    for (const key of keys) {
      try {
        if (typist) typist.typeHeld(key, key.layout);
        else typeText(key.field, key.key); // without the layouts, as pressed
      } catch (error) {
        console.warn('keyboard: a held key could not be typed', error);
      }
    }
  }

  function load() {
    loading ??= loadTyping(doc).then((made) => {
      typist = made;
    }, (error) => {
      failed = true;
      console.warn('keyboard: the Nepali layouts could not be loaded; typing stays as the system types', error);
    }).finally(() => {
      typeHeld();
      drawSwitch();
    });
    return loading;
  }

  function buildSwitch() {
    // A page inside another page's frame follows the outer page's switch.
    if (win.top !== win || !doc.body) return;
    switchEl = doc.createElement('div');
    switchEl.className = 'zelvor-keyboard no-print';
    switchEl.setAttribute('role', 'radiogroup');
    switchEl.setAttribute('aria-label', `किबोर्ड (${SHORTCUT})`);
    switchEl.dataset.keyboard = 'latin';
    for (const layout of ['english', ...NEPALI]) {
      const button = doc.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'radio');
      button.dataset.layout = layout;
      button.textContent = LABELS[layout];
      button.title = `${TITLES[layout]} (${SHORTCUT})`;
      switchEl.append(button);
    }
    // A click on the switch leaves the caret in the field being typed.
    switchEl.addEventListener('mousedown', (event) => event.preventDefault());
    switchEl.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-layout]');
      if (button && !button.disabled) choose(button.dataset.layout);
    });
    // About to be used: the Nepali buttons come on as soon as they can.
    switchEl.addEventListener('pointerover', load, { once: true });
    doc.body.append(switchEl);
    drawSwitch();
  }

  function onKeyDown(event) {
    if (isShortcut(event)) {
      event.preventDefault();
      if (failed) return;
      choose(choice.layout === 'english' ? choice.nepali : 'english');
      load();
      return;
    }
    if (choice.layout === 'english') return;
    if (typist) {
      typist.keyDown(event, choice.layout);
      return;
    }
    if (failed || event.defaultPrevented || event.isComposing || event.keyCode === 229) return;
    const altGraph = event.getModifierState?.('AltGraph') ?? false;
    const field = typingField(event.target);
    if (!field || !typesCharacter(event, altGraph)) return;
    event.preventDefault();
    held.push({ field, key: event.key, altGraph, layout: choice.layout });
    load();
  }

  linkStylesheet(doc);
  doc.addEventListener('keydown', onKeyDown, true);
  doc.addEventListener('focusin', (event) => {
    if (typingField(event.target)) load();
  });
  // Another page or frame changed the choice.
  win.addEventListener('storage', (event) => {
    if (event.key !== KEYBOARD_KEY) return;
    choice = readChoice(storage);
    typist?.forget();
    drawSwitch();
  });
  // Not before the page's load: a module asked for earlier would hold it back.
  if (doc.readyState === 'complete') setTimeout(load);
  else win.addEventListener('load', () => setTimeout(load), { once: true });

  if (doc.body) buildSwitch();
  else doc.addEventListener('DOMContentLoaded', buildSwitch, { once: true });
  return {
    load,
    choose: (layout) => choose(layout),
    get choice() { return { ...choice }; },
  };
}
