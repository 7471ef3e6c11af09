// The page's checks that hold in every browser engine, run in the one that
// PIRWEN_ENGINE names (chromium, firefox or webkit), as a user works the
// page: by mouse and keyboard, from a tape in the address, in two languages,
// with a module that cannot start, offline after one visit, and with
// axe-core's rules. The faults a check needs (a held or broken file, no
// network) come from a server in front of the site's (front() in
// support.mjs), since WebKitWebDriver can neither intercept requests nor
// run scripts before the page's own. Checks that need an engine's own
// facilities (touch emulation, the accessibility tree, installability) are
// Chromium's, in page.test.mjs and offline.test.mjs.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';

import { poll, startEngine } from './engines.mjs';
import { front, keyName, site } from './support.mjs';
import { nativeDisplays, randomTapes, vectorTapes } from './tapes.mjs';

const engineName = process.env.PIRWEN_ENGINE ?? 'chromium';

// A failing check can leave a box open, and with it the page's work pending:
// each check fails after a minute instead of waiting for ctest's limit.
const test = (name, body) => nodeTest(name, { timeout: 60000 }, body);

let server, engine;
before(async () => {
  server = await site();
  engine = await startEngine(engineName);
  console.log(`engine: ${engine.version}`);  // security updates change it
});
after(async () => {
  await engine?.close();
  await server?.stop();
});

// The page on a front server of its own, prepared (holds, replacements)
// before it loads; closed after the check. Resolves once the document has
// loaded, unless loaded is false.
async function openPage(t, { locale, fragment = '', prepare = () => {}, loaded = true } = {}) {
  const own = await front(server.url);
  let page;
  t.after(async () => { await page?.close(); await own.close(); });  // also when the page did not open
  prepare(own);
  page = await engine.open(own.url + fragment, { locale });
  if (loaded) await pageLoaded(page);
  return { page, own };
}

// The document loaded, and the page's script has taken over the keys.
const pageLoaded = (page) => poll(() => page.call(() => (document.readyState === 'complete'
  && window.pirwenEarlyPresses === null) || undefined), 'the page to load');

const clickKeys = async (page, sequence) => {
  for (const caption of sequence.split(' ').filter(Boolean)) await page.clickButton(keyName[caption]);
};
// The display's text once every queued key is done.
const display = (page) => page.call(async () => {
  await (await import('./app.js')).testing.settled();
  return document.getElementById('Edit1').value;
});
const focused = (page) => page.call(() => document.activeElement?.id ?? '');
const boxOpen = (page) => page.call(() => document.getElementById('box').open);
const text = (page, id) => page.call((which) => document.getElementById(which).textContent, id);
const waitForBox = (page, open = true) => poll(async () => ((await boxOpen(page)) === open || undefined),
  open ? 'the box' : 'the box to close');
const setDisplay = (page, value) => page.call((v) => { document.getElementById('Edit1').value = v; }, value);

describe(`${engineName}: mouse and keyboard`, () => {
  test('a click on each sequence shows what the calculator gives, and the key takes the focus', async (t) => {
    const { page } = await openPage(t);
    for (const [sequence, shown] of [['1 2 + 3 = =', '27'], ['1 0 - 3 = =', '3'], ['1 / 3 = * 3 =', '0.999999999999999'],
      ['2 x½', '1.4142135623731'], ['4 ±', '-4'], ['8 1/x', '0.125'], ['9 x2', '81'], ['5 0 %', '0.5'],
      ['7 clear', ' '], ['. 5 + 1 =', '1.5']]) {
      await setDisplay(page, '');
      await clickKeys(page, sequence);
      assert.equal(await display(page), shown, sequence);
    }
    assert.equal(await focused(page), 'Button12');
  });

  test('the focus starts on "1"; arrows move it, Space and Enter press, typing on a key does nothing', async (t) => {
    const { page } = await openPage(t);
    assert.equal(await focused(page), 'Button1');
    for (const [key, id] of [['ArrowRight', 'Button2'], ['ArrowDown', 'Button3'], ['ArrowLeft', 'Button2'],
      ['ArrowUp', 'Button1'], ['ArrowLeft', 'Button22'], ['ArrowRight', 'Button1'], ['Tab', 'Button2'],
      ['Shift+Tab', 'Button1']]) {
      await page.press(key);
      assert.equal(await focused(page), id, key);
    }
    await page.press(' ');
    await page.press('Enter');
    await page.type('9x');
    assert.equal(await display(page), '11');
    // Into the display by an arrow from "+": its whole text is selected, Enter
    // there presses nothing, and typing edits the number.
    await page.call(() => document.getElementById('Button16').focus());
    await page.press('ArrowRight');
    assert.equal(await focused(page), 'Edit1');
    assert.deepEqual(await page.call(() => [Edit1.selectionStart, Edit1.selectionEnd]), [0, 2]);
    await page.press('Enter');
    await page.type('5E3');
    assert.equal(await display(page), '5E3');
    await page.clickButton('x2, square');
    assert.equal(await display(page), '25000000');
  });
});

