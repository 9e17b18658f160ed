// What the two Guthi calculators (मालपोत and कुतबाली) share: exact arithmetic,
// lenient reading of typed numbers, the area fields and the fiscal-year span.
//
// Amounts are rounded up or down to whole rupees, and the rounding is judged on
// the exact value: 1.15 मुरी × 2700 is exactly 3105 and must not become 3106.
// Binary floating point cannot promise that, so every amount is carried as an
// exact fraction of BigInts { n, d } (d > 0, lowest terms) and turned into an
// ordinary number only for display.

import { DAAM_PER_AANA, DAAM_PER_PAISA, DAAM_PER_ROPANI } from './area.js';

export const ZERO = Object.freeze({ n: 0n, d: 1n });

const gcd = (a, b) => {
  let x = a < 0n ? -a : a;
  let y = b < 0n ? -b : b;
  while (y) [x, y] = [y, x % y];
  return x;
};

export function fraction(n, d = 1n) {
  if (d === 0n) throw new RangeError('division by zero');
  if (d < 0n) [n, d] = [-n, -d];
  const g = gcd(n, d) || 1n;
  return { n: n / g, d: d / g };
}

const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?/;
const DEVANAGARI_DIGITS = /[०-९]/g;

// Reads a number the way the calculators read their fields and data: Devanagari
// or Latin digits, a decimal number from the start of the text (leading spaces
// skipped, the rest ignored); empty, absent or unreadable values are 0. A JS
// number is taken at its shortest decimal form, which is what was typed or
// written in the data file (10.6 is 53/5, not the nearest binary double).
export function exact(value) {
  if (typeof value === 'object' && value !== null && typeof value.n === 'bigint') return value;
  if (typeof value === 'bigint') return fraction(value);
  if (typeof value === 'number') return Number.isFinite(value) ? parseDecimal(String(value)) : ZERO;
  if (typeof value === 'string') {
    const latin = value.replace(DEVANAGARI_DIGITS, (c) => String(c.charCodeAt(0) - 0x966));
    return parseDecimal(latin.trimStart());
  }
  return ZERO;
}

function parseDecimal(text) {
  const m = DECIMAL.exec(text);
  const whole = m?.[2] ?? '';
  const part = m?.[3] ?? '';
  if (!whole && !part) return ZERO;
  let n = BigInt(whole + part || '0');
  let d = 10n ** BigInt(part.length);
  const e = m[4] ? Number(m[4]) : 0;
  if (Math.abs(e) > 400) return ZERO; // beyond any amount these pages handle
  if (e > 0) n *= 10n ** BigInt(e);
  if (e < 0) d *= 10n ** BigInt(-e);
  return fraction(m[1] === '-' ? -n : n, d);
}

export const add = (a, b) => fraction(a.n * b.d + b.n * a.d, a.d * b.d);
export const sub = (a, b) => fraction(a.n * b.d - b.n * a.d, a.d * b.d);
export const mul = (a, b) => fraction(a.n * b.n, a.d * b.d);
export const div = (a, b) => fraction(a.n * b.d, a.d * b.n);
export const sum = (list) => list.reduce(add, ZERO);
export const compare = (a, b) => {
  const diff = a.n * b.d - b.n * a.d;
  return diff < 0n ? -1 : diff > 0n ? 1 : 0;
};

// Whole rupees: up for charges, down for rebates, on the exact value.
export function ceilWhole(q) {
  const t = q.n / q.d;
  return Number(q.n % q.d !== 0n && q.n > 0n ? t + 1n : t);
}

export function floorWhole(q) {
  const t = q.n / q.d;
  return Number(q.n % q.d !== 0n && q.n < 0n ? t - 1n : t);
}

// Nearest double, for display of exact intermediate amounts. Small terms
// divide exactly rounded; larger ones are scaled to 64 significant bits first.
const SAFE = 2n ** 53n;
const bits = (x) => x.toString(2).length;

export function toNumber(q) {
  const abs = q.n < 0n ? -q.n : q.n;
  if (abs <= SAFE && q.d <= SAFE) return Number(q.n) / Number(q.d);
  const shift = Math.max(0, 64 + bits(q.d) - bits(abs));
  const scaled = Number((abs << BigInt(shift)) / q.d) / 2 ** shift;
  return q.n < 0n ? -scaled : scaled;
}

export const percentOf = (amount, percent) => div(mul(amount, exact(percent)), fraction(100n));

// Own keys only: a region or type named like an Object.prototype member must
// not find anything it was not given.
export const own = (map, key) =>
  map !== null && typeof map === 'object' && Object.hasOwn(map, key) ? map[key] : undefined;

// ------------------------------------------------------------- area fields

export const AREA_FIELDS = ['ropani', 'aana', 'paisa', 'daam'];

// आना must stay below 16, पैसा and दाम below 4 (empty counts as 0); रोपनी has no
// upper limit. Returns the names of the fields that fail, in form order.
export function invalidAreaFields(fields) {
  const limits = { aana: 16n, paisa: 4n, daam: 4n };
  return Object.keys(limits).filter((name) => compare(exact(fields?.[name]), fraction(limits[name])) >= 0);
}

// Decimal ropani r + a/16 + p/64 + d/256 of the four typed fields, exactly.
// area.js converts in binary floating point, which is fine for showing an
// area but not for amounts rounded on their exact value, so the sum is done
// here in दाम as an exact fraction, with area.js's unit relations.
const whole = (n) => fraction(BigInt(n));

export function areaInRopaniExact(fields) {
  const daam = sum([
    mul(exact(fields?.ropani), whole(DAAM_PER_ROPANI)),
    mul(exact(fields?.aana), whole(DAAM_PER_AANA)),
    mul(exact(fields?.paisa), whole(DAAM_PER_PAISA)),
    exact(fields?.daam),
  ]);
  return div(daam, whole(DAAM_PER_ROPANI));
}

// ------------------------------------------------------------ fiscal years

// The arrears after a last-paid year, in the order of the data's year list:
// the years strictly between the last-paid and the current year. The current
// year itself is always charged by the calculators, whichever year was last
// paid (the office's rule: last paid 82/83 or 83/84 both leave the current
// year to pay). A last-paid year missing from the list yields no arrears.
export function yearsOwed(allFYs, lastPaidFY, activeFY) {
  const years = Array.isArray(allFYs) ? allFYs : [];
  const paid = years.indexOf(lastPaidFY);
  const active = years.indexOf(activeFY);
  const arrearsYears = paid >= 0 && active > paid ? years.slice(paid + 1, active) : [];
  return { arrearsYears };
}
