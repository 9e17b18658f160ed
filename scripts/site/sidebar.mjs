// The side bars of the portal and tool pages, written once. A page marks
// where its side bar goes and says only what is its own: the look, the
// heading, the links it lists (their wording and addresses are the page's),
// which link is the current page, and any blocks of its own below the links.
//
//   <aside id="sidebar" data-sidebar="frame" data-title="Land Divider" data-title-icon="split">
//     <a href="/" data-icon="fa-solid fa-house">मुख्य पोर्टल</a>
//     <a href="/ropani divider/index.html" data-icon="fa-solid fa-divide" aria-current="page">क्षेत्रफल बाँडफाँड</a>
//   </aside>
//
// The build writes the look's markup around it: classes, heading, designer
// credit, the current link's highlight, the contact links. A link with
// aria-current="page" is highlighted; data-current highlights a link without
// claiming it is this page (the revenue calculators highlight the tools hub). Options on the
// aside: data-title, data-title-icon (a Lucide name, looks that show one),
// data-contacts="titled" | "plain" | "none" (the look's own by default).
// Links come first, one per line; the lines after them are the page's own
// blocks, written between the links and the contacts as they stand.
// A marker the build cannot read stops it, naming the page.
// Usage: node sidebar.mjs SITE_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { relative } from 'node:path';
import { pathToFileURL } from 'node:url';
import { filesUnder } from './site-files.mjs';

const CREDIT = 'डिजाइन तथा विकास: @@ZELVOR_PUBLISHER_NAME@@';
const SOCIAL = '@@ZELVOR_CONTACT_SOCIAL_URL@@';
const VIDEO = '@@ZELVOR_CONTACT_VIDEO_URL@@';
const EMAIL = '@@ZELVOR_CONTACT_EMAIL@@';
const OUTSIDE = 'target="_blank" rel="noopener"';

const lucide = (size) => (name) => `<i data-lucide="${name}" class="${size}"></i>`;
const fontAwesome = (size) => (classes) => `<i class="${classes} ${size}"></i>`;

