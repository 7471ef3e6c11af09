// The page in Chromium, as a user works it: by mouse and keyboard, with what
// a screen reader is told, in two locales, from a tape in the address, and
// with a module that cannot be loaded.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test as nodeTest } from 'node:test';

import { clickKeys, closeSiteAndBrowser, displayText, keyId, siteAndBrowser, tabOrder } from './support.mjs';

// A failing check can leave a box open, and with it the page's work pending:
// each test fails after a minute instead of waiting for ctest's limit.
const test = (name, body) => nodeTest(name, { timeout: 60000 }, body);

let server, browser;
before(async () => ({ server, browser } = await siteAndBrowser()));
after(() => closeSiteAndBrowser({ server, browser }));

// A fresh page; records what the live region said, in order.
async function openPage(options = {}, fragment = '') {
  const context = await browser.newContext({ serviceWorkers: 'block', ...options });
  await context.addInitScript(() => {
    window.spokenWords = [];
    new MutationObserver(() => {
      const text = document.getElementById('spoken')?.textContent;
      if (text) window.spokenWords.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + fragment);
  await page.evaluate(async () => (await import('./app.js')).testing.ready.catch(() => {}));
  return { page, context, errors };
}

// Holds the page's requests for what pattern matches until release() is called.
async function hold(page, pattern) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route(pattern, async (route) => { await held; await route.continue(); });
  return release;
}

async function focusedId(page) {
  return page.evaluate(() => document.activeElement?.id ?? '');
}

describe('mouse', () => {
  test('a click on each sequence shows what the calculator gives', async () => {
    const { page, context, errors } = await openPage();
    const cases = [
      ['1 2 + 3 = =', '27'],
      ['1 0 - 3 = =', '3'],
      ['1 / 3 = * 3 =', '0.999999999999999'],
      ['2 x½', '1.4142135623731'],
      ['4 ±', '-4'],
      ['8 1/x', '0.125'],
      ['9 x2', '81'],
      ['5 0 %', '0.5'],
      ['7 clear', ' '],
      ['. 5 + 1 =', '1.5'],
    ];
    for (const [sequence, shown] of cases) {
      await page.fill('#Edit1', '');
      await clickKeys(page, sequence);
      assert.equal(await displayText(page), shown, sequence);
    }
    assert.equal(await focusedId(page), keyId[cases.at(-1)[0].split(' ').at(-1)], 'a clicked key takes the focus');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a key clicked before the module is ready is not lost', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    const release = await hold(page, '**/Pirwen.wasm');
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    await clickKeys(page, '7 + 5');
    assert.equal(await page.inputValue('#Edit1'), '', 'nothing computed yet');
    release();
    await clickKeys(page, '=');
    assert.equal(await displayText(page), '12');
    await context.close();
  });

  test('a key clicked once painted, before the page\'s script has run, is not lost either', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    const release = await hold(page, '**/app.js');
    await page.goto(server.url, { waitUntil: 'commit' });
    await page.click('#Button7');  // painted: visible, stable and enabled
    await page.click('#Button14');
    await page.click('#Button6');
    assert.equal(await page.evaluate(() => window.pirwenEarlyPresses?.length), 3, 'kept by the inline script');
    release();
    await page.waitForFunction(() => window.pirwenEarlyPresses === null);
    await clickKeys(page, '=');
    assert.equal(await displayText(page), '42');
    await context.close();
  });
});

describe('keyboard', () => {
  test('the focus starts on "1", and Tab goes through the controls in order, then leaves the calculator', async () => {
    const { page, context } = await openPage();
    assert.equal(await focusedId(page), 'Button1');
    const visited = [await focusedId(page)];
    for (let i = 1; i < tabOrder.length + 1; ++i) {
      await page.keyboard.press('Tab');
      visited.push(await focusedId(page));
    }
    assert.deepEqual(visited, [...tabOrder, 'N1']);
    await page.keyboard.press('Tab');
    assert.ok(!tabOrder.includes(await focusedId(page)), 'past the end, Tab leaves');
    await page.focus('#Button1');
    await page.keyboard.press('Shift+Tab');
    assert.ok(!tabOrder.includes(await focusedId(page)), 'before the start, Shift+Tab leaves');
    await context.close();
  });

  test('arrows move between keys, Space and Enter press the focused key, typing on a key does nothing', async () => {
    const { page, context } = await openPage();
    const steps = [['ArrowRight', 'Button2'], ['ArrowDown', 'Button3'], ['ArrowLeft', 'Button2'],
      ['ArrowUp', 'Button1'], ['ArrowLeft', 'Button22'], ['ArrowRight', 'Button1']];
    for (const [key, id] of steps) {
      await page.keyboard.press(key);
      assert.equal(await focusedId(page), id, key);
    }
    await page.keyboard.press('Space');
    await page.keyboard.press('Enter');
    await page.keyboard.type('9x');
    assert.equal(await displayText(page), '11');
    // Into the display by an arrow: its whole text is selected; Enter there presses nothing.
    await page.focus('#Button16');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedId(page), 'Edit1');
    assert.deepEqual(await page.evaluate(() => [Edit1.selectionStart, Edit1.selectionEnd]), [0, 2]);
    await page.keyboard.press('Enter');
    await page.keyboard.type('5E3');
    assert.equal(await displayText(page), '5E3');
    await page.focus('#Button19');
    await page.keyboard.press('Enter');
    assert.equal(await displayText(page), '25000000');
    await context.close();
  });
});