describe(`${engineName}: the error box`, () => {
  test('shows the message, keeps the focus on OK after a click behind it, and gives the focus back', async (t) => {
    const { page } = await openPage(t);
    await clickKeys(page, '5 / 0 =');
    await waitForBox(page);
    assert.equal(await text(page, 'box-title'), 'Pirwen');
    assert.equal(await text(page, 'box-shown'), 'Floating point division by zero.');
    assert.equal(await focused(page), 'box-ok');
    await page.clickAt(5, 5);  // the page behind, outside the box
    assert.equal(await focused(page), 'box-ok', 'after a click behind the box');
    await page.press('Enter');
    await waitForBox(page, false);
    assert.equal(await focused(page), 'Button12');
    assert.equal(await display(page), '0');
    await clickKeys(page, 'clear 1 / 0 =');
    await waitForBox(page);
    await page.press('Escape');
    await waitForBox(page, false);
    assert.equal(await display(page), '0');
  });
});

describe(`${engineName}: the module out of memory`, () => {
  // The test build of the module, whose operator new the page's tests can
  // make fail once, served in place of the site's.
  const failing = process.env.PIRWEN_FAILING_MODULE;
  const withFailingModule = (own) => {
    own.replace('Pirwen.js', 'text/javascript', readFileSync(join(failing, 'Pirwen.js')));
    own.replace('Pirwen.wasm', 'application/wasm', readFileSync(join(failing, 'Pirwen.wasm')));
  };
  const failNextAllocation = (page) => page.call(async () => {
    const { testing } = await import('./app.js');
    await testing.ready;
    testing.entry('_pirwen_fail_next_allocation')();
  });

  for (const [where, prepare] of [
    // A result of eleven characters, longer than a string holds without
    // memory of its own.
    ['in a key\'s work', (page) => setDisplay(page, '1234567890')],
    // A display text longer than the module's input buffer, which must grow.
    ['for the display\'s text', (page) => setDisplay(page, '1'.repeat(300000))],
  ]) {
    test(`an allocation that fails ${where} shows "Out of memory.", and the next key works`, async (t) => {
      assert.ok(failing, 'PIRWEN_FAILING_MODULE names the test build of the module');
      const { page } = await openPage(t, { prepare: withFailingModule });
      await prepare(page);
      await failNextAllocation(page);
      await clickKeys(page, '7');
      await waitForBox(page);
      assert.equal(await text(page, 'box-title'), 'Pirwen');
      assert.equal(await text(page, 'box-shown'), 'Out of memory.');
      await page.press('Enter');
      await waitForBox(page, false);
      await setDisplay(page, '');
      await clickKeys(page, '2 + 3 =');
      assert.equal(await display(page), '5');
    });
  }
});

