// Bikram Sambat dates of moments this computer records (when a case was
// saved), for screens where a Gregorian date in Devanagari digits would be
// read as a BS one.
//
//   bsDateOf(ms) → { year, month, day } by the local calendar date, or null
//   bsDateText(ms) → "२०८३।०९।०३", or '' outside the table
//
// Month lengths of BS 2070–2090, one digit per month (days − 29), taken from
// the published calendar; BS 2070-01-01 is 14 April 2013.

import { toNepali } from './nepali.js';

const FIRST_YEAR = 2070;
const FIRST_DAY = Date.UTC(2013, 3, 14);
const MONTHS = [
  '222322011011', '223222101011', '232321101011', '232321110012', '222322101011', '223222101011', '232321110011',
  '232321110102', '222322101011', '223222101011', '232321110011', '232321110102', '223222101011', '223222101011',
  '223221110111', '232312110111', '132321110111', '223222110111', '123312110111', '132321110111', '132321110111',
];
const DAY = 86400000;

export function bsDateOf(ms) {
  if (!Number.isFinite(ms)) return null;
  const local = new Date(ms);
  let days = Math.round((Date.UTC(local.getFullYear(), local.getMonth(), local.getDate()) - FIRST_DAY) / DAY);
  if (days < 0) return null;
  for (const [index, lengths] of MONTHS.entries()) {
    for (let month = 1; month <= 12; month += 1) {
      const length = 29 + Number(lengths[month - 1]);
      if (days < length) return { year: FIRST_YEAR + index, month, day: days + 1 };
      days -= length;
    }
  }
  return null;
}

const two = (n) => String(n).padStart(2, '0');

export function bsDateText(ms) {
  const date = bsDateOf(ms);
  return date ? toNepali(`${date.year}।${two(date.month)}।${two(date.day)}`) : '';
}
