// The files under a folder of the site being built, for the build's steps.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

// Every file below `folder` whose name ends with `ending` (all files for '').
export function* filesUnder(folder, ending = '') {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) yield* filesUnder(path, ending);
    else if (entry.isFile() && entry.name.endsWith(ending)) yield path;
  }
}
