// Starts the real program in --serve mode on a free loopback port.
import { spawn } from 'node:child_process';
import { binary } from './window.js';

export function startServe(exe = binary) {
  return new Promise((resolve, reject) => {
    const child = spawn(exe, ['--serve', '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('exit', (status) => reject(new Error(`zelvor --serve ended with ${status}: ${stderr}`)));
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (!match) return;
      child.removeAllListeners('exit');
      resolve({
        url: match[0],
        port: Number(match[1]),
        stop: () => new Promise((done) => {
          if (child.exitCode !== null) { done(child.exitCode); return; }
          child.once('exit', (status) => done(status));
          child.kill('SIGTERM');
        }),
      });
    });
  });
}
