// The site build's settings step: @@ZELVOR_NAME@@ tokens in the staged site's
// text files are filled from a settings file, the environment and the values
// the build computes; anything it cannot fill stops the build by name.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../../scripts/site/fill-settings.mjs', import.meta.url));

const baseSettings = [
  '# test settings',
  'ZELVOR_SITE_HOSTS=one.example, two.example',
  'ZELVOR_SITE_URL=',
  'ZELVOR_FEEDBACK_URL=https://forms.example/f/abc',
  '',
].join('\n');

// A site folder in `folder` holding `files` ({relative path: text}).
function writeSite(folder, files) {
  const site = path.join(folder, 'site');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
    writeFileSync(path.join(site, name), text);
  }
  return site;
}

// A build step (a script under scripts/site) run over a site of `files`.
function runStep(step, files) {
  const site = writeSite(mkdtempSync(path.join(tmpdir(), 'zelvor-step-')), files);
  return spawnSync(process.execPath, [fileURLToPath(new URL(`../../scripts/site/${step}`, import.meta.url)), site], { encoding: 'utf8' });
}

// Writes a settings file and a site folder ({relative path: text}), runs the step.
function run({ settings = baseSettings, files, computed = [], env = {} }) {
  const folder = mkdtempSync(path.join(tmpdir(), 'zelvor-settings-'));
  const settingsFile = path.join(folder, 'settings.env');
  writeFileSync(settingsFile, settings);
  const site = writeSite(folder, files);
  const result = spawnSync(process.execPath, [script, settingsFile, site, ...computed], {
    encoding: 'utf8',
    env: { PATH: process.env.PATH, ...env },
  });
  const read = (name) => readFileSync(path.join(site, name), 'utf8');
  return { status: result.status, stderr: result.stderr, read };
}

describe('filling build settings into the site', () => {
  test('fills every text file, with derived host names and site address and computed values', () => {
    const { status, stderr, read } = run({
      files: {
        'index.html': '<form action="@@ZELVOR_FEEDBACK_URL@@"></form><img src="@@ZELVOR_EMBLEM_JPEG@@">',
        CNAME: '@@ZELVOR_SITE_HOST_1@@\n@@ZELVOR_SITE_HOST_2@@\n',
        'robots.txt': 'Sitemap: @@ZELVOR_SITE_URL@@/sitemap.xml\n',
        'folder with space/page.js': "const a = '@@ZELVOR_SITE_URL@@';",
        'untouched.css': 'body{}',
      },
      computed: ['ZELVOR_EMBLEM_JPEG=data:image/jpeg;base64,/9j/AA=='],
    });
    assert.equal(status, 0, stderr);
    assert.equal(read('index.html'), '<form action="https://forms.example/f/abc"></form><img src="data:image/jpeg;base64,/9j/AA==">');
    assert.equal(read('CNAME'), 'one.example\ntwo.example\n');
    assert.equal(read('robots.txt'), 'Sitemap: https://one.example/sitemap.xml\n');
    assert.equal(read('folder with space/page.js'), "const a = 'https://one.example';");
    assert.equal(read('untouched.css'), 'body{}');
  });

  test('an environment variable of the same name overrides the file', () => {
    const { status, stderr, read } = run({
      files: { 'robots.txt': '@@ZELVOR_SITE_URL@@ @@ZELVOR_FEEDBACK_URL@@' },
      env: { ZELVOR_SITE_URL: 'https://mirror.example/', ZELVOR_FEEDBACK_URL: 'https://other.example/f' },
    });
    assert.equal(status, 0, stderr);
    assert.equal(read('robots.txt'), 'https://mirror.example https://other.example/f');
  });

  const failures = [
    {
      name: 'an undefined token names the file and the token',
      files: { 'tool/page.html': '<a href="@@ZELVOR_NO_SUCH_LINK@@">' },
      message: /tool\/page\.html: unknown build setting @@ZELVOR_NO_SUCH_LINK@@/,
    },
    {
      name: 'a host number beyond the list is undefined',
      files: { CNAME: '@@ZELVOR_SITE_HOST_3@@\n' },
      message: /CNAME: unknown build setting @@ZELVOR_SITE_HOST_3@@/,
    },
    {
      name: 'a malformed token is not left behind silently',
      files: { 'a.js': "x = '@@ZELVOR_half';" },
      message: /a\.js: malformed build setting/,
    },
    {
      name: 'a token in a file that is not text',
      files: { 'font.woff2': 'wOF2@@ZELVOR_FEEDBACK_URL@@' },
      message: /font\.woff2: .*only in text files/,
    },
    {
      name: 'a value that could break out of its quotes',
      settings: `${baseSettings}ZELVOR_CONTACT_URL=https://x.example/"><script>\n`,
      files: { 'a.html': '' },
      message: /ZELVOR_CONTACT_URL: the value holds a quote/,
    },
    {
      name: 'a line that is not NAME=value',
      settings: `${baseSettings}FEEDBACK=https://x.example\n`,
      files: { 'a.html': '' },
      message: /settings\.env:5: not a ZELVOR_NAME=value line/,
    },
    {
      name: 'a computed value also set in the file',
      settings: `${baseSettings}ZELVOR_EMBLEM_JPEG=data:,\n`,
      files: { 'a.html': '' },
      computed: ['ZELVOR_EMBLEM_JPEG=data:image/jpeg;base64,AA'],
      message: /ZELVOR_EMBLEM_JPEG: set by the build/,
    },
  ];
  for (const { name, message, ...input } of failures) {
    test(`stops the build: ${name}`, () => {
      const { status, stderr } = run(input);
      assert.equal(status, 1);
      assert.match(stderr, message);
      assert.match(stderr, /^build-site: /m);
    });
  }
});

