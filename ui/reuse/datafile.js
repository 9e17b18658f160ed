// The bundled data files as the pages read them: fetched, parsed and checked
// for their kind in one place. A file that cannot be fetched, is not JSON or
// is not of its kind gives null and one console message naming the page and
// what it does without the file; the page carries on without it.
//
//   loadDataFile(url, { isValid, page, without, level, fetchOptions })
//                      isValid(data) gives true or false, or a promise of it
//   loadValuationDataset({ page, without, level })

export const VALUATION_DATASET_URL = '/registration/land_valuation_final.json';

export async function loadDataFile(url, {
  isValid = () => true, page = '', without = '', level = 'error', fetchOptions,
} = {}) {
  try {
    const response = await fetch(url, fetchOptions);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const data = await response.json();
    if (!(await isValid(data))) throw new Error('not the expected kind of data file');
    return data;
  } catch (error) {
    const message = `${page ? `${page}: ` : ''}${url} could not be loaded${without ? `; ${without}` : ''}.`;
    console[level === 'warn' ? 'warn' : 'error'](message, error);
    return null;
  }
}

// The valuation module, which knows that file's kind, is asked for only
// when the file is: the pages that read it load the module anyway, and the
// pages that read other files through this one (the Guthi calculators) are
// spared it.
export function loadValuationDataset(options = {}) {
  const kind = import('../lib/valuation/valuation.js');
  kind.catch(() => {}); // told when the file is checked, if it arrives
  return loadDataFile(VALUATION_DATASET_URL, {
    ...options,
    isValid: async (data) => (await kind).isValuationDataset(data),
  });
}
