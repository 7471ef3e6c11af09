// The page as a site: what a first visit receives, a service worker that
// refuses a file not of its build, and Chromium's own check that it
// installs as an app. Working offline after one visit is checked in every
// engine, in engines.test.mjs.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';

import { clickKeys, closeSiteAndBrowser, displayText, front, launchPersistent, serve, siteAndBrowser, unpackSite } from './support.mjs';

let server, browser;
before(async () => ({ server, browser } = await siteAndBrowser()));
after(() => closeSiteAndBrowser({ server, browser }));

// The server's own count of what it sent: the gzip -9 body of every answer
// (a 304 has none), to the page and to its service worker alike.
test('a first visit, its service worker\'s install included, receives at most 40 KB', async () => {
  const folder = unpackSite();
  const log = join(folder, '..', `${basename(folder)}.log`);
  process.env.PIRWEN_SERVE_LOG = log;
  const own = await serve(folder);
  delete process.env.PIRWEN_SERVE_LOG;
  const context = await browser.newContext({ serviceWorkers: 'allow' });
  try {
    const page = await context.newPage();
    await page.goto(own.url, { waitUntil: 'load' });
    await page.evaluate(async () => {
      await (await import('./app.js')).testing.ready;
      await navigator.serviceWorker.ready;  // installed: every file checked and cached
    });
    // Chromium fetches the manifest only when it looks for an app to
    // install; a browser that fetches it at load receives it too.
    const answers = () => readFileSync(log, 'utf8').trim().split('\n').map((line) => line.split(' '));
    if (!answers().some(([, , path]) => path.endsWith('manifest.webmanifest'))) {
      await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.arrayBuffer()));
    }
    let total = 0;
    const rows = [];
    for (const [status, bytes, path] of answers()) {
      total += Number(bytes);
      rows.push(`${path.split('/').pop() || '(page)'} ${status} ${bytes}`);
    }
    console.log(`first visit, gzipped: ${rows.join(', ')}; total ${total} bytes`);
    for (const needed of ['(page)', 'app.css', 'app.js', 'Pirwen.js', 'Pirwen.wasm', 'sw.js']) {
      assert.ok(rows.some((row) => row.startsWith(`${needed} 200 `)), `${needed} received`);
    }
    assert.ok(answers().some(([status]) => status === '304'), 'the worker revalidates what the page fetched');
    assert.ok(total <= 40_000, `${total} bytes`);
  } finally {
    await context.close();
    await own.stop();
    rmSync(folder, { recursive: true, force: true });
    rmSync(log, { force: true });
  }
});

// A site of the test's own, unpacked (and changed by change), served, and a
// page of a fresh profile on it, service workers allowed; all gone after t.
// With answer, the page goes through a front server (front() in
// support.mjs) that answer(front, folder) prepares.
async function ownSite(t, change = () => {}, answer = null) {
  const folder = unpackSite();
  change(folder);
  const own = await serve(folder);
  t.after(async () => { await own.stop(); rmSync(folder, { recursive: true, force: true }); });
  let url = own.url;
  if (answer) {
    const fronted = await front(own.url);
    t.after(() => fronted.close());
    answer(fronted, folder);
    url = fronted.url;
  }
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(url);
  return { own, page, folder };
}

// app.css changed in an unpacked site, its hash in sw.js left as it was: a
// file that is not of its build.
function changeStyleSheet(folder) {
  const css = join(folder, 'app.css');
  writeFileSync(css, `${readFileSync(css, 'utf8')}\n/* another build */\n`);
}

// The page's own registration, once its worker has settled: [state, caches].
function settledWorker(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.register('sw.js');
    const worker = registration.installing ?? registration.waiting ?? registration.active;
    await new Promise((resolve) => {
      const settled = () => worker.state === 'redundant' || worker.state === 'activated';
      if (settled()) resolve();
      worker.addEventListener('statechange', () => { if (settled()) resolve(); });
    });
    return [worker.state, await caches.keys()];
  });
}

for (const [what, change, answer] of [
  ['that is not of its build', changeStyleSheet, null],
  // The icon as built, but with "Vary: *", which no cache stores.
  ['that cannot be stored', undefined, (fronted, folder) => fronted.replace('pirwen-512.png', 'image/png',
    readFileSync(join(folder, 'icons/pirwen-512.png')), { Vary: '*' })],
]) {
  test(`a file ${what} is not installed, and no cache of that build exists`, async (t) => {
    const { page } = await ownSite(t, change, answer);
    assert.deepEqual(await settledWorker(page), ['redundant', []]);
    await clickKeys(page, '6 * 7 =');
    assert.equal(await displayText(page), '42', 'the page works from the network');
  });
}