describe(`${engineName}: a tape in the address`, () => {
  for (const [fragment, shown] of [['#tape=1%202%20+%203%20=%20=', '27'], ['#tape=2%20+%203%20=', '5']]) {
    test(`${fragment} replays to ${shown}, the focus on "1"`, async (t) => {
      const { page } = await openPage(t, { fragment });
      assert.equal(await display(page), shown);
      assert.equal(await focused(page), 'Button1');
    });
  }

  test('with typed texts under its own separator, and a failing key shown on the way', async (t) => {
    const { page } = await openPage(t, { fragment: '#tape=%220,5%22%20x2%20+%201%20/%200%20=%201&sep=,' });
    await waitForBox(page);
    assert.equal(await text(page, 'box-shown'), 'Floating point division by zero.');
    await page.clickButton('OK');
    assert.equal(await display(page), '01');
    await clickKeys(page, 'clear 1 / 4 =');
    assert.equal(await display(page), '0.25', 'the reader\'s separator after the replay');
  });

  test('a tape of 10000 tokens, the limit, replays to its end', async (t) => {
    // Each "=" adds 1 again to the result before: 9997 of them give 9998.
    const { page } = await openPage(t, { fragment: `#tape=${encodeURIComponent(`1 + 1${' ='.repeat(9997)}`)}` });
    assert.equal(await display(page), '9998');
  });

  test('a tape link followed while the page is open replays, giving the browser turns on the way', async (t) => {
    const { page } = await openPage(t);
    await clickKeys(page, '7');
    // Each frame notes the display until the replay is done: a replay that
    // never yielded would let no frame run before its end.
    await page.call((tape) => {
      window.framesSaw = [];
      const note = () => {
        window.framesSaw.push(document.getElementById('Edit1').value);
        if (document.getElementById('Edit1').value !== '9998') requestAnimationFrame(note);
      };
      requestAnimationFrame(note);
      location.hash = `#tape=${encodeURIComponent(tape)}`;
    }, `1 + 1${' ='.repeat(9997)}`);
    assert.equal(await display(page), '9998');
    const seen = await page.call(() => window.framesSaw);
    const between = seen.filter((shown) => /^\d+$/.test(shown) && shown !== '7' && shown !== '9998');
    assert.ok(between.length > 0, `frames ran during the replay; they saw ${[...new Set(seen)].join(', ')}`);
  });

  test('a tape of exactly 1 MiB runs', async (t) => {
    if (engineName === 'firefox') {
      t.skip('Firefox loads no address of over 1 MiB');
      return;
    }
    // A typed zero of 1048568 digits, then "+ 1 =": 1048576 bytes. (WebKit
    // keeps the first 524288 characters of a text field's value: still 0.)
    const { page } = await openPage(t, { fragment: `#tape=%22${'0'.repeat(1024 * 1024 - 8)}%22%20+%201%20=` });
    assert.equal(await display(page), '1');
    assert.equal(await boxOpen(page), false);
  });

  for (const [fragment, words] of [
    // Past the limit in UTF-8 bytes, though not in UTF-16 units.
    [`#tape=%22${'%E2%82%AC'.repeat(10)}${'1'.repeat(1024 * 1024 - 20)}%22`,
      'the address\'s "tape" is longer than 1048576 bytes'],
    ['#tape=1%20foo', 'token 2: unknown key "foo" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")'],
    ['#tape=%221', 'token 1: unterminated quote in "\\"1"'],
    ['#tape=1%zz', 'the address\'s "tape" holds a bad %-escape or text that is not UTF-8'],
    ['#tape=%FF', 'the address\'s "tape" holds a bad %-escape or text that is not UTF-8'],
    ['#tape=1&sep=5', 'the separator "5" cannot be a digit'],
    [`#tape=${'1%20'.repeat(10000)}1`, 'the address\'s "tape" holds more than 10000 tokens'],
    [`#tape=%22${'1'.repeat(1024 * 1024)}%22`, 'the address\'s "tape" is longer than 1048576 bytes'],
  ]) {
    test(`a malformed address (${fragment.slice(0, 30)}) runs nothing and names the fault`, async (t) => {
      if (engineName === 'firefox' && fragment.length > 1024 * 1024) {
        // Its addresses end at 1 MiB (network.standard-url.max-length), and
        // a tape's %-escapes never take fewer bytes than the tape.
        t.skip('Firefox loads no address of over 1 MiB');
        return;
      }
      const { page } = await openPage(t, { fragment });
      await waitForBox(page);
      assert.equal(await text(page, 'box-message'), words);
      await page.press('Enter');
      await waitForBox(page, false);
      assert.equal(await display(page), '');
    });
  }
});