describe('what the pages use, as the site build reads it', async () => {
  const { lucideNames, fontAwesomeClasses, usedCodePoints, unicodeRanges } = await import('../../scripts/site/page-usage.mjs');

  test('Lucide icons named in markup, set from scripts, or through setAttribute; nothing else', () => {
    const texts = [
      '<i data-lucide="house" class="w-4"></i><i data-lucide=\'menu\'></i>',
      "icon.dataset.lucide = 'file-text'; other.setAttribute('data-lucide', `x`);",
      '<p>data-lucide is the attribute</p><i data-lucidex="nope"></i> lucide.createIcons();',
    ];
    assert.deepEqual(lucideNames(texts), ['file-text', 'house', 'menu', 'x']);
  });

  test('Font Awesome words, not parts of other words', () => {
    assert.deepEqual(fontAwesomeClasses(['<i class="fa-solid fa-house mr-2"></i> <i class="fab fa-youtube">',
      'no-fa-here sofa-bed', "className = 'fa-solid fa-trash'"]), ['house', 'solid', 'trash', 'youtube']);
  });

  test('characters written and escaped, as sorted code points and joined ranges', () => {
    const points = usedCodePoints(['नेपाल 🏠', "'\\u2022' + '\\u{1F4C4}'", '&#x2630; &#215;', "content: '\\279c'"]);
    for (const point of [0x928, 0x947, 0x92a, 0x93e, 0x932, 0x20, 0x1f3e0, 0x2022, 0x1f4c4, 0x2630, 0xd7, 0x279c]) {
      assert.ok(points.includes(point), point.toString(16));
    }
    assert.deepEqual(points, [...points].sort((a, b) => a - b));
    assert.equal(unicodeRanges([0x41, 0x42, 0x43, 0x915, 0x1f3e0, 0x917, 0x916, 0x41]), 'U+41-43,U+915-917,U+1F3E0');
    assert.equal(unicodeRanges([]), '');
  });
});

