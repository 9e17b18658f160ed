// What every page carries besides its own behaviour. Each page's script
// imports this module first, so a feature all pages share is added here once
// rather than to every page.
//
// The built-in Nepali keyboards and the Preeti paste offer: the switch is
// drawn at once, the rest arrives after the page has loaded
// (../keyboard/keyboard.js). A fault in them never stops the page.
import { installKeyboard } from '../keyboard/keyboard.js';

try {
  installKeyboard();
} catch (error) {
  console.warn('chrome: the keyboard could not be set up', error);
}
