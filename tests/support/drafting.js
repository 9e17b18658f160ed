// What the drafting pages' browser tests share: a page opened on a fresh
// context (optionally with local storage seeded once, before the page's own
// script runs), its dialogs answered, its warnings kept; the sheet as text.
import { answerDialogs } from './dialogs.js';

export async function openDraftingPage(harness, address, { storage = null, width = 1400, height = 1000 } = {}) {
  const session = await harness.newPage();
  const { context, page } = session;
  // Seeded once only, so that a reload shows what the page itself stored.
  if (storage) await context.addInitScript((items) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await page.setViewportSize({ width, height });
  await page.goto(harness.url(address));
  await page.waitForSelector('html[data-ready="true"]');
  return { ...session, warnings, dialogs: answerDialogs(page, { otherwise: 'dismiss' }) };
}

// The sheet's text as a reader sees it, blanks collapsed.
export const sheetText = async (page, selector = '#preview') => (await page.innerText(selector)).replace(/\s+/g, ' ').trim();

export const waitForSheet = (page, text, selector = '#preview') => page.waitForFunction(
  ([t, s]) => document.querySelector(s).innerText.replace(/\s+/g, ' ').includes(t), [text, selector]);

export const storedText = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
