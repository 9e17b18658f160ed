// Add-ons that put the office letterhead into a drafting page's document.
//
//   officeLetterhead({ fallback, emblemSrc, ...table options })
//       doc.letterhead: the letterhead table from the office settings (read
//       afresh, rebuilt only when they change; `fallback` when none are
//       stored); doc.office: those settings; doc.letterheadBlock: the same
//       letterhead as a block of the document model
//   sharedLetterhead({ container = 'common-header-container' })
//       the shared letterhead module draws into the container after each
//       document (again only when the settings change); doc.emblem is its
//       emblem. A page whose letterhead file is missing still starts, without it.
//   officeSettings(fallback)
//       doc.office only
//   officeDistrictBoxes(selector)
//       a new case's district boxes start from the office's district (the
//       settings' `def_dist`, "सिन्धुपाल्चोक" without one); a stored case
//       keeps the district it was typed with

import { SETTINGS_KEY, districtText, isSettingsRecord } from '../../lib/records/settings.js';
import { officeLetterheadHtml, readOfficeSettings } from './drafting.js';
import { readStored, readStoredText } from '../storage.js';
import { letterhead } from '../../lib/document/model.js';

export const officeSettings = (fallback) => (hooks) => hooks.addToDoc((doc) => {
  doc.office = readOfficeSettings(fallback);
});

// Set before the stored case is put back, so that only a new case (a first
// start, Reset, "नयाँ") takes the settings' district.
export const officeDistrictBoxes = (selector) => (hooks) => hooks.onStart(() => {
  const district = districtText(readStored(SETTINGS_KEY, null, { isValid: isSettingsRecord }));
  for (const box of document.querySelectorAll(selector)) box.value = district;
});

export const officeLetterhead = ({ fallback, ...table } = {}) => (hooks) => hooks.addToDoc((doc) => {
  const { html, office, block } = doc.reuse('letterhead', [readStoredText(SETTINGS_KEY)], () => {
    const settings = readOfficeSettings(fallback);
    return { html: officeLetterheadHtml(fallback, table), office: settings, block: letterhead(settings, table) };
  });
  doc.letterhead = html;
  doc.office = office;
  doc.letterheadBlock = block;
  doc.emblem = table.emblemSrc ?? '';
});

export const sharedLetterhead = ({ container = 'common-header-container' } = {}) => (hooks) => {
  let shared = null;
  // The settings text the letterhead was last drawn from: it is drawn again
  // only when they change (drawing it adds a style sheet and an image, which
  // on every keystroke would restyle the whole page).
  let drawnFrom = null;
  function draw() {
    if (!shared) return;
    const settingsText = readStoredText(SETTINGS_KEY);
    if (document.getElementById(container)?.hasChildNodes() && settingsText === drawnFrom) return;
    drawnFrom = settingsText;
    try {
      shared.CommonHeader.render(container);
    } catch (error) {
      console.error('letterhead could not be drawn:', error);
    }
  }
  hooks.addToDoc((doc) => {
    doc.office = readOfficeSettings();
    doc.emblem = shared?.COMMON_LOGO_BASE64 ?? '';
  });
  hooks.afterDraw(draw);
  hooks.onStart(() => hooks.wait(import('../letterhead.js').then((module) => {
    shared = module;
    draw();
  }, (error) => {
    console.error('letterhead.js फाइल भेटिएन ।');
    console.debug(error);
  })));
};
