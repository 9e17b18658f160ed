// Utility classes are compiled from the classes the pages write out whole.
// The site build names the folder to scan in SITE_UI_DIR.
import { fileURLToPath } from 'node:url';

const ui = process.env.SITE_UI_DIR ?? fileURLToPath(new URL('../../ui', import.meta.url));
const globSafe = (path) => path.replace(/[()[\]{}*?!]/g, '\\$&');

export default {
  content: [`${globSafe(ui)}/**/*.{html,js}`],
  theme: { extend: {} },
  plugins: [],
};
