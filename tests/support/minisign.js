// Minisign signature files made with the test-only update key, for serving
// signed updates to the test-driving build.
import { createHash, createPrivateKey, sign } from 'node:crypto';
import { readFileSync } from 'node:fs';

const fixtures = new URL('../fixtures/update/', import.meta.url);
const secretKey = createPrivateKey(readFileSync(new URL('test-update-key.pem', fixtures)));
const keyId = Buffer.from(readFileSync(new URL('test-update-key.id', fixtures), 'utf8').trim(), 'hex');

// The Base64-encoded .minisig text, as an update manifest carries it.
export function signatureFor(bytes, trusted = 'timestamp:1 file:zelvor') {
  const hash = createHash('blake2b512').update(bytes).digest();
  const signature = sign(null, hash, secretKey);
  const line = Buffer.concat([Buffer.from('ED'), keyId, signature]).toString('base64');
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), secretKey).toString('base64');
  const file = `untrusted comment: signature from minisign secret key\n${line}\ntrusted comment: ${trusted}\n${global}\n`;
  return Buffer.from(file).toString('base64');
}
