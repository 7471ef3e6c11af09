#!/usr/bin/env node
// How soon the page works: in headless Chromium, the time from the start of
// navigation until a click on "7" shows "7" in the display. The click comes
// as soon as a first paint has happened and "7" has a box on screen, by the
// mouse at its centre, not when Playwright deems the key actionable; a
// click whose "7" never shows within 10 s is counted as lost. Two baselines,
// measured the same way: the bare page (bench/web/bare-page.html: the same
// controls positioned by a style element in the page, requesting nothing but
// itself, and a three-line inline script that writes the clicked caption),
// and Pirwen's own page without its scripts (its stylesheet kept), which
// shows the scripts' own cost. Runs interleave; cold loads use a fresh
// profile, warm ones a profile whose service worker (Pirwen) or HTTP cache
// (the baselines) holds the site, and "slow phone" is a cold load with the
// processor 4 times slower and a network of 1.6 Mbit/s down, 750 kbit/s
// up, 150 ms latency. Prints medians and interquartile ranges.
//
// Usage: bench/web/first_paint.mjs [RUNS]   (31 unless given; after cmake --build --preset web)
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { serve, launch } = await import(join(root, 'tests/web/support.mjs'));
const runs = Number(process.argv[2] ?? 31);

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
cpSync(join(root, 'bench/web/bare-page.html'), join(folder, 'bare.html'));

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

// The time until "7" shows, or null when the click was lost.
async function measure(context, url, slow = false) {
  const tab = await context.newPage();
  if (slow) {
    const cdp = await context.newCDPSession(tab);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  }
  await tab.goto(url, { waitUntil: 'commit' });
  const centre = await (await tab.waitForFunction(() => {
    const key = document.getElementById('Button7');
    if (performance.getEntriesByType('paint').length === 0 || key === null) return null;
    const box = key.getBoundingClientRect();
    return box.width > 0 ? { x: box.x + box.width / 2, y: box.y + box.height / 2 } : null;
  }, null, { polling: 'raf' })).jsonValue();
  await tab.mouse.click(centre.x, centre.y);
  const shown = await tab.waitForFunction(() => window.sevenAt !== undefined, null, { timeout: 10000 })
    .then(() => true, () => false);
  const ms = shown ? await tab.evaluate(() => window.sevenAt) : null;
  await tab.close();
  return ms;
}

async function freshContext(serviceWorkers) {
  const context = await browser.newContext({ serviceWorkers });
  await context.addInitScript(recordSeven);
  return context;
}

const urls = { pirwen: `${server.url}index.html`, bare: `${server.url}bare.html`, baseline: `${server.url}baseline.html` };
const names = Object.keys(urls);
const warm = {};
for (const [name, url] of Object.entries(urls)) {
  warm[name] = await freshContext('allow');
  const tab = await warm[name].newPage();
  await tab.goto(url);
  if (name === 'pirwen') await tab.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await tab.close();
}

const loads = ['cold', 'warm', 'slow phone'];
const times = {};
for (const load of loads) for (const name of names) times[`${name} ${load}`] = [];
for (let i = 0; i < runs; ++i) {
  for (const name of names) {
    for (const slow of [false, true]) {
      const context = await freshContext('block');
      times[`${name} ${slow ? 'slow phone' : 'cold'}`].push(await measure(context, urls[name], slow));
      await context.close();
    }
    times[`${name} warm`].push(await measure(warm[name], urls[name]));
  }
}
await browser.close();
await server.stop();
rmSync(folder, { recursive: true, force: true });

const kept = (list) => [...list.filter((ms) => ms !== null)].sort((a, b) => a - b);
const at = (list, q) => kept(list)[Math.min(kept(list).length - 1, Math.floor(q * kept(list).length))];
const median = (list) => at(list, 0.5);
const spread = (list) => `${at(list, 0.25)?.toFixed(1)}–${at(list, 0.75)?.toFixed(1)}`;
const lost = (list) => list.length - kept(list).length;
console.log(`navigation to "7" shown, ms: medians (interquartile ranges) of ${runs} interleaved runs\n`);
console.log('| load | Pirwen | bare page | ratio | Pirwen without scripts | ratio | presses lost (Pirwen, bare, without) |');
console.log('|---|---|---|---|---|---|---|');
for (const load of loads) {
  const [p, b, s] = names.map((name) => times[`${name} ${load}`]);
  console.log(`| ${load} | ${median(p)?.toFixed(1)} (${spread(p)}) | ${median(b)?.toFixed(1)} (${spread(b)}) | ` +
    `${(median(p) / median(b)).toFixed(2)}× | ${median(s)?.toFixed(1)} (${spread(s)}) | ` +
    `${(median(p) / median(s)).toFixed(2)}× | ${lost(p)}, ${lost(b)}, ${lost(s)} |`);
}