describe(`${engineName}: the decimal separator`, () => {
  for (const [locale, shown] of [['de-DE', '0,25'], ['en-US', '0.25']]) {
    test(`under ${locale} one quarter is ${shown}`, async (t) => {
      const { page } = await openPage(t, { locale });
      await clickKeys(page, '1 / 4 =');
      assert.equal(await display(page), shown);
    });
  }

  test('a change of language applies without a reload', async (t) => {
    const { page } = await openPage(t, { locale: 'en-US' });
    await clickKeys(page, '1 / 4 =');
    assert.equal(await display(page), '0.25');
    await page.call(() => {
      Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => ['de-DE'] });
      window.dispatchEvent(new Event('languagechange'));
    });
    await clickKeys(page, 'clear 1 / 4 =');
    assert.equal(await display(page), '0,25');
  });

  if (engineName === 'webkit') {
    // Under LANG=C.UTF-8 WebKitGTK lists the language "C", which is no
    // language tag; Chromium's form of this check is in page.test.mjs.
    test('started under LANG=C.UTF-8, the page works with "."', async (t) => {
      const { page } = await openPage(t, { locale: 'C' });
      assert.deepEqual(await page.call(() => navigator.languages), ['C']);
      await clickKeys(page, '1 / 4 =');
      assert.equal(await display(page), '0.25');
      assert.equal(await boxOpen(page), false);
    });
  }
});

describe(`${engineName}: start-up`, () => {
  // A valid module that imports a function "x"."y", which the loader does not give.
  const unlinkable = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
    0x02, 0x07, 0x01, 0x01, 0x78, 0x01, 0x79, 0x00, 0x00]);
  for (const [what, body, exception] of [['does not compile', Buffer.from('not a module'), 'CompileError'],
    ['compiles but cannot be instantiated', unlinkable, '\\w+']]) {
    test(`a module that ${what} gives the "Application Error" box, and no key computes`, async (t) => {
      const { page } = await openPage(t, { loaded: false,
        prepare: (own) => own.replace('Pirwen.wasm', 'application/wasm', body) });
      await waitForBox(page);
      assert.equal(await text(page, 'box-title'), 'Application Error');
      assert.match(await text(page, 'box-shown'),
        new RegExp(`^Exception ${exception} in module Pirwen\\.wasm at 0000000000000000\\.\\n.+\\.\\n$`, 's'));
      await page.press('Enter');
      await poll(() => page.call(() => document.body.textContent.includes('Pirwen could not start') || undefined),
        'the closing line');
      assert.equal(await page.call(() => document.querySelectorAll('#client button').length), 0, 'the keys are gone');
    });
  }

  test('a module that lacks an entry the page calls gives the "Application Error" box naming it', async (t) => {
    // The loader as built, but that the module it gives has no _pirwen_press.
    const loader = readFileSync(join(server.folder, 'Pirwen.js'), 'utf8').replace(/export default createPirwen;?\s*$/,
      'export default async (options) => { const m = await createPirwen(options); delete m._pirwen_press; return m; };');
    assert.match(loader, /delete m\._pirwen_press/, 'the loader\'s last line is its export');
    const { page } = await openPage(t, { loaded: false,
      prepare: (own) => own.replace('Pirwen.js', 'text/javascript', loader) });
    await waitForBox(page);
    assert.equal(await text(page, 'box-title'), 'Application Error');
    assert.match(await text(page, 'box-shown'),
      /^Exception TypeError in module Pirwen\.wasm at 0000000000000000\.\nPirwen\.wasm lacks _pirwen_press\.\n$/);
    await page.press('Enter');
    await poll(() => page.call(() => document.body.textContent.includes('Pirwen could not start') || undefined),
      'the closing line');
  });

  test('a key clicked once painted, before the page\'s script has run, is kept and applied', async (t) => {
    let release;
    const { page } = await openPage(t, { loaded: false, prepare: (own) => { release = own.hold('app.js'); } });
    // Painted: a first paint happened and "7" has a box on screen.
    await poll(() => page.call(() => {
      const key = document.getElementById('Button7');
      return (key && key.getBoundingClientRect().width > 0 && performance.getEntriesByType('paint').length > 0)
        || undefined;
    }), 'the key to paint');
    // Firefox answers no query of its accessibility tree while the document
    // is still loading (app.js held), so there this one click goes by id.
    await (engineName === 'firefox' ? page.click('Button7') : page.clickButton('7'));
    assert.equal(await page.call(() => window.pirwenEarlyPresses?.length), 1, 'kept by the inline script');
    release();
    await poll(() => page.call(() => window.pirwenEarlyPresses === null || undefined), 'the page\'s script');
    assert.equal(await display(page), '7');
  });

  test('keys clicked before the module is ready are not lost', async (t) => {
    let release;
    const { page } = await openPage(t, { prepare: (own) => { release = own.hold('Pirwen.wasm'); } });
    await clickKeys(page, '7 + 5');
    assert.equal(await page.call(() => document.getElementById('Edit1').value), '', 'nothing computed yet');
    release();
    await clickKeys(page, '=');
    assert.equal(await display(page), '12');
  });
});

