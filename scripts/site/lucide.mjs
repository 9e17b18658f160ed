// Writes /lucide.js: Lucide's own createIcons with only the icons the pages
// name, as one classic script that sets window.lucide like the package's
// browser build does, so pages call window.lucide.createIcons() unchanged
// and get the same SVG markup. A name Lucide does not know stops the build.
// Usage: node lucide.mjs NODE_MODULES UI_DIR OUT_FILE
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { lucideNames, pageSources } from './page-usage.mjs';

const [modules, ui, outFile] = process.argv.slice(2);
const esm = join(modules, 'lucide/dist/esm');
const version = JSON.parse(readFileSync(join(modules, 'lucide/package.json'), 'utf8')).version;

// The package's runtime, in dependency order; each file is plain code between
// its imports and exports.
const runtime = [
  'shared/src/utils/toCamelCase.mjs', 'shared/src/utils/toPascalCase.mjs', 'shared/src/utils/mergeClasses.mjs',
  'shared/src/utils/hasA11yProp.mjs', 'defaultAttributes.mjs', 'createElement.mjs', 'replaceElement.mjs', 'lucide.mjs',
];

const toPascalCase = (name) => name.replace(/(^|-)([a-z0-9])/g, (_, __, letter) => letter.toUpperCase());

// Icon and alias names (House, Home) to the file holding the drawing.
function iconFiles() {
  const text = readFileSync(join(esm, 'iconsAndAliases.mjs'), 'utf8');
  return new Map([...text.matchAll(/export \{ ([^}]+) \} from '\.\/(icons\/[\w-]+\.mjs)';/g)]
    .flatMap(([, list, file]) => [...list.matchAll(/default as (\w+)/g)].map(([, name]) => [name, file])));
}

function moduleBody(file) {
  const text = readFileSync(join(esm, file), 'utf8');
  return text
    .replace(/^\/\*\*[\s\S]*?\*\/\n/, '')
    .replace(/^import [^;]*;\n/gm, '')
    .replace(/^export [^;]*;\n/gm, '')
    .replace(/^\/\/# sourceMappingURL=.*\n?/gm, '')
    .trim();
}

const names = lucideNames(pageSources(ui).values());
const files = iconFiles();
const unknown = names.filter((name) => !files.has(toPascalCase(name)));
if (unknown.length) {
  console.error(`build-site: Lucide ${version} has no icon named ${unknown.join(', ')}`);
  process.exit(1);
}
const icons = await Promise.all(names.map(async (name) => {
  const { default: node } = await import(pathToFileURL(join(esm, files.get(toPascalCase(name)))).href);
  return `  ${JSON.stringify(toPascalCase(name))}: ${JSON.stringify(node)},`;
}));

let code = runtime.map(moduleBody).join('\n\n');
// The browser build draws every icon it has when called without a list; this one has the pages' icons.
const withDefault = code.replace('icons = {},', 'icons = iconsAndAliases,');
if (withDefault === code) {
  console.error('build-site: lucide.mjs: createIcons no longer has the expected default icon list');
  process.exit(1);
}
code = withDefault;

writeFileSync(outFile, `/**
 * @license lucide v${version} - ISC
 * Made by the site build from the lucide package: its createIcons and the
 * ${names.length} icons the pages name (${names.join(', ')}).
 */
(() => {
const iconsAndAliases = {
${icons.join('\n')}
};

${code}

window.lucide = { createIcons, createElement, icons: iconsAndAliases };
})();
`);
