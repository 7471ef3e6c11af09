#!/usr/bin/env node
// How soon the page works: in headless Chromium, the time from the start of
// navigation until a click on "7" shows "7" in the display. The click comes
// as soon as the key exists (a key pressed before the module is ready waits
// for it). The baseline is a static page with the same controls and a
// three-line inline script that writes the clicked caption into the field,
// measured the same way. Runs interleave; cold loads use a fresh profile,
// warm ones a profile whose service worker (Pirwen) or HTTP cache (the
// baseline) holds the site.
//
// Usage: bench/web/first_paint.mjs [RUNS]   (after cmake --build --preset web)
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { serve, launch } = await import(join(root, 'tests/web/support.mjs'));
const runs = Number(process.argv[2] ?? 9);

// The site, and the baseline page beside it.
const folder = mkdtempSync(join(tmpdir(), 'pirwen-paint-'));
cpSync(join(root, 'build-web/site'), folder, { recursive: true });
const page = readFileSync(join(folder, 'index.html'), 'utf8');
const baseline = page
  .replace(/\s*<meta http-equiv="Content-Security-Policy"[^>]*>/, '')
  .replace(/\s*<link rel="(modulepreload|preload)"[^>]*>/g, '')
  .replace(/\s*<script>[\s\S]*?<\/script>/, '')  // the keeper of early presses
  .replace(/\s*<script type="module"[^>]*><\/script>/, '')
  .replace('</body>', `<script>
document.getElementById('client').addEventListener('click', (event) => {
  if (event.target.dataset.key !== undefined) document.getElementById('Edit1').value += event.target.textContent; });
</script>
</body>`);
writeFileSync(join(folder, 'baseline.html'), baseline);

const server = await serve(folder);
const browser = await launch();

// Records when the display first shows "7", on the page's own clock, whose
// origin is the start of navigation.
const recordSeven = () => {
  const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
  Object.defineProperty(HTMLInputElement.prototype, 'value', {
    get() { return value.get.call(this); },
    set(text) { value.set.call(this, text); if (text === '7' && window.sevenAt === undefined) window.sevenAt = performance.now(); },
  });
};

async function measure(context, url) {
  const tab = await context.newPage();
  await tab.goto(url, { waitUntil: 'commit' });
  await tab.click('#Button7');
  await tab.waitForFunction(() => window.sevenAt !== undefined);
  const ms = await tab.evaluate(() => window.sevenAt);
  await tab.close();
  return ms;
}

async function freshContext(serviceWorkers) {
  const context = await browser.newContext({ serviceWorkers });
  await context.addInitScript(recordSeven);
  return context;
}

const urls = { pirwen: `${server.url}index.html`, baseline: `${server.url}baseline.html` };
const warm = {};
for (const [name, url] of Object.entries(urls)) {
  warm[name] = await freshContext('allow');
  const tab = await warm[name].newPage();
  await tab.goto(url);
  if (name === 'pirwen') await tab.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await tab.close();
}

const times = { 'pirwen cold': [], 'baseline cold': [], 'pirwen warm': [], 'baseline warm': [] };
for (let i = 0; i < runs; ++i) {
  for (const name of ['pirwen', 'baseline']) {
    const context = await freshContext('block');
    times[`${name} cold`].push(await measure(context, urls[name]));
    await context.close();
    times[`${name} warm`].push(await measure(warm[name], urls[name]));
  }
}
await browser.close();
await server.stop();
rmSync(folder, { recursive: true, force: true });

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`navigation to "7" shown, ms, medians of ${runs} interleaved runs\n`);
console.log('| load | Pirwen | baseline | ratio |');
console.log('|---|---|---|---|');
for (const load of ['cold', 'warm']) {
  const p = median(times[`pirwen ${load}`]);
  const b = median(times[`baseline ${load}`]);
  console.log(`| ${load} | ${p.toFixed(1)} | ${b.toFixed(1)} | ${(p / b).toFixed(2)}× |`);
}
