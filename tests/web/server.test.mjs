// The page's static server (scripts/serve-site.mjs): requests that cannot be
// turned into a file are refused with a 4xx status, nothing outside the site
// is served, and the server goes on serving the page; and it answers as a
// static host does, with validators and gzip.
import assert from 'node:assert/strict';
import { request } from 'node:http';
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
