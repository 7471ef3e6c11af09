#!/usr/bin/env node
// The web module's speed in Chromium against the native build, by
// kind: reading display texts, writing values, "=" with "+" pending, x½.
// Each kind runs in batches of at least 50 ms; the figure is the median of
// 9 batches, in ns per item. Both WebAssembly builds are timed: with
// unsigned __int128 (compiler-rt calls) and with the integer fallback.
//
// Usage: bench/web/run.mjs   (after cmake --build --preset web-bench and
//                              cmake --build --preset bench)
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve, chromiumArgs, chromiumBinary } = await import(join(root, 'tests/web/support.mjs'));

const KINDS = ['reading', 'writing', '= with + pending', 'x½'];

const native = new Map(execFileSync(join(root, 'build-bench/bench/web_module_bench')).toString().trim().split('\n')
  .map((line) => { const [kind, ns] = line.split('\t'); return [kind, Number(ns)]; }));

const server = await serve(join(root, 'build-web-bench/bench/web/site'));
const browser = await chromium.launch({ executablePath: chromiumBinary, args: chromiumArgs });
const page = await browser.newPage();
await page.goto(`${server.url}bench.html`);
const wasm = {};
for (const variant of ['int128', 'no_int128']) {
  wasm[variant] = await page.evaluate(async ([name, kinds]) => {
    const create = (await import(`./module_bench_${name}.js`)).default;
    const module = await create();
    const out = [];
    for (let kind = 0; kind < kinds; ++kind) {
      let rounds = 1;
      for (;;) {
        const start = performance.now();
        module._bench_run(kind, rounds);
        if (performance.now() - start >= 50) break;
        rounds *= 2;
      }
      const perItem = [];
      for (let i = 0; i < 9; ++i) {
        const start = performance.now();
        module._bench_run(kind, rounds);
        perItem.push(((performance.now() - start) * 1e6) / (rounds * module._bench_items(kind)));
      }
      perItem.sort((a, b) => a - b);
      out.push(perItem[4]);
    }
    return out;
  }, [variant, KINDS.length]);
}
await browser.close();
await server.stop();

const chromiumVersion = execFileSync(chromiumBinary, ['--version']).toString().trim();
console.log(`${chromiumVersion}; ns per item, medians of 9 batches\n`);
console.log('| kind | native | wasm, __int128 | ratio | wasm, no __int128 | ratio |');
console.log('|---|---|---|---|---|---|');
KINDS.forEach((kind, i) => {
  const n = native.get(kind);
  const a = wasm.int128[i];
  const b = wasm.no_int128[i];
  console.log(`| ${kind} | ${n.toFixed(1)} | ${a.toFixed(1)} | ${(a / n).toFixed(2)}× | ${b.toFixed(1)} | ${(b / n).toFixed(2)}× |`);
});
