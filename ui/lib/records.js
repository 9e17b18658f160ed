// Plain records parsed from stored or imported JSON.
//
// Names typed by users (regions, types, years, titles) become object keys, so
// keys are set as own data properties and read as own properties only: a
// region called "__proto__" or "constructor" is just a region.

export const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

export const clone = (value) => JSON.parse(JSON.stringify(value));

export function setKey(object, key, value) {
  Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
  return value;
}

export const ownValue = (object, key) => (isRecord(object) && Object.hasOwn(object, key) ? object[key] : undefined);
