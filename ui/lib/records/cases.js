// What a drafting page shows about its saved cases, and how a case is named.
// The cases themselves live in the browser's database (./case-store.js);
// before that each page kept them in a list under `<recordKey>.cases`, which
// the page moves over on its first start (casesKey names it).
//
//   casesKey(recordKey), openKey(recordKey)
//   autoTitle({ name, date })            "name, date", either alone, or ''
//   caseTitle(entry)                     what the list shows
//   CASE_TEXTS, deleteQuestion(title), failureText(kind), restoredCases(…)

import { toNepali } from '../core/nepali.js';

export const CASES_SUFFIX = '.cases';
// Which saved case the record under the record key belongs to.
export const OPEN_SUFFIX = '.open';
export const UNTITLED = 'शीर्षक नभएको विवरण';

export const CASE_TEXTS = Object.freeze({
  newCase: 'नयाँ',
  list: '📂 सुरक्षित विवरणहरू',
  backup: 'ब्याकअप',
  heading: 'सुरक्षित विवरणहरू',
  search: 'नाम, कि.नं., दर्ता नं. वा मिति लेख्नुहोस्',
  open: 'खोल्नुहोस्',
  duplicate: 'प्रति बनाउनुहोस्',
  rename: 'नाम फेर्नुहोस्',
  remove: 'मेटाउनुहोस्',
  close: 'बन्द गर्नुहोस्',
  none: 'अहिलेसम्म कुनै विवरण सुरक्षित छैन ।',
  noMatch: 'खोजेको विवरण भेटिएन ।',
  more: (n) => `अरू ${toNepali(n)} वटा विवरण: अझ लेखेर खोज्नुहोस् ।`,
  current: 'अहिले खुला',
  renamePrompt: 'विवरणको नाम:',
  copyName: (title) => `${title} (प्रति)`,
  saved: '✓ सुरक्षित',
  saving: 'सुरक्षित गर्दै…',
  notSaved: '✗ सुरक्षित भएन',
  saveFailed: 'विवरण सुरक्षित गर्न सकिएन; अहिलेको विवरण जस्ताको तस्तै छ ।',
  openFailed: 'अर्को विवरण खोल्न ठाउँ पुगेन; अहिलेको विवरण जस्ताको तस्तै छ । ब्याकअप लिएर पुराना विवरणहरू मेटाउनुहोस् ।',
  localFull: 'यो कम्प्युटरको पाना-भण्डारण (local storage) भरिएकाले विवरण त्यहाँ लेख्न सकिएन । '
    + 'विवरण सुरक्षित विवरणहरूमा राखिएको छ; ब्याकअप लिनुहोस् र नचाहिने पुराना विवरणहरू मेटाउनुहोस् ।',
  moveFailed: 'पहिलेका सुरक्षित विवरणहरूको सूची नयाँ ठाउँमा सार्न सकिएन; त्यो सूची जस्ताको तस्तै राखिएको छ । '
    + 'ब्याकअप लिनुहोस् र पाना फेरि खोल्नुहोस् ।',
  conflict: (title) => `यो विवरण अर्को ट्याब वा विन्डोमा पनि बदलिएको थियो । दुवै प्रति राखिएका छन्: यहाँको प्रति "${title}" नामले छुट्टै सुरक्षित गरियो ।`,
  goneElsewhere: 'यो विवरण अर्को ट्याबमा मेटाइएको थियो; यहाँको प्रति नयाँ विवरणको रूपमा सुरक्षित गरियो ।',
});

const FAILURES = Object.freeze({
  quota: 'विवरण सुरक्षित गर्न सकिएन: कम्प्युटरमा ठाउँ पुगेन । स्क्रिनमा भएको विवरण जस्ताको तस्तै छ; '
    + 'तुरुन्तै ब्याकअप लिनुहोस्, नचाहिने पुराना विवरणहरू मेटाउनुहोस् र फेरि प्रयास गर्नुहोस् ।',
  closed: 'सुरक्षित विवरणहरूको भण्डार बन्द भयो । स्क्रिनमा भएको विवरण जस्ताको तस्तै छ; ब्याकअप लिएर पाना फेरि खोल्नुहोस् ।',
  unavailable: 'यो विन्डोमा (जस्तै private window) विवरणहरू सुरक्षित गर्न मिल्दैन । स्क्रिनमा भएको विवरण ब्याकअप लिनुहोस् '
    + 'र सामान्य विन्डोमा खोल्नुहोस् ।',
  failed: 'विवरण सुरक्षित गर्न सकिएन । स्क्रिनमा भएको विवरण जस्ताको तस्तै छ; ब्याकअप लिनुहोस् र फेरि प्रयास गर्नुहोस् ।',
});

export const failureText = (kind) => FAILURES[kind] ?? FAILURES.failed;

export const deleteQuestion = (title) => `"${title}" मेटाउने? यो फिर्ता हुने छैन ।`;

export const casesKey = (recordKey) => `${recordKey}${CASES_SUFFIX}`;
export const openKey = (recordKey) => `${recordKey}${OPEN_SUFFIX}`;

const text = (value) => (typeof value === 'string' ? value : '');

export function autoTitle({ name = '', date = '' } = {}) {
  return [text(name).trim(), text(date).trim()].filter(Boolean).join(', ');
}

export const caseTitle = (entry) => text(entry?.name).trim() || text(entry?.title).trim() || UNTITLED;
