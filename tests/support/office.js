// Opens a document with LibreOffice, as an office's word processor would, and
// returns what it made of it: the Word exports of the drafting pages are HTML
// files named .doc, and this proves a real word processor reads them.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

// Text filters that keep Devanagari intact.
const FILTERS = { txt: 'txt:Text (encoded):UTF8' };

/**
 * Converts `inputPath` with `soffice --headless --convert-to` and returns the
 * converted file's contents: text for 'txt' (the default), a Buffer otherwise.
 * Each call uses a profile folder of its own, so calls may run side by side.
 */
export async function convertWithOffice(inputPath, format = 'txt') {
  const work = await mkdtemp(path.join(tmpdir(), 'zelvor-office-'));
  try {
    const out = path.join(work, 'out');
    const profile = `file://${path.join(work, 'profile')}`;
    await run(
      'soffice',
      [`-env:UserInstallation=${profile}`, '--headless', '--norestore', '--convert-to', FILTERS[format] ?? format,
        '--outdir', out, inputPath],
      { timeout: 180_000 },
    );
    const produced = await readdir(out);
    if (produced.length !== 1) throw new Error(`LibreOffice produced ${produced.length} files from ${inputPath}`);
    const bytes = await readFile(path.join(out, produced[0]));
    return format === 'txt' ? bytes.toString('utf8').replace(/^\uFEFF/, '') : bytes;
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}
