// Reading and writing the pages' records in local storage.
//
// Reading never throws and never loses what was stored: a value that is not
// valid JSON is kept under the same key with ".corrupt" appended, the caller
// gets its fallback, and the console says what happened. Storage that is
// unavailable (private modes, a full disk) behaves as empty.

const CORRUPT_SUFFIX = '.corrupt';

function defaultStorage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// The parsed value under `key`, or `fallback` when absent or unreadable.
// `isValid(value)` may reject a well-formed value of the wrong shape; it is
// then kept aside like text that does not parse.
export function readStored(key, fallback, { isValid = () => true, storage = defaultStorage() } = {}) {
  if (!storage) return fallback;
  let text;
  try {
    text = storage.getItem(key);
  } catch (error) {
    console.warn(`storage: cannot read "${key}":`, error);
    return fallback;
  }
  if (text === null || text === undefined) return fallback;
  try {
    const value = JSON.parse(text);
    if (isValid(value)) return value;
  } catch {
    // kept aside below
  }
  try {
    storage.setItem(key + CORRUPT_SUFFIX, text);
    storage.removeItem(key);
  } catch {
    // nothing more can be done; the fallback is still used
  }
  console.warn(`storage: "${key}" was not a valid record; kept it under "${key}${CORRUPT_SUFFIX}" and started from defaults`);
  return fallback;
}

// Plain text under `key` (for keys that hold a bare string, not JSON).
export function readStoredText(key, fallback = null, { storage = defaultStorage() } = {}) {
  if (!storage) return fallback;
  try {
    return storage.getItem(key) ?? fallback;
  } catch {
    return fallback;
  }
}

// Stores `value` as JSON; false when storage refused it (quota, disabled).
export function writeStored(key, value, { storage = defaultStorage() } = {}) {
  if (!storage) return false;
  try {
    storage.setItem(key, JSON.stringify(value));
    return true;
  } catch (error) {
    console.warn(`storage: cannot save "${key}":`, error);
    return false;
  }
}

export function writeStoredText(key, text, { storage = defaultStorage() } = {}) {
  if (!storage) return false;
  try {
    storage.setItem(key, String(text));
    return true;
  } catch (error) {
    console.warn(`storage: cannot save "${key}":`, error);
    return false;
  }
}

export function removeStored(key, { storage = defaultStorage() } = {}) {
  try {
    storage?.removeItem(key);
  } catch {
    // absent storage has nothing to remove
  }
}