test('offline, the page asked for with a query is the cached page', async (t) => {
  const { own, page } = await ownSite(t);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60_000 });
  await own.stop();
  await page.goto(`${own.url}index.html?from=home`);
  await clickKeys(page, '6 * 7 =');
  assert.equal(await displayText(page), '42');
});

// Build B from an unpacked build A in place: app.css changed, and sw.js
// with that file's new hash and a cache name of its own, as a build makes.
function makeBuildB(folder) {
  const css = join(folder, 'app.css');
  const before = createHash('sha256').update(readFileSync(css)).digest('hex');
  changeStyleSheet(folder);
  const after = createHash('sha256').update(readFileSync(css)).digest('hex');
  const sw = join(folder, 'sw.js');
  const text = readFileSync(sw, 'utf8');
  const build = /const BUILD = '(pirwen-[^']+)';/.exec(text)[1];
  assert.ok(text.includes(before), 'sw.js lists app.css by its hash');
  writeFileSync(sw, text.replace(before, after).replace(`'${build}'`, `'${build}-b'`));
  return { a: build, b: `${build}-b` };
}

test('build B waits while a page of build A is open, and once it takes over only its cache is left', async (t) => {
  const { own, page, folder } = await ownSite(t);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60_000 });
  const scope = ` ${await page.evaluate(async () => (await navigator.serviceWorker.ready).scope)}`;
  const { a: buildA, b: buildB } = makeBuildB(folder);
  const [a, b] = [buildA + scope, buildB + scope];
  // Caches that are not this site's: another application's, and another
  // Pirwen's under another path of the origin; and an older build of this
  // site's, which goes when B takes over.
  const others = ['another application', `pirwen-0.9.0 ${new URL('../elsewhere/', own.url)}`];
  const older = `pirwen-0.9.0${scope}`;
  await page.evaluate((names) => Promise.all(names.map((name) => caches.open(name))), [...others, older]);
  // The open page of A looks for an update: B installs, and waits.
  const waiting = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing ?? registration.waiting;
    if (!worker) return 'no new worker';
    await new Promise((resolve) => {
      if (worker.state === 'installed' || worker.state === 'redundant') resolve();
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' || worker.state === 'redundant') resolve();
      });
    });
    return [worker.state, registration.waiting === worker, (await caches.keys()).sort()];
  });
  assert.deepEqual(waiting, ['installed', true, [a, b, older, ...others].sort()], 'B installed and waiting beside A');
  assert.doesNotMatch(await page.evaluate(() => fetch('app.css').then((r) => r.text())), /another build/,
    'the open page of A still gets A\'s files');
  // With no page of A left, B takes over: a new page gets B's files, and A's cache is gone.
  const context = page.context();
  await page.close();
  const next = await context.newPage();
  await next.goto(own.url);
  const deadline = Date.now() + 30_000;
  let left;
  const expected = [b, ...others].sort();
  while ((left = (await next.evaluate(() => caches.keys())).sort()).join() !== expected.join() && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual(left, expected, 'of this site\'s caches only B\'s is left; the others are kept');
  assert.match(await next.evaluate(() => fetch('app.css').then((r) => r.text())), /another build/);
  assert.equal(await next.evaluate(() => navigator.serviceWorker.controller?.state), 'activated');
});

test('the page works where the service worker cannot register', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.route('**/sw.js', (route) => route.fulfill({ status: 404 }));
  await page.goto(server.url);
  await clickKeys(page, '6 * 7 =');
  assert.equal(await displayText(page), '42');
  await context.close();
});

// Chromium's installability errors for the page, in a profile of its own;
// manifest, when given, replaces the site's.
async function installabilityErrors(t, manifest) {
  const { context, close } = await launchPersistent();
  t.after(close);
  const page = context.pages()[0] ?? await context.newPage();
  if (manifest) {
    await page.route('**/manifest.webmanifest', (route) => route.fulfill({
      status: 200, contentType: 'application/manifest+json', body: JSON.stringify(manifest) }));
  }
  await page.goto(server.url, { waitUntil: 'load' });
  const session = await context.newCDPSession(page);
  const { installabilityErrors: errors } = await session.send('Page.getInstallabilityErrors');
  return errors.map((error) => error.errorId);
}

test('Chromium finds the page installable, and names the fault of a broken manifest', async (t) => {
  assert.deepEqual(await installabilityErrors(t), []);
  // The negative control: the same manifest without "display".
  const manifest = JSON.parse(readFileSync(join(server.folder, 'manifest.webmanifest'), 'utf8'));
  delete manifest.display;
  const errors = await installabilityErrors(t, manifest);
  console.log(`installability errors without "display": ${errors.join(', ')}`);
  assert.ok(errors.some((id) => /display/.test(id)), errors.join(', '));
});
