// The page's static server (scripts/serve-site.mjs) against requests that
// cannot be turned into a file: each is refused with a 4xx status, nothing
// outside the site is served, and the server goes on serving the page.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { after, before, test } from 'node:test';

import { site } from './support.mjs';

let server;
before(async () => { server = await site(); });
after(async () => { await server?.stop(); });

// The raw request line, as a client may send it, unchecked; resolves to
// { status, body }, or { status: 'closed' } when the server closes the
// connection instead of answering.
function get(path) {
  const { hostname, port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = request({ hostname, port, path, method: 'GET' }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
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
