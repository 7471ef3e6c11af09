// The page as a site: what a cold load fetches, working with no server after
// one visit, and Chromium's own check that it installs as an app.
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';

import { clickKeys, closeSiteAndBrowser, displayText, launchPersistent, serve, siteAndBrowser, unpackSite } from './support.mjs';

let server, browser;
before(async () => ({ server, browser } = await siteAndBrowser()));
after(() => closeSiteAndBrowser({ server, browser }));

test('a cold load fetches at most 40 KB, gzipped, before the first key works', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  const fetched = [];
  page.on('response', (response) => fetched.push(response));
  await page.goto(server.url, { waitUntil: 'load' });
  await page.evaluate(async () => (await import('./app.js')).testing.ready);
  let total = 0;
  const rows = [];
  for (const response of fetched) {
    const size = gzipSync(await response.body(), { level: 9 }).length;
    total += size;
    rows.push(`${new URL(response.url()).pathname.split('/').pop() || '(page)'} ${size}`);
  }
  // Chromium fetches the manifest only when it looks for an app to install;
  // a browser that fetches it at load counts it too.
  if (!rows.some((row) => row.startsWith('manifest.webmanifest '))) {
    const size = gzipSync(await (await page.request.get(`${server.url}manifest.webmanifest`)).body(), { level: 9 }).length;
    total += size;
    rows.push(`manifest.webmanifest ${size}`);
  }
  console.log(`first load, gzipped: ${rows.join(', ')}; total ${total} bytes`);
  for (const needed of ['(page)', 'app.css', 'app.js', 'Pirwen.js', 'Pirwen.wasm']) {
    assert.ok(rows.some((row) => row.startsWith(`${needed} `)), `${needed} fetched`);
  }
  assert.ok(total <= 40_000, `${total} bytes`);
  await context.close();
});

test('after one visit the page works with its server stopped', async (t) => {
  const folder = unpackSite();
  const own = await serve(folder);
  t.after(async () => { await own.stop(); rmSync(folder, { recursive: true, force: true }); });
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(own.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60_000 });
  await own.stop();
  await page.reload();
  await clickKeys(page, '1 + 2 =');
  assert.equal(await displayText(page), '3');
  await page.goto(`${own.url}#tape=${encodeURIComponent('2 x½')}`);
  await page.reload();
  assert.equal(await displayText(page), '1.4142135623731');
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