describe('announcing every module a page imports', async () => {
  const { moduleTree, stylesheetsOf, withPreloads, withStylesheets } = await import('../../scripts/site/modulepreload.mjs');
  const files = {
    '/lib/a.js': "import { b } from './b.js';\nexport { c } from \"/lib/c.js\";\nconst later = () => import('/lib/lazy.js');",
    '/lib/b.js': "import {\n  one,\n  two,\n} from '../reuse/d.js';\nimport './a.js';\n// import x from '/lib/commented.js'\nconst s = \"import y from '/lib/in-string.js'\";",
    '/lib/c.js': 'export const c = 1;',
    '/reuse/d.js': "import 'https://elsewhere.example/x.js';\nimport 'bare-name';",
    '/my page/own.js': "import '/lib/c.js';",
    '/reuse/block.js': "import { c } from '/lib/c.js';\nexport const block = c;",
  };
  const read = (address) => files[address] ?? null;

  test('follows static imports and re-exports to the end, once each, not import() or foreign names', () => {
    const html = '<head></head><script type="module">\nimport { a } from "/lib/a.js";\nimport "/lib/missing.js";\n</script>'
      + '<script src="/classic.js"></script><script type="module" src="./own.js"></script>';
    assert.deepEqual(moduleTree('/my page/index.html', html, read), ['/lib/a.js', '/lib/b.js', '/reuse/d.js', '/lib/c.js', '/my page/own.js']);
  });

  test('an import() that opens a line runs as the page starts and is announced with its tree; one inside a handler is not', () => {
    const html = '<head></head><script type="module">\nimport(\'/reuse/block.js\')\n  .then(({ block }) => block);\n'
      + "button.onclick = () => import('/lib/lazy.js');\n  import('/lib/a.js');\n</script>";
    assert.deepEqual(moduleTree('/index.html', html, read), ['/reuse/block.js', '/lib/c.js']);
  });

  test('a module the page announces itself brings its own imports', () => {
    const html = '<head><link rel="modulepreload" href="../reuse/block.js"></head><script type="module" src="./own.js"></script>';
    assert.deepEqual(moduleTree('/my page/index.html', html, read), ['/my page/own.js', '/lib/c.js', '/reuse/block.js']);
  });

  test('links go into the head, encoded, without repeating one the page has', () => {
    const html = '<html><head><title>t</title><link rel="modulepreload" href="/lib/a.js">\n</head><body></body></html>';
    const filled = withPreloads(html, ['/lib/a.js', '/my page/own.js']);
    assert.equal(filled.match(/modulepreload/g).length, 2);
    assert.match(filled, /<link rel="modulepreload" href="\/my%20page\/own\.js">\n<\/head>/);
    assert.equal(withPreloads('<p>a fragment</p>', ['/lib/a.js']), '<p>a fragment</p>');
  });

  test('a stylesheet a module names beside itself is linked in the head, once, only where not linked already', () => {
    const text = "const sheet = new URL('./look.css', import.meta.url);\n"
      + "link(new URL(\"../page/core sheet.css\", import.meta.url).pathname);\n"
      + "const picture = new URL('./photo.png', import.meta.url);\nconst other = new URL('./x.css', base);";
    const sheets = stylesheetsOf('/reuse/keyboard/keyboard.js', text);
    assert.deepEqual(sheets, ['/reuse/keyboard/look.css', '/reuse/page/core sheet.css']);
    const html = '<html><head><link rel="stylesheet" href="/reuse/keyboard/look.css">\n</head><body></body></html>';
    const filled = withStylesheets(html, [...sheets, '/reuse/page/core sheet.css']);
    assert.equal(filled.match(/look\.css/g).length, 1);
    assert.match(filled, /<link rel="stylesheet" href="\/reuse\/page\/core%20sheet\.css">\n<\/head>/);
  });
});

describe('announcing the Font Awesome faces a page draws', async () => {
  const { facesOf, withFacePreloads } = await import('../../scripts/site/fontawesome-preload.mjs');
  const sheet = '<head><link rel="stylesheet" href="/fontawesome.css"></head>';
  const cases = [
    // [markup, faces]
    ['<i class="fa-solid fa-house"></i><i class="fab fa-facebook"></i>', ['fa-solid-900', 'fa-brands-400']],
    ['<i class="fa fa-divide w-5"></i>', ['fa-solid-900']],
    ['<i class="far fa-copy"></i><span class="fa-regular">', ['fa-regular-400']],
    ['<p class="far away">no icon here</p>', []],
  ];
  for (const [markup, faces] of cases) {
    test(`${markup} → ${faces.join(', ') || 'none'}`, () => {
      assert.deepEqual(facesOf(sheet + markup), faces.map((face) => `/webfonts/${face}.woff2`));
    });
  }

  test('a page without the icon sheet announces none; a face is announced once, in the head', () => {
    assert.deepEqual(facesOf('<head></head><i class="fa-solid fa-house"></i>'), []);
    const html = `${sheet.replace('</head>', '<link rel="preload" href="/webfonts/fa-solid-900.woff2" as="font">\n</head>')}<i></i>`;
    const filled = withFacePreloads(html, ['/webfonts/fa-solid-900.woff2', '/webfonts/fa-brands-400.woff2']);
    assert.equal(filled.match(/fa-solid-900/g).length, 1);
    assert.match(filled, /<link rel="preload" href="\/webfonts\/fa-brands-400\.woff2" as="font" type="font\/woff2" crossorigin>\n<\/head>/);
  });
});

