// The loopback update endpoint of tests/windows/update.sh: serves the
// package given as the first argument and a manifest that offers it, in the
// shape the address names, signed with the test key. Prints its port.
//   /good/update.json      0.2.0, signed for the package
//   /rollback/update.json  0.0.9, signed
//   /none/update.json      204 No Content
//   /forged/update.json    0.2.0, its signed comment changed afterwards
//   /package.msi           the package
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { signatureFor } from '../support/minisign.js';

const packageBytes = readFileSync(process.argv[2]);
const manifest = (version, signed, url) => JSON.stringify({
  version,
  platforms: { 'windows-x86_64-msi': { url, signature: signatureFor(signed, `version:${version} file:zelvor`) } },
});

const server = createServer((req, res) => {
  const packageUrl = `http://127.0.0.1:${server.address().port}/package.msi`;
  const answers = {
    '/good/update.json': () => manifest('0.2.0', packageBytes, packageUrl),
    '/rollback/update.json': () => manifest('0.0.9', packageBytes, packageUrl),
    '/forged/update.json': () => manifest('0.2.0', packageBytes, packageUrl).replace(
      /"signature":"([^"]+)"/,
      (whole, encoded) => `"signature":"${Buffer.from(Buffer.from(encoded, 'base64').toString()
        .replace('version:0.2.0', 'version:0.3.0')).toString('base64')}"`,
    ),
  };
  console.error(`request ${req.method} ${req.url} ${req.headers.accept}`);
  if (req.url === '/package.msi') {
    res.setHeader('Content-Type', 'application/octet-stream');
    res.end(packageBytes);
  } else if (req.url === '/none/update.json') {
    res.statusCode = 204;
    res.end();
  } else if (answers[req.url]) {
    res.setHeader('Content-Type', 'application/json');
    res.end(answers[req.url]());
  } else {
    res.statusCode = 404;
    res.end();
  }
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