describe('the error box', () => {
  test('shows the message with its period, keeps the display, and gives the focus back', async () => {
    const { page, context } = await openPage();
    await clickKeys(page, '5 / 0 =');
    const box = page.locator('#box');
    await box.waitFor({ state: 'visible' });
    assert.equal(await box.getAttribute('role'), 'alertdialog');
    assert.equal(await page.textContent('#box-title'), 'Pirwen');
    assert.equal(await page.textContent('#box-shown'), 'Floating point division by zero.');
    assert.equal(await focusedId(page), 'box-ok');
    // Modal: the page behind does not react.
    await page.click('#Button7', { force: true, timeout: 2000 }).catch(() => {});
    await page.keyboard.press('Escape');
    await box.waitFor({ state: 'hidden' });
    assert.equal(await focusedId(page), 'Button12');
    assert.equal(await displayText(page), '0');
    await clickKeys(page, '1');
    assert.equal(await displayText(page), '01');
    await context.close();
  });

  test('keeps the focus on OK after a click on its text or behind it, so that Enter closes it', async () => {
    const { page, context } = await openPage();
    await clickKeys(page, '5 / 0 =');
    const box = page.locator('#box');
    await box.waitFor({ state: 'visible' });
    await page.click('#box-shown');
    assert.equal(await focusedId(page), 'box-ok', 'after a click on the message');
    await page.mouse.click(5, 5);  // the page behind, outside the box
    assert.equal(await focusedId(page), 'box-ok', 'after a click behind the box');
    await page.keyboard.press('Enter');
    await box.waitFor({ state: 'hidden' });
    assert.equal(await focusedId(page), 'Button12');
    await context.close();
  });

  test('typed markup is shown as text, and a 10 MB text gives the desktop\'s answer without trapping', async () => {
    const { page, context, errors } = await openPage();
    const markup = '<img src=x onerror="window.pwned=1">&amp;';
    await page.fill('#Edit1', markup);
    await clickKeys(page, '=');
    await page.locator('#box').waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#box-shown'), `'${markup}' is not a valid floating point value.`);
    assert.equal(await page.locator('#box img').count(), 0);
    await page.keyboard.press('Enter');
    await page.locator('#box').waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => window.pwned), undefined);

    await page.evaluate(() => { Edit1.value = '7'.repeat(10 * 1024 * 1024); });
    await clickKeys(page, '=');
    await page.locator('#box').waitFor({ state: 'visible' });
    const shown = await page.textContent('#box-shown');
    assert.ok(shown.startsWith("'7777") && shown.includes(' \u2026 ') && shown.length < 300, shown.slice(0, 80));
    const described = await page.evaluate(() => document.getElementById('box-message').textContent.length);
    assert.equal(described, 10 * 1024 * 1024 + "'' is not a valid floating point value.".length);
    await page.keyboard.press('Enter');
    await page.evaluate(() => { Edit1.value = '0'.repeat(10 * 1024 * 1024); });
    await clickKeys(page, '=');
    assert.equal(await displayText(page), '0');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

test('the live region says each key in the window\'s words, the same words again too', async () => {
  const { page, context } = await openPage();
  await clickKeys(page, '1 + 2 = clear clear 3 * 4 - 5 / 6 =');
  await displayText(page);
  await page.waitForFunction(() => window.spokenWords.length >= 14);
  // Every other announcement ends in a no-break space, which is not spoken.
  const words = await page.evaluate(() => window.spokenWords);
  assert.deepEqual(words.map((w) => w.replace(/\u00A0$/, '')), ['1', 'plus', '2', '3', 'blank', 'blank', ' 3',
    'times', '4', 'minus', '5', 'divided by', '6', '0.833333333333333']);
  assert.notEqual(words[4], words[5], 'the same words twice differ for the screen reader');
  assert.equal(await page.getAttribute('#spoken', 'role'), 'status');
  await context.close();
});

describe('the decimal separator', () => {
  for (const [locale, shown] of [['de-DE', '0,25'], ['en-US', '0.25']]) {
    test(`under ${locale} one quarter is ${shown}`, async () => {
      const { page, context } = await openPage({ locale });
      await clickKeys(page, '1 / 4 =');
      assert.equal(await displayText(page), shown);
      await context.close();
    });
  }

  test('a listed language that is no language tag ("C", as WebKitGTK gives under LANG=C.UTF-8) is left out', async () => {
    for (const [languages, shown] of [[['C'], '0.25'], [['C', 'de-DE'], '0,25']]) {
      const context = await browser.newContext({ serviceWorkers: 'block' });
      await context.addInitScript((list) => {
        Object.defineProperty(Navigator.prototype, 'languages', { get: () => list });
      }, languages);
      const page = await context.newPage();
      await page.goto(server.url);
      await clickKeys(page, '1 / 4 =');
      assert.equal(await displayText(page), shown, languages.join());
      assert.equal(await page.locator('#box').isVisible(), false);
      await context.close();
    }
  });

  test('a change of language applies without a reload', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', locale: 'en-US' });
    await context.addInitScript(() => {
      window.languagesNow = ['en-US'];
      Object.defineProperty(Navigator.prototype, 'languages', { get: () => window.languagesNow });
    });
    const page = await context.newPage();
    await page.goto(server.url);
    await clickKeys(page, '1 / 4 =');
    assert.equal(await displayText(page), '0.25');
    await page.evaluate(() => {
      window.languagesNow = ['de-DE'];
      window.dispatchEvent(new Event('languagechange'));
    });
    await clickKeys(page, 'clear 1 / 4 =');
    assert.equal(await displayText(page), '0,25');
    await context.close();
  });
});

describe('a tape in the address', () => {
  test('replays the calculation, focus on "1"', async () => {
    const tape = encodeURIComponent('1 2 + 3 = =');
    const { page, context } = await openPage({}, `#tape=${tape}`);
    assert.equal(await displayText(page), '27');
    assert.equal(await focusedId(page), 'Button1');
    await context.close();
  });

  test('a "+" written as it is in the address is the add key, not a blank', async () => {
    const { page, context } = await openPage({}, '#tape=2%20+%203%20=');
    assert.equal(await displayText(page), '5');
    await context.close();
  });

  test('a tape of 10000 tokens, the limit, replays to its end', async () => {
    // Each "=" adds 1 again to the result before: 9997 of them give 9998.
    const tape = encodeURIComponent(`1 + 1${' ='.repeat(9997)}`);
    const { page, context } = await openPage({}, `#tape=${tape}`);
    assert.equal(await displayText(page), '9998');
    await context.close();
  });

  test('with typed texts under its own separator, a "+" as a plus, and a failing key shown on the way', async () => {
    const { page, context } = await openPage({ locale: 'en-US' }, '#tape=%220,5%22%20x2%20+%201%20/%200%20=%201&sep=,');
    await page.locator('#box').waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#box-shown'), 'Floating point division by zero.');
    await page.click('#box-ok');
    assert.equal(await displayText(page), '01');
    await clickKeys(page, 'clear 1 / 4 =');
    assert.equal(await displayText(page), '0.25', 'the reader\'s separator after the replay');
    await context.close();
  });

  for (const [fragment, words] of [
    ['#tape=1%20foo', 'token 2: unknown key "foo" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")'],
    ['#tape=%221', 'token 1: unterminated quote in "\\"1"'],
    ['#tape=1%zz', 'the address\'s "tape" holds a bad %-escape or text that is not UTF-8'],
    ['#tape=%FF', 'the address\'s "tape" holds a bad %-escape or text that is not UTF-8'],
    ['#tape=1&sep=5', 'the separator "5" cannot be a digit'],
    [`#tape=${'1%20'.repeat(10000)}1`, 'the address\'s "tape" holds more than 10000 tokens'],
    [`#tape=%22${'1'.repeat(1024 * 1024)}%22`, 'the address\'s "tape" is longer than 1048576 bytes'],
  ]) {
    test(`a malformed address (${fragment.slice(0, 40)}) runs nothing and names the fault`, async () => {
      const { page, context } = await openPage({}, fragment);
      await page.locator('#box').waitFor({ state: 'visible' });
      assert.equal(await page.textContent('#box-message'), words);
      await page.keyboard.press('Enter');
      assert.equal(await displayText(page), '');
      await context.close();
    });
  }
});

describe('start-up', () => {
  test('a module that does not compile gives the "Application Error" box, and no key computes', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.route('**/Pirwen.wasm', (route) => route.fulfill({ status: 200, contentType: 'application/wasm',
      body: Buffer.from('not a module') }));
    await page.goto(server.url);
    await page.locator('#box').waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#box-title'), 'Application Error');
    const text = await page.textContent('#box-shown');
    assert.match(text, /^Exception CompileError in module Pirwen\.wasm at 0000000000000000\.\nWebAssembly\.compile(Streaming)?\(\): .+\.\n$/);
    await page.keyboard.press('Enter');
    await page.getByText('Pirwen could not start').waitFor();
    assert.equal(await page.locator('#client button').count(), 0, 'the keys are gone');
    await context.close();
  });

  test('a module that compiles but cannot be instantiated gives the box too, and no key computes', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    // A valid module that imports a function "x"."y", which the loader does not give.
    const module = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
      0x02, 0x07, 0x01, 0x01, 0x78, 0x01, 0x79, 0x00, 0x00]);
    await page.route('**/Pirwen.wasm', (route) => route.fulfill({ status: 200, contentType: 'application/wasm',
      body: module }));
    await page.goto(server.url);
    await page.locator('#box').waitFor({ state: 'visible', timeout: 10000 });
    assert.equal(await page.textContent('#box-title'), 'Application Error');
    assert.match(await page.textContent('#box-shown'), /^Exception \w+ in module Pirwen\.wasm at 0000000000000000\.\n.+\.\n$/);
    await page.keyboard.press('Enter');
    await page.getByText('Pirwen could not start').waitFor();
    assert.equal(await page.locator('#client button').count(), 0, 'the keys are gone');
    await context.close();
  });

  test('the page\'s copy of the start-up failure text is the module\'s', async () => {
    const { page, context } = await openPage();
    const cases = [['TypeError', 'Pirwen.wasm', 'Failed to fetch'], ['CompileError', 'Pirwen.wasm', 'bad magic.'],
      ['Error', 'm', ''], ['LinkError', 'Pirwen.wasm', '<b>x</b> ends in )']];
    for (const [name, module, message] of cases) {
      const [page_, module_] = await page.evaluate(async (args) => {
        const app = await import('./app.js');
        return [app.startupFailureText(...args), app.testing.startupFailureText(...args)];
      }, [name, module, message]);
      assert.equal(page_, module_);
    }
    await context.close();
  });

  test('the menu command asks the browser to close the page, and ends the calculator where the tab stays', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    await context.addInitScript(() => {
      const close = window.close.bind(window);
      window.close = () => { window.closeAsked = true; close(); };
    });
    const page = await context.newPage();
    await page.goto(server.url + 'manifest.webmanifest');  // a tab with history, which Chromium keeps
    await page.goto(server.url);
    await page.click('#N1');
    await page.locator('p.ended').waitFor();
    assert.equal(await page.evaluate(() => window.closeAsked), true);
    assert.equal(await page.locator('#client').count(), 0);
    assert.match(await page.textContent('p.ended'), /Reload the page to start it again/);
    await context.close();
  });
});

