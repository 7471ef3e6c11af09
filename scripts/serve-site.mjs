#!/usr/bin/env node
// Serves a static site on 127.0.0.1, for ./run web and the page's tests, as
// a static host does: every response has a validator (ETag) and asks to be
// revalidated (no-cache), a request with the same ETag gets 304 and no body,
// and a client that accepts gzip gets the body gzipped at level 9.
// Usage: serve-site.mjs DIR [PORT] [PREFIX]
//   PORT 0 (the default) takes a free port; PREFIX (default "/") is the
//   sub-path under which the site lives. The first line printed is the
//   site's address. Files outside DIR are never served. With
//   PIRWEN_SERVE_LOG set to a file, each answer appends a line to it:
//   "STATUS BODY-BYTES PATH".
import { createHash } from 'node:crypto';
import { appendFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const [root = '.', port = '0', prefix = '/'] = process.argv.slice(2);
const base = resolve(root);
const types = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.svg': 'image/svg+xml',
};

// A file's body as sent, plain and gzipped, with its ETag; kept while the
// file is unchanged.
const bodies = new Map();
async function body(file) {
  const { mtimeMs, size } = await stat(file);
  const known = bodies.get(file);
  if (known && known.mtimeMs === mtimeMs && known.size === size) return known;
  const plain = await readFile(file);
  const entry = { mtimeMs, size, plain, gzipped: gzipSync(plain, { level: 9 }),
                  etag: `"${createHash('sha256').update(plain).digest('base64url')}"` };
  bodies.set(file, entry);
  return entry;
}

const log = process.env.PIRWEN_SERVE_LOG;
function send(request, response, status, headers = {}, content = undefined) {
  response.writeHead(status, headers);
  const sent = request.method === 'HEAD' ? undefined : content;
  response.end(sent);
  if (log) appendFileSync(log, `${status} ${sent?.length ?? 0} ${request.url}\n`);
}

// Whether a client takes gzip (RFC 9110, Accept-Encoding): a "gzip" entry,
// or else a "*", whose weight is not 0.
function acceptsGzip(header = '') {
  let any = false;
  for (const entry of header.split(',')) {
    const [name, ...parameters] = entry.trim().toLowerCase().split(';').map((part) => part.trim());
    const q = parameters.find((parameter) => parameter.startsWith('q='));
    const weight = q === undefined ? 1 : Number(q.slice(2));
    if (name === 'gzip' || name === 'x-gzip') return weight > 0;
    if (name === '*') any = weight > 0;
  }
  return any;
}

// One request. Anything it cannot make sense of (a bad %-escape, a path that
// is no text) is a bad request; the server goes on serving.
async function answer(request, response) {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  if (!path.startsWith(prefix)) {
    send(request, response, 404);
    return;
  }
  let file = resolve(join(base, path.slice(prefix.length)));
  if (file !== base && !file.startsWith(base + sep)) {
    send(request, response, 403);
    return;
  }
  let entry;
  try {
    if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
    entry = await body(file);
  } catch {
    send(request, response, 404);
    return;
  }
  const headers = { 'Cache-Control': 'no-cache', ETag: entry.etag, Vary: 'Accept-Encoding' };
  if (request.headers['if-none-match']?.split(/\s*,\s*/).includes(entry.etag)) {
    send(request, response, 304, headers);
    return;
  }
  headers['Content-Type'] = types[extname(file)] ?? 'application/octet-stream';
  const gzip = acceptsGzip(request.headers['accept-encoding']);
  if (gzip) headers['Content-Encoding'] = 'gzip';
  send(request, response, 200, headers, gzip ? entry.gzipped : entry.plain);
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) send(request, response, 400);
    else response.end();
  });
});

server.listen(Number(port), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}${prefix}`);
});