describe('side bars written once', async () => {
  const { withSidebars } = await import('../../scripts/site/sidebar.mjs');

  test('a marked aside becomes its look, with the page\'s links, current link, own blocks and contacts', () => {
    const page = [
      '<body>',
      '<aside id="sidebar" data-sidebar="frame" data-title="Land Divider" data-title-icon="split">',
      '  <a href="/" data-icon="fa-solid fa-house">मुख्य पोर्टल</a>',
      '  <a href="/ropani divider/index.html" aria-current="page" data-icon="fa-solid fa-divide">क्षेत्रफल बाँडफाँड</a>',
      '  <div id="own-block"></div>',
      '</aside>',
      '<main></main>',
    ].join('\n');
    const html = withSidebars(page);
    assert.match(html, /^<body>\n<aside id="sidebar" class="bg-slate-900 text-slate-200 flex flex-col" aria-label="मेनु">\n/);
    assert.ok(html.includes('<h2 class="text-xl font-bold text-white flex items-center gap-2"><i data-lucide="split" class="w-5 h-5"></i>Land Divider</h2>'));
    assert.ok(html.includes('डिजाइन तथा विकास: @@ZELVOR_PUBLISHER_NAME@@'));
    assert.ok(html.includes('    <a href="/" class="flex items-center gap-3 px-3 py-2 rounded hover:bg-slate-800"><i class="fa-solid fa-house w-4"></i>मुख्य पोर्टल</a>\n'));
    assert.ok(html.includes('<a href="/ropani divider/index.html" aria-current="page" class="flex items-center gap-3 px-3 py-2 rounded bg-indigo-600 text-white font-semibold"><i class="fa-solid fa-divide w-4"></i>क्षेत्रफल बाँडफाँड</a>'));
    assert.match(html, /<\/nav>\n {2}<div id="own-block"><\/div>\n {2}<div class="px-5 py-4 border-t[^"]*">/, 'own blocks stand between the links and the contacts');
    for (const token of ['@@ZELVOR_CONTACT_SOCIAL_URL@@', '@@ZELVOR_CONTACT_VIDEO_URL@@', '@@ZELVOR_CONTACT_EMAIL@@']) assert.ok(html.includes(token), token);
    assert.match(html, /<\/aside>\n<main><\/main>$/);
    assert.ok(!html.includes('data-sidebar') && !html.includes('data-icon'));
  });

  test('data-current highlights without claiming the page; contacts follow data-contacts', () => {
    const aside = (options) => withSidebars(`<aside id="sidebar" data-sidebar="revenue" data-title="T"${options}>\n  <a href="index.html" data-current>हब</a>\n</aside>`);
    const plain = aside('');
    assert.ok(plain.includes('<a href="index.html" class="block px-4 py-2 rounded-lg bg-blue-600 text-white">हब</a>'));
    assert.ok(plain.includes('सम्पर्कको लागि'));
    assert.ok(!aside(' data-contacts="none"').includes('@@ZELVOR_CONTACT'));
    const hub = (options) => withSidebars(`<aside id="sidebar" data-sidebar="hub" data-title="T"${options}>\n  <a href="/" data-icon="x">क</a>\n</aside>`);
    assert.ok(!hub('').includes('सम्पर्कको लागि'));
    assert.ok(hub(' data-contacts="titled"').includes('सम्पर्कको लागि'));
  });

  const failures = [
    ['a look that does not exist', '<aside id="sidebar" data-sidebar="nope" data-title="T">\n  <a href="/" data-icon="x">क</a>\n</aside>', /no side bar look "nope"/],
    ['a link without its icon', '<aside id="sidebar" data-sidebar="malpot" data-title="T">\n  <a href="/">क</a>\n</aside>', /the link "क" needs a data-icon/],
    ['an icon look without the heading icon', '<aside id="sidebar" data-sidebar="frame" data-title="T">\n  <a href="/" data-icon="x">क</a>\n</aside>', /needs data-title-icon/],
    ['no links', '<aside id="sidebar" data-sidebar="hub" data-title="T">\n  <div></div>\n</aside>', /lists no links/],
    ['an aside it cannot read', '<aside id="sidebar" data-sidebar="hub" data-title="T"><a href="/" data-icon="x">क</a></aside>', /not one the build can read/],
  ];
  for (const [name, page, message] of failures) {
    test(`stops the build: ${name}`, () => {
      const result = runStep('sidebar.mjs', { 'tool/page.html': page });
      assert.equal(result.status, 1);
      assert.match(result.stderr, /^build-site: tool\/page\.html: /m);
      assert.match(result.stderr, message);
    });
  }
});

describe('the page-script rule', async () => {
  const { scriptFaults } = await import('../../scripts/site/page-scripts.mjs');
  test('a page whose only script is one module by src is sound', () => {
    assert.deepEqual(scriptFaults('<head></head><body><p>x</p><script type="module" src="./page.js"></script></body>'), []);
    assert.deepEqual(scriptFaults('<p>a page with no script</p>'), []);
  });
  for (const [html, fault] of [
    ['<script type="module">import "./a.js";</script>', 'inline script'],
    ['<script src="/lucide.js" defer></script>', 'a script that is not a module'],
    ['<script type="module" src="./page.js"></script><script type="module" src="./b.js"></script>', '2 script tags (one module script is the page\'s only script)'],
    ['<button type="button" onclick="go()">x</button>', 'an inline onclick handler'],
  ]) {
    test(`refuses ${fault}`, () => assert.ok(scriptFaults(html).includes(fault), scriptFaults(html).join('; ')));
  }
});
