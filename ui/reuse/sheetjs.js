// SheetJS is large and only a spreadsheet export needs it, so it is fetched on
// the first export rather than with the page; the writing-only build (some
// 250 KB against 880 KB) is all the pages need. A failed load is forgotten, so
// the next export tries again.
const LIBRARY = '/xlsx.mini.min.js';
let loading = null;

export function loadSheetJs() {
  if (window.XLSX) return Promise.resolve(window.XLSX);
  loading ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = LIBRARY;
    script.addEventListener('load', () => {
      if (window.XLSX) resolve(window.XLSX);
      else reject(new Error(`${LIBRARY} loaded but defined no XLSX`));
    });
    script.addEventListener('error', () => reject(new Error(`${LIBRARY} could not be loaded`)));
    document.head.append(script);
  }).catch((error) => {
    loading = null;
    throw error;
  });
  return loading;
}
