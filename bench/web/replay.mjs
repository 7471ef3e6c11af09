#!/usr/bin/env node
// How long a tape address of 10,000 keys takes to replay, in headless
// Chromium: from the start of navigation until every key of the tape is
// done, less the same page's load without a tape (its median), so what is
// left is the replay, with the page painting between batches of keys. The
// alternative in the same run is the same tape through the same replay on a
// page already loaded (testing.run), which shows what the address's own
// path adds. Two kinds of tape, neither with a failing key (a
// box would wait for a person): "=" repeated, and a typed 15-digit number
// and a key, over and over. Runs interleave; each load uses a fresh profile.
//
// Usage: bench/web/replay.mjs [RUNS]   (11 unless given; after cmake --build --preset web)
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { serve, launch } = await import(join(root, 'tests/web/support.mjs'));
const runs = Number(process.argv[2] ?? 11);

const folder = mkdtempSync(join(tmpdir(), 'pirwen-replay-'));
cpSync(join(root, 'build-web/site'), folder, { recursive: true });
const server = await serve(folder);
const browser = await launch();

// 10,000 tokens each.
const tapes = {
  '"=" repeated': `1 + 1${' ='.repeat(9997)}`,
  'typed numbers and keys': Array.from({ length: 5000 }, (_, i) => (i % 2 ? '"123456789012345" *' : '"0.5" +'))
    .join(' '),
};
for (const [kind, tape] of Object.entries(tapes)) {
  if (tape.split(' ').length !== 10000) throw new Error(`${kind}: ${tape.split(' ').length} tokens`);
}

// Navigation to the end of the page's work, ms; and the module's own time for the tape.
async function load(fragment) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const tab = await context.newPage();
  await tab.goto(server.url + fragment, { waitUntil: 'commit' });
  const ms = await tab.evaluate(async () => {
    for (;;) {  // until the page's script has run
      try {
        const { testing } = await import('./app.js');
        await testing.ready;
        await testing.settled();
        return performance.now();
      } catch { await new Promise((r) => setTimeout(r, 5)); }
    }
  });
  await context.close();
  return ms;
}
async function moduleAlone(tape) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const tab = await context.newPage();
  await tab.goto(server.url);
  const ms = await tab.evaluate(async (t) => {
    const { testing } = await import('./app.js');
    await testing.ready;
    const start = performance.now();
    await testing.run(t, '.');
    return performance.now() - start;
  }, tape);
  await context.close();
  return ms;
}

const times = { 'no tape': [] };
for (const kind of Object.keys(tapes)) { times[kind] = []; times[`${kind}, module alone`] = []; }
for (let run = 0; run < runs; ++run) {
  times['no tape'].push(await load(''));
  for (const [kind, tape] of Object.entries(tapes)) {
    times[kind].push(await load(`#tape=${encodeURIComponent(tape)}`));
    times[`${kind}, module alone`].push(await moduleAlone(tape));
  }
}
const version = browser.version();
await browser.close();
await server.stop();
rmSync(folder, { recursive: true, force: true });

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const base = median(times['no tape']);
console.log(`Chromium ${version}: replay of 10,000 tokens, ms, medians of ${runs} interleaved runs;` +
  ` the page's load without a tape, ${base.toFixed(1)} ms, subtracted\n`);
console.log('| tape | page (replay) | module alone | ratio | goal 1000 ms |');
console.log('|---|---|---|---|---|');
for (const kind of Object.keys(tapes)) {
  const page = median(times[kind]) - base;
  const alone = median(times[`${kind}, module alone`]);
  console.log(`| ${kind} | ${page.toFixed(1)} | ${alone.toFixed(1)} | ${(page / alone).toFixed(2)}× | ` +
    `${page <= 1000 ? 'met' : '**missed**'} |`);
}