// Each look: the aside's own attributes, its heading, the list's element,
// a link's classes (and the current one's), its icon, and the contact block
// (lines below the aside, without the aside's indent) for each contact style.
const looks = {
  // Home page and tools hub.
  hub: {
    aside: 'class="fixed bottom-0 left-0 top-14 md:top-0 z-40 flex w-64 flex-col overflow-y-auto bg-slate-900 text-slate-200 transition-transform duration-300 -translate-x-full md:translate-x-0"',
    heading: ({ title }) => [
      '<div class="border-b border-slate-800 px-6 py-6">',
      `  <h2 class="text-xl font-bold text-white">${title}</h2>`,
      '</div>',
    ],
    nav: '<nav class="flex flex-col gap-1 px-3 py-4">',
    link: 'flex items-center gap-3 rounded-xl px-4 py-3 hover:bg-slate-800 hover:text-white',
    current: 'flex items-center gap-3 rounded-xl bg-slate-800 px-4 py-3 font-semibold text-white',
    icon: lucide('inline-block w-5 h-5'),
    contacts: 'plain',
    contactBlock: (style) => [
      '<div class="mt-auto border-t border-slate-800 px-6 py-5">',
      ...(style === 'titled' ? ['  <p class="mb-3 text-sm font-bold text-slate-400">सम्पर्कको लागि</p>'] : []),
      '  <div class="flex gap-3">',
      `    <a href="${SOCIAL}" ${OUTSIDE} title="सामाजिक सञ्जाल" class="rounded-lg bg-slate-800 p-2 hover:bg-blue-600"><i data-lucide="globe" class="inline-block w-5 h-5"></i></a>`,
      `    <a href="${VIDEO}" ${OUTSIDE} title="भिडियो च्यानल" class="rounded-lg bg-slate-800 p-2 hover:bg-red-600"><i data-lucide="video" class="inline-block w-5 h-5"></i></a>`,
      `    <a href="${EMAIL}" title="इमेल" class="rounded-lg bg-slate-800 p-2 hover:bg-emerald-600"><i data-lucide="mail" class="inline-block w-5 h-5"></i></a>`,
      '  </div>',
      '</div>',
    ],
  },
  // Minimum-valuation lookup and area divider (with /reuse/sidebar-frame.css).
  frame: {
    aside: 'class="bg-slate-900 text-slate-200 flex flex-col" aria-label="मेनु"',
    heading: ({ title, titleIcon }) => [
      '<div class="px-5 py-6 border-b border-slate-700">',
      `  <h2 class="text-xl font-bold text-white flex items-center gap-2"><i data-lucide="${titleIcon}" class="w-5 h-5"></i>${title}</h2>`,
      `  <p class="mt-1 text-xs text-slate-400">${CREDIT}</p>`,
      '</div>',
    ],
    needs: ['title', 'titleIcon'],
    nav: '<nav class="flex-1 px-3 py-4 space-y-1">',
    link: 'flex items-center gap-3 px-3 py-2 rounded hover:bg-slate-800',
    current: 'flex items-center gap-3 px-3 py-2 rounded bg-indigo-600 text-white font-semibold',
    icon: fontAwesome('w-4'),
    contacts: 'titled',
    contactBlock: () => [
      '<div class="px-5 py-4 border-t border-slate-700 text-sm space-y-2">',
      '  <p class="text-xs uppercase tracking-wide text-slate-400">सम्पर्क</p>',
      `  <a href="${SOCIAL}" ${OUTSIDE} class="flex items-center gap-2 hover:text-white"><i class="fa-brands fa-facebook w-4"></i>सामाजिक सञ्जाल</a>`,
      `  <a href="${VIDEO}" ${OUTSIDE} class="flex items-center gap-2 hover:text-white"><i class="fa-brands fa-youtube w-4"></i>भिडियो च्यानल</a>`,
      `  <a href="${EMAIL}" class="flex items-center gap-2 hover:text-white"><i class="fa-solid fa-envelope w-4"></i>इमेल</a>`,
      '</div>',
    ],
  },
  // Malpot calculator.
  malpot: {
    aside: 'class="fixed top-0 left-0 z-30 h-full w-64 bg-slate-900 text-slate-200 flex flex-col"',
    heading: ({ title }) => creditedHeading(title),
    nav: '<nav class="flex-1 p-4 space-y-1 overflow-y-auto">',
    link: 'flex items-center gap-2 px-4 py-2 rounded-lg hover:bg-slate-800',
    current: 'flex items-center gap-2 px-4 py-2 rounded-lg bg-blue-600 text-white',
    icon: (name) => `${lucide('w-4 h-4')(name)} `,
    contacts: 'titled',
    contactBlock: () => [
      '<div class="p-4 border-t border-slate-700 text-sm">',
      '  <p class="text-slate-400 mb-2">सम्पर्कको लागि</p>',
      '  <div class="flex gap-4">',
      `    <a href="${SOCIAL}" ${OUTSIDE} title="फेसबुक"><i class="fab fa-facebook"></i> फेसबुक</a>`,
      `    <a href="${VIDEO}" ${OUTSIDE} title="युट्युब"><i class="fab fa-youtube"></i> युट्युब</a>`,
      `    <a href="${EMAIL}" title="इमेल"><i class="fas fa-envelope"></i> इमेल</a>`,
      '  </div>',
      '</div>',
    ],
  },
  // Kutabali calculator.
  kutabali: {
    aside: 'class="fixed inset-y-0 left-0 z-40 flex w-64 flex-col overflow-y-auto bg-slate-900 p-5 text-slate-200"',
    heading: ({ title }) => [
      `<h2 class="text-xl font-bold text-white">${title}</h2>`,
      `<p class="mt-1 text-xs text-slate-400">${CREDIT}</p>`,
    ],
    nav: '<nav class="mt-6 flex flex-col gap-1 text-sm" aria-label="पृष्ठहरू">',
    link: 'rounded px-3 py-2 hover:bg-slate-700',
    current: 'rounded bg-emerald-600 px-3 py-2 font-bold text-white',
    icon: fontAwesome('mr-2'),
    contacts: 'titled',
    contactBlock: () => [
      '<div class="mt-auto pt-6 text-sm">',
      '  <p class="mb-2 text-xs uppercase text-slate-400">सम्पर्क</p>',
      '  <div class="flex gap-3">',
      `    <a href="${SOCIAL}" ${OUTSIDE} class="rounded bg-slate-800 px-3 py-2 hover:bg-slate-700" title="सामाजिक सञ्जाल"><i class="fa-solid fa-globe"></i><span class="sr-only">सामाजिक सञ्जाल</span></a>`,
      `    <a href="${VIDEO}" ${OUTSIDE} class="rounded bg-slate-800 px-3 py-2 hover:bg-slate-700" title="भिडियो च्यानल"><i class="fa-brands fa-youtube"></i><span class="sr-only">भिडियो च्यानल</span></a>`,
      `    <a href="${EMAIL}" class="rounded bg-slate-800 px-3 py-2 hover:bg-slate-700" title="इमेल"><i class="fa-solid fa-envelope"></i><span class="sr-only">इमेल</span></a>`,
      '  </div>',
      '</div>',
    ],
  },
  // The two revenue calculators: links without icons.
  revenue: {
    aside: 'class="sidebar fixed top-0 left-0 z-30 h-full w-64 pt-14 md:pt-0 overflow-y-auto bg-slate-900 text-slate-200 flex flex-col -translate-x-full md:translate-x-0"',
    heading: ({ title }) => creditedHeading(title),
    nav: '<nav class="flex-1 p-4 space-y-1">',
    link: 'block px-4 py-2 rounded-lg hover:bg-slate-800',
    current: 'block px-4 py-2 rounded-lg bg-blue-600 text-white',
    icon: null,
    contacts: 'titled',
    contactBlock: () => [
      '<div class="p-4 border-t border-slate-700 text-sm">',
      '  <p class="text-slate-400 mb-2">सम्पर्कको लागि</p>',
      '  <div class="flex gap-3">',
      `    <a href="${SOCIAL}" ${OUTSIDE} title="सामाजिक सञ्जाल" class="rounded-lg bg-slate-800 px-2 py-1 hover:bg-blue-600"><i class="fab fa-facebook"></i></a>`,
      `    <a href="${VIDEO}" ${OUTSIDE} title="भिडियो च्यानल" class="rounded-lg bg-slate-800 px-2 py-1 hover:bg-red-600"><i class="fab fa-youtube"></i></a>`,
      `    <a href="${EMAIL}" title="इमेल" class="rounded-lg bg-slate-800 px-2 py-1 hover:bg-emerald-600"><i class="fas fa-envelope"></i></a>`,
      '  </div>',
      '</div>',
    ],
  },
};