describe('on a touch screen', () => {
  // The keys' boxes on screen, and how far the page scrolls across.
  async function layout(page) {
    return page.evaluate(() => ({
      keys: [...document.querySelectorAll('#client .key')].map((k) => k.getBoundingClientRect().toJSON()),
      window: document.getElementById('Form1').getBoundingClientRect().toJSON(),
      scrollsAcross: document.documentElement.scrollWidth > document.documentElement.clientWidth,
    }));
  }
  async function touchPage(width, height) {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width, height },
      hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    const page = await context.newPage();
    await page.goto(server.url);
    assert.ok(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), 'a coarse pointer');
    return { page, context };
  }
  const screenshots = process.env.PIRWEN_WEB_SHOTS;  // a folder, to look at the pages

  for (const [name, width, height] of [['a 360 x 780 phone', 360, 780], ['a 412 x 915 phone', 412, 915],
    ['a 360 x 780 phone held sideways', 780, 360], ['a 412 x 915 phone held sideways', 915, 412],
    ['an 820 x 1180 tablet', 820, 1180], ['an 820 x 1180 tablet held sideways', 1180, 820]]) {
    test(`${name}: the window fills the width or the height, every key keeps its place, taps work`, async () => {
      const { page, context } = await touchPage(width, height);
      const { keys, window: box, scrollsAcross } = await layout(page);
      const scale = Math.min(width / 224, height / 305);
      assert.ok(Math.abs(box.width - 224 * scale) < 1 && Math.abs(box.height - 305 * scale) < 1,
        `the window is ${box.width} x ${box.height}`);
      assert.ok(box.left >= -0.5 && box.right <= width + 0.5 && box.bottom <= height + 0.5, 'nothing is cut off');
      assert.ok(Math.abs(box.left - (width - box.width) / 2) < 1, 'centred across');
      assert.equal(scrollsAcross, false, 'no horizontal scrolling');
      // "1" at (16, 129 + 20) in window pixels, 33 x 33: the same place, scaled.
      assert.ok(Math.abs(keys[0].left - box.left - 16 * scale) < 1 && Math.abs(keys[0].width - 33 * scale) < 1);
      if (height > width && width >= 360) {
        for (const key of keys) assert.ok(key.width >= 44 && key.height >= 44, `a key of ${key.width} x ${key.height}`);
      }
      for (const key of ['7', '*', '6', '=']) await page.tap(`#${keyId[key]}`);
      assert.equal(await displayText(page), '42');
      if (screenshots) await page.screenshot({ path: `${screenshots}/${width}x${height}.png` });
      await context.close();
    });
  }

  test('an on-screen keyboard does not rescale the window; a change of orientation does', async () => {
    const { page, context } = await touchPage(360, 780);
    const before = (await layout(page)).window.width;
    await page.tap('#Edit1');
    await page.setViewportSize({ width: 360, height: 420 });  // the keyboard takes the lower half
    assert.equal((await layout(page)).window.width, before);
    await page.setViewportSize({ width: 780, height: 360 });
    await page.evaluate(() => (screen.orientation ?? window).dispatchEvent(
      new Event(screen.orientation ? 'change' : 'orientationchange')));
    const turned = (await layout(page)).window;
    assert.ok(Math.abs(turned.height - 360) < 1, `fits the height: ${turned.height}`);
    await context.close();
  });

  test('with a fine pointer the window stays at its own size', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(server.url);
    const { window: box } = await layout(page);
    assert.deepEqual([box.left, box.top, box.width, box.height], [0, 0, 224, 305]);
    await context.close();
  });
});