test(`${engineName}: after one visit the page works with no network`, async (t) => {
  const { page, own } = await openPage(t);
  await poll(() => page.call(() => navigator.serviceWorker.controller !== null || undefined), 'the service worker', 30000);
  own.goOffline();
  await page.goto('about:blank');  // then a new load: a change of the fragment alone loads nothing
  await poll(() => page.call(() => location.href === 'about:blank' || undefined), 'a blank page');
  await page.goto(`${own.url}#tape=${encodeURIComponent('2 x½')}`);
  await pageLoaded(page);
  assert.equal(await display(page), '1.4142135623731');
  await clickKeys(page, 'clear 1 + 2 =');
  assert.equal(await display(page), '3');
});

test(`${engineName}: axe-core finds no violation, on the page and with the box open`, async (t) => {
  const axe = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  const { page } = await openPage(t);
  await clickKeys(page, '1 +');
  for (const state of ['page', 'box']) {
    if (state === 'box') {
      await clickKeys(page, '=');  // on the empty display
      await waitForBox(page);
    }
    await page.inject(axe);  // by the driver, which the page's policy does not govern
    const violations = await page.call(async () => (await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
      resultTypes: ['violations'],
    })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    assert.deepEqual(violations, [], state);
  }
});

test(`${engineName}: the page's module gives pirwen-keys' display texts`, async (t) => {
  const seed = Number(process.env.PIRWEN_WEB_SEED ?? 20261216);
  const tapes = [...vectorTapes(), ...randomTapes(seed, 3000)];
  const expected = nativeDisplays(tapes);
  const { page } = await openPage(t);
  const shown = await page.call(async (all) => {
    const { testing } = await import('./app.js');
    const out = [];
    for (const { tape, separator } of all) out.push((await testing.run(tape, separator)).display);
    return out;
  }, tapes);
  const differing = tapes.map((_, i) => i).filter((i) => shown[i] !== expected[i]);
  console.log(`${engineName}, seed ${seed}: ${tapes.length} tapes (${tapes.length - 3000} from the key vectors), ` +
    `${differing.length} differ`);
  assert.deepEqual(differing.slice(0, 5).map((i) => ({ ...tapes[i], page: shown[i], native: expected[i] })), []);
  assert.ok(expected.filter((shownText) => /E-?49\d\d|\d{15}/.test(shownText)).length > 50, 'the edges are reached');
});
