// What the page's tests share: the site unpacked from its zip, a server of
// the test's own on a free port of 127.0.0.1, and Debian's Chromium driven
// by playwright-core. Every process a test starts is ended by its id.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const prefix = '/apps/pirwen/';  // a sub-path: every address of the site is relative

// The browser binary of Debian's package, not its wrapper script, which adds
// flags of its own.
export const chromiumBinary = process.env.PIRWEN_CHROMIUM ?? '/usr/lib/chromium/chromium';

// Flags for this machine: no sandbox as root, and no background connections
// to hosts that the closed network refuses.
export const chromiumArgs = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'];

export function zipPath() {
  const zip = process.env.PIRWEN_WEB_ZIP;
  if (!zip) throw new Error('PIRWEN_WEB_ZIP is not set: the path of Pirwen-<version>-web.zip');
  return zip;
}

// Unpacks the zip into a new folder; returns the folder.
export function unpackSite() {
  const folder = mkdtempSync(join(tmpdir(), 'pirwen-site-'));
  execFileSync('python3', ['-m', 'zipfile', '-e', zipPath(), folder]);
  return folder;
}

// Every server a test started, ended by its id when the test process exits,
// also after a failure that skipped its stop().
const servers = new Set();
process.on('exit', () => {
  for (const pid of servers) {
    try { process.kill(pid, 'SIGTERM'); } catch { /* already ended */ }
  }
});

// Starts scripts/serve-site.mjs on a free port; resolves to { url, stop }.
export function serve(folder) {
  return new Promise((resolveServer, reject) => {
    const server = spawn(process.execPath, [join(root, 'scripts/serve-site.mjs'), folder, '0', prefix],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.stdout.setEncoding('utf8');
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      if (out.includes('\n')) {
        // Nothing more is read, and the server does not keep this process alive.
        server.stdout.destroy();
        server.unref();
        servers.add(server.pid);
        resolveServer({
          url: line,
          stop: () => new Promise((done) => {
            servers.delete(server.pid);
            if (server.exitCode !== null || server.signalCode !== null) { done(); return; }
            server.ref();  // held until it has ended
            server.once('exit', () => done());
            process.kill(server.pid, 'SIGTERM');
          }),
        });
      }
    });
  });
}

export async function launch(options = {}) {
  return chromium.launch({ executablePath: chromiumBinary, args: chromiumArgs, ...options });
}

// A persistent context (a profile of its own): Chromium's installability
// check works only there. Returns { context, close }.
export async function launchPersistent(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'pirwen-profile-'));
  const context = await chromium.launchPersistentContext(profile,
    { executablePath: chromiumBinary, args: chromiumArgs, ...options });
  return { context, close: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); } };
}

// The site served from the unpacked zip, for one test file: { url, stop }.
export async function site() {
  const folder = unpackSite();
  const server = await serve(folder);
  return {
    folder,
    url: server.url,
    stop: async () => { await server.stop(); rmSync(folder, { recursive: true, force: true }); },
  };
}

// The ids of the page's controls, in tab order.
export const tabOrder = ['Button1', 'Button2', 'Button3', 'Button4', 'Button5', 'Button6', 'Button7', 'Button8',
  'Button9', 'Button10', 'Button11', 'Button12', 'Button13', 'Button14', 'Button15', 'Button16', 'Edit1',
  'Button17', 'Button18', 'Button19', 'Button20', 'Button21', 'Button22'];

// The id of the key with a caption.
export const keyId = {
  1: 'Button1', 2: 'Button2', 3: 'Button3', 4: 'Button4', 5: 'Button5', 6: 'Button6', 7: 'Button7', 8: 'Button8',
  9: 'Button9', 0: 'Button10', '.': 'Button11', '=': 'Button12', '/': 'Button13', '*': 'Button14', '-': 'Button15',
  '+': 'Button16', clear: 'Button17', '1/x': 'Button18', x2: 'Button19', 'x½': 'Button20', '%': 'Button21',
  '±': 'Button22',
};

// The accessible name of the key with a caption: its caption, or the
// words that say it.
export const keyName = {
  1: '1', 2: '2', 3: '3', 4: '4', 5: '5', 6: '6', 7: '7', 8: '8', 9: '9', 0: '0', '.': 'decimal point',
  '=': 'equals', '/': 'divide', '*': 'multiply', '-': 'subtract', '+': 'add', clear: 'clear',
  '1/x': '1/x, reciprocal', x2: 'x2, square', 'x½': 'x½, square root', '%': 'percent', '±': 'plus or minus',
};

// Clicks the keys of a blank-separated sequence of captions.
export async function clickKeys(page, sequence) {
  for (const caption of sequence.split(' ').filter(Boolean)) await page.click(`#${keyId[caption]}`);
}

// The display's text once every queued key is done.
export async function displayText(page) {
  await page.evaluate(async () => (await import('./app.js')).testing.settled());
  return page.inputValue('#Edit1');
}

// The site served and Chromium started, for the tests of one file.
export async function siteAndBrowser() {
  return { server: await site(), browser: await launch() };
}

export async function closeSiteAndBrowser({ server, browser }) {
  await browser?.close();
  await server?.stop();
}

// A server in front of a site's server, on a port of its own (and so an
// origin of its own, with no service worker of another check's): it
// passes every request on unchanged, except that it can hold the answers for
// a path until released, answer a path with a body of its own, or, offline,
// refuse every connection as an unreachable host does.
//   const f = await front(server.url);
//   const release = f.hold('app.js');  f.replace('Pirwen.wasm', 'application/wasm', bytes);
//   f.goOffline();  await f.close();
export function front(upstream) {
  const target = new URL(upstream);
  const holds = new Map();
  const replacements = new Map();
  const sockets = new Set();
  const matching = (map, path) => [...map.keys()].find((end) => path.split('?')[0].endsWith(end));
  const proxy = createServer(async (request, response) => {
    const path = request.url;
    const held = matching(holds, path);
    if (held) await holds.get(held);
    const replaced = matching(replacements, path);
    if (replaced) {
      const { type, body, headers } = replacements.get(replaced);
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
      response.end(body);
      return;
    }
    const onward = httpRequest({ hostname: target.hostname, port: target.port, path, method: request.method,
      headers: request.headers }, (answer) => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    onward.on('error', () => response.destroy());
    request.pipe(onward);
  });
  let offline = false;
  const self = {
    goOffline() {
      offline = true;
      for (const socket of sockets) socket.destroy();
    },
    hold(end) {
      let release;
      holds.set(end, new Promise((resolve) => { release = resolve; }));
      return () => { holds.delete(end); release(); };
    },
    replace(end, type, body, headers = {}) { replacements.set(end, { type, body, headers }); },
    close: () => new Promise((done) => {
      for (const socket of sockets) socket.destroy();
      proxy.close(() => done());
    }),
  };
  proxy.on('connection', (socket) => {
    if (offline) { socket.destroy(); return; }
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
  });
  // A port this process has not used for a front before: a browser that
  // serves several checks keeps each origin's service worker.
  const listen = () => new Promise((resolve) => proxy.listen(0, '127.0.0.1', () => resolve(proxy.address().port)));
  return (async () => {
    let port;
    while (frontPorts.has(port = await listen())) await new Promise((done) => proxy.close(done));
    frontPorts.add(port);
    self.url = `http://127.0.0.1:${port}${target.pathname}`;
    return self;
  })();
}
const frontPorts = new Set();