test('the Content-Security-Policy is the page\'s own, allowing its inline script by that script\'s hash', async () => {
  const { page, context } = await openPage();
  const [policy, inline] = await page.evaluate(() => [
    document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    document.querySelector('script:not([src])').textContent]);
  const hash = createHash('sha256').update(inline).digest('base64');
  assert.equal(policy, `default-src 'none'; script-src 'self' 'wasm-unsafe-eval' 'sha256-${hash}'; style-src 'self'; ` +
    "img-src 'self'; connect-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'");
  await context.close();
});

describe('accessibility', () => {
  test('the 24 controls have their names', async () => {
    const { page, context } = await openPage();
    const names = await page.evaluate(() => [...document.querySelectorAll('#client > *, #N1')].map((e) => e.id));
    const session = await context.newCDPSession(page);
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const named = new Map();
    for (const node of nodes) {
      if (node.role?.value === 'button' || node.role?.value === 'textbox') named.set(node.name?.value, node.role.value);
    }
    const expected = [
      ['1', 'button'], ['2', 'button'], ['3', 'button'], ['4', 'button'], ['5', 'button'], ['6', 'button'],
      ['7', 'button'], ['8', 'button'], ['9', 'button'], ['0', 'button'], ['decimal point', 'button'],
      ['equals', 'button'], ['divide', 'button'], ['multiply', 'button'], ['subtract', 'button'], ['add', 'button'],
      ['display', 'textbox'], ['clear', 'button'], ['1/x, reciprocal', 'button'], ['x2, square', 'button'],
      ['x½, square root', 'button'], ['percent', 'button'], ['plus or minus', 'button'], ['Close', 'button'],
    ];
    assert.equal(names.length, 24);
    for (const [name, role] of expected) assert.equal(named.get(name), role, name);
    await context.close();
  });

  test('axe-core finds no violation', async () => {
    const require = createRequire(import.meta.url);
    const axe = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    const { page, context } = await openPage({ bypassCSP: true });  // axe is injected inline
    await clickKeys(page, '1 +');
    for (const state of ['page', 'box']) {
      if (state === 'box') {
        await clickKeys(page, '=');  // on the empty display
        await page.locator('#box').waitFor({ state: 'visible' });
      }
      await page.addScriptTag({ content: axe });
      const violations = await page.evaluate(async () => (await window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
        resultTypes: ['violations'],
      })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, [], state);
    }
    await context.close();
  });
});
