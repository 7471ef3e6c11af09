// The page's checks that need Chromium's own facilities (scripts run before
// the page's, request interception, touch emulation, its accessibility
// tree), or that hold for every engine and are run here alone: the whole
// Tab order, the live region's words, hostile texts, a listed language that
// is no language tag, the menu command, a touch screen, the page's policy.
// The checks for every engine are in engines.test.mjs.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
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

async function focusedId(page) {
  return page.evaluate(() => document.activeElement?.id ?? '');
}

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
});

describe('the error box', () => {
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
});

describe('start-up', () => {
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
  // Changes the viewport by RESIZE and returns once the page has handled the
  // resize event (its own listeners, registered earlier, run first).
  async function resizing(page, resize) {
    const handled = page.evaluate(() => new Promise((done) => addEventListener('resize', () => setTimeout(done),
      { once: true })));
    await resize();
    await handled;
  }

  for (const [name, width, height] of [['a 360 x 780 phone', 360, 780], ['a 412 x 915 phone', 412, 915],
    ['a 360 x 780 phone held sideways', 780, 360], ['a 412 x 915 phone held sideways', 915, 412],
    ['an 820 x 1180 tablet', 820, 1180], ['an 820 x 1180 tablet held sideways', 1180, 820]]) {
    test(`${name}: the window fills the width or the height, every key keeps its place, taps work`, async () => {
      const { page, context } = await touchPage(width, height);
      const { keys, window: box, scrollsAcross } = await layout(page);
      assert.ok(Math.abs(box.width - width) < 1 || Math.abs(box.height - height) < 1,
        `the window is ${box.width} x ${box.height}, filling neither`);
      assert.ok(Math.abs(box.width / box.height - 224 / 305) < 0.005, `not the window's 224 x 305 shape: ${box.width} x ${box.height}`);
      const scale = box.width / 224;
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
    await resizing(page, () => page.setViewportSize({ width: 360, height: 420 }));  // the keyboard takes the lower half
    assert.equal((await layout(page)).window.width, before);
    await resizing(page, () => page.setViewportSize({ width: 780, height: 360 }));  // the new size first
    await page.evaluate(() => (screen.orientation ?? window).dispatchEvent(
      new Event(screen.orientation ? 'change' : 'orientationchange')));
    const turned = (await layout(page)).window;
    assert.ok(Math.abs(turned.height - 360) < 1, `fits the height: ${turned.height}`);
    // The change of orientation came after its new size: a keyboard opened
    // later (the display still has the focus) still does not rescale the window.
    await resizing(page, () => page.setViewportSize({ width: 780, height: 200 }));
    assert.equal((await layout(page)).window.height, turned.height, 'a keyboard after the turn rescaled it');
    await context.close();
  });

  test('a change of orientation before its new size fits the window to the size that follows', async () => {
    const { page, context } = await touchPage(360, 780);
    // The screen turns (Chromium sends the change of orientation), then the
    // viewport takes the new size.
    const session = await context.newCDPSession(page);
    const metrics = { deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } };
    await session.send('Emulation.setDeviceMetricsOverride', { ...metrics, width: 360, height: 780 });
    await page.waitForFunction(() => screen.orientation.type === 'landscape-primary');
    await resizing(page, () => session.send('Emulation.setDeviceMetricsOverride', { ...metrics, width: 780, height: 360 }));
    const turned = (await layout(page)).window;
    assert.ok(Math.abs(turned.height - 360) < 1, `fits the height: ${turned.height}`);
    await page.tap('#Edit1');
    await resizing(page, () => session.send('Emulation.setDeviceMetricsOverride', { ...metrics, width: 780, height: 200 }));
    assert.equal((await layout(page)).window.height, turned.height, 'a keyboard after the turn rescaled it');
    await context.close();
  });

  test('held sideways with safe-area insets, the window fits the height within them', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 780, height: 360 },
      hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    const page = await context.newPage();
    const session = await context.newCDPSession(page);
    // A notch on the left, rounded corners and a home bar below.
    await session.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, left: 44, right: 30, bottom: 21 } });
    await page.goto(server.url);
    const { window: box } = await layout(page);
    assert.ok(Math.abs(box.height - (360 - 21)) < 1, `fills the height above the home bar: ${box.height}`);
    assert.ok(box.top >= -0.5 && box.bottom <= 360 - 21 + 0.5, `within the insets: ${box.top} to ${box.bottom}`);
    assert.ok(box.left >= 44 - 0.5 && box.right <= 780 - 30 + 0.5, `clear of the notch: ${box.left} to ${box.right}`);
    await context.close();
  });

  test('a pointer that turns coarse (a two-in-one folded into a tablet) refits the window', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 820, height: 1180 } });
    const page = await context.newPage();
    await page.goto(server.url);
    assert.equal((await layout(page)).window.width, 224, 'at its own size with a fine pointer');
    const session = await context.newCDPSession(page);
    await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.waitForFunction(() => matchMedia('(pointer: coarse)').matches);
    await page.waitForFunction(() => document.getElementById('Form1').getBoundingClientRect().width > 224);
    const { window: box } = await layout(page);
    assert.ok(Math.abs(box.width - 820) < 1 || Math.abs(box.height - 1180) < 1,
      `the window is ${box.width} x ${box.height}, filling neither`);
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
  test('the 24 controls have their names in Chromium\'s accessibility tree', async () => {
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
});
