// The page's static server (scripts/serve-site.mjs): requests that cannot be
// turned into a file are refused with a 4xx status, nothing outside the site
// is served, and the server goes on serving the page; and it answers as a
// static host does, with validators and gzip.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { basename, dirname, join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';

import { site } from './support.mjs';

let server;
before(async () => { server = await site(); });
after(async () => { await server?.stop(); });

// The raw request line, as a client may send it, unchecked; resolves to
// { status, headers, body }, or { status: 'closed' } when the server closes
// the connection instead of answering.
function get(path, headers = {}) {
  const { hostname, port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = request({ hostname, port, path, method: 'GET', headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const bytes = Buffer.concat(chunks);
        resolve({ status: response.statusCode, headers: response.headers, bytes, body: bytes.toString('utf8') });
      });
    });
    req.on('error', (error) => (error.code === 'ECONNRESET' ? resolve({ status: 'closed', body: '' }) : reject(error)));
    req.end();
  });
}

test('bad requests are refused, and the page is still served after them', async () => {
  const prefix = new URL(server.url).pathname;
  const cases = [
    ['a bad %-escape', `${prefix}%zz`, 400],
    ['a truncated UTF-8 escape', `${prefix}%E2%82`, 400],
    ['a way out of the site', `${prefix}..%2F..%2F..%2F..%2Fetc%2Fpasswd`, 403],
    // Node's own limit on a request's head: 431, or the connection closed.
    ['a 64 KB path', `${prefix}${'a'.repeat(65536)}`, [431, 'closed']],
  ];
  for (const [what, path, status] of cases) {
    const answer = await get(path);
    assert.ok([status].flat().includes(answer.status), `${what}: ${answer.status}`);
    assert.doesNotMatch(answer.body, /root:/, what);
  }
  const page = await get(prefix);
  assert.equal(page.status, 200);
  assert.match(page.body, /<title>/);
});

test('nothing is served from a neighbouring folder whose name begins with the site folder\'s', async () => {
  // The site's folder is .../X; .../X-secret beside it shares its beginning.
  const neighbour = join(dirname(server.folder), `${basename(server.folder)}-secret`);
  mkdirSync(neighbour, { recursive: true });
  writeFileSync(join(neighbour, 'secret.txt'), 'the neighbour\'s secret');
  try {
    const prefix = new URL(server.url).pathname;
    for (const path of [`${prefix}..%2F${basename(neighbour)}%2Fsecret.txt`,
      `${prefix}%2E%2E%2F${basename(neighbour)}%2Fsecret.txt`, `${prefix}..%5C${basename(neighbour)}%5Csecret.txt`]) {
      const answer = await get(path);
      assert.ok([403, 404].includes(answer.status), `${path}: ${answer.status}`);
      assert.doesNotMatch(answer.body, /secret/, path);
    }
  } finally {
    rmSync(neighbour, { recursive: true, force: true });
  }
});

test('each of the site\'s files goes with its content type', async () => {
  const prefix = new URL(server.url).pathname;
  const types = {
    '': 'text/html; charset=utf-8', 'index.html': 'text/html; charset=utf-8',
    'app.js': 'text/javascript; charset=utf-8', 'Pirwen.js': 'text/javascript; charset=utf-8',
    'sw.js': 'text/javascript; charset=utf-8', 'app.css': 'text/css; charset=utf-8',
    'Pirwen.wasm': 'application/wasm', 'manifest.webmanifest': 'application/manifest+json',
    'icons/pirwen-192.png': 'image/png',
  };
  for (const [file, type] of Object.entries(types)) {
    const answer = await get(`${prefix}${file}`);
    assert.equal(answer.status, 200, file);
    assert.equal(answer.headers['content-type'], type, file || 'the folder');
  }
});

test('a client that accepts only identity gets the body as it is', async () => {
  const path = `${new URL(server.url).pathname}Pirwen.wasm`;
  const answer = await get(path, { 'Accept-Encoding': 'identity' });
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['content-encoding'], undefined);
  assert.deepEqual([...answer.bytes.subarray(0, 4)], [0x00, 0x61, 0x73, 0x6d]);  // "\0asm"
  const none = await get(path, { 'Accept-Encoding': 'gzip;q=0, identity' });
  assert.equal(none.headers['content-encoding'], undefined, 'gzip refused with q=0');
});

test('every answer has a validator, a match is a 304 with no body, and a client that takes gzip gets it', async () => {
  const path = `${new URL(server.url).pathname}app.js`;
  const plain = await get(path);
  assert.equal(plain.status, 200);
  assert.equal(plain.headers['cache-control'], 'no-cache');
  assert.match(plain.headers.etag, /^"[\w-]+"$/);
  const again = await get(path, { 'If-None-Match': plain.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.bytes.length, 0);
  const zipped = await get(path, { 'Accept-Encoding': 'gzip, br' });
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  assert.ok(zipped.bytes.length < plain.bytes.length);
  assert.deepEqual(gunzipSync(zipped.bytes), plain.bytes);
});