function creditedHeading(title) {
  return [
    '<div class="p-6 border-b border-slate-700">',
    `  <h2 class="text-xl font-bold text-white">${title}</h2>`,
    `  <p class="text-xs text-slate-400 mt-1">${CREDIT}</p>`,
    '</div>',
  ];
}

const marker = /^([ \t]*)<aside\b([^>]*\bdata-sidebar="[^"]*"[^>]*)>\n([\s\S]*?)^\1<\/aside>$/gm;
const attributePattern = /([\w-]+)(?:="([^"]*)")?/g;
const linkPattern = /^<a\s+([^>]*)>([^<]*)<\/a>$/;

function attributes(text) {
  return [...text.matchAll(attributePattern)].map(([, name, value]) => [name, value]);
}

const written = (list) => list.map(([name, value]) => (value === undefined ? name : `${name}="${value}"`)).join(' ');

function renderLink(look, attributeText, label) {
  const list = attributes(attributeText);
  const icon = list.find(([name]) => name === 'data-icon')?.[1];
  if (look.icon && !icon) throw new Error(`the link "${label}" needs a data-icon`);
  if (!look.icon && icon !== undefined) throw new Error(`the link "${label}" has a data-icon this look does not show`);
  if (list.some(([name]) => name === 'class')) throw new Error(`the link "${label}" has a class; the look gives it`);
  const kept = list.filter(([name]) => name !== 'data-icon' && name !== 'data-current');
  const current = list.some(([name, value]) => name === 'data-current' || (name === 'aria-current' && value === 'page'));
  return `<a ${written(kept)} class="${current ? look.current : look.link}">${look.icon ? look.icon(icon) : ''}${label}</a>`;
}

// One marked aside, as the page shows it.
export function renderSidebar(asideAttributes, body, indent = '') {
  const list = attributes(asideAttributes);
  const option = (name) => list.find(([key]) => key === name)?.[1];
  const lookName = option('data-sidebar');
  const look = looks[lookName];
  if (!look) throw new Error(`no side bar look "${lookName}" (looks: ${Object.keys(looks).join(', ')})`);
  const title = option('data-title');
  const titleIcon = option('data-title-icon');
  if (title === undefined) throw new Error('the side bar needs a data-title');
  for (const need of look.needs ?? []) {
    if ({ title, titleIcon }[need] === undefined) throw new Error(`the ${lookName} look needs data-title-icon`);
  }
  const contacts = option('data-contacts') ?? look.contacts;
  if (!['titled', 'plain', 'none'].includes(contacts)) throw new Error(`data-contacts is "${contacts}"; it takes titled, plain or none`);
  const own = list.filter(([name]) => !name.startsWith('data-'));

  const lines = body.split('\n').filter((line, index, all) => line.trim() || index < all.length - 1);
  const links = [];
  while (lines.length && linkPattern.test(lines[0].trim())) {
    const [, attributeText, label] = linkPattern.exec(lines.shift().trim());
    links.push(renderLink(look, attributeText, label));
  }
  if (!links.length) throw new Error('the side bar lists no links (one <a> a line, first)');
  const inner = [
    ...look.heading({ title, titleIcon }),
    look.nav,
    ...links.map((link) => `  ${link}`),
    '</nav>',
  ].map((line) => `${indent}  ${line}`);
  const pageBlocks = lines;
  const contactLines = contacts === 'none' ? [] : look.contactBlock(contacts).map((line) => `${indent}  ${line}`);
  return [`${indent}<aside ${written(own)} ${look.aside}>`, ...inner, ...pageBlocks, ...contactLines, `${indent}</aside>`].join('\n');
}

// A page's text with every marked aside written out.
export function withSidebars(html) {
  return html.replace(marker, (whole, indent, asideAttributes, body) => renderSidebar(asideAttributes, body, indent));
}

function fillSite(site) {
  const problems = [];
  for (const path of filesUnder(site, '.html')) {
    const text = readFileSync(path, 'utf8');
    if (!text.includes('data-sidebar=')) continue;
    try {
      const filled = withSidebars(text);
      if (filled.includes('data-sidebar=')) throw new Error('a data-sidebar aside is not one the build can read (its </aside> on a line of its own, indented as the <aside>)');
      writeFileSync(path, filled);
    } catch (error) {
      problems.push(`${relative(site, path)}: ${error.message}`);
    }
  }
  return problems;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const problems = fillSite(process.argv[2]);
  for (const problem of problems) console.error(`build-site: ${problem}`);
  if (problems.length) process.exit(1);
}
