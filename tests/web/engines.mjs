// The three browser engines behind one small interface, so that one table of
// checks runs in each: Debian's Chromium through playwright-core, Firefox ESR
// through puppeteer-core (WebDriver BiDi), and WebKitGTK's MiniBrowser
// through selenium-webdriver and a WebKitWebDriver that this process starts
// on a free port, on an Xvfb display of its own. No browser or driver is
// downloaded; every process started here is ended by its id.
//
//   const engine = await startEngine('firefox');
//   const page = await engine.open(url, { locale: 'de-DE' });  // navigating, not loaded
//   await page.clickButton('7');            // by role and accessible name
//   await page.click('Edit1'); await page.press('Enter');
//   await page.call((x) => x + 1, 41);       // runs in the page
//   await page.close(); await engine.close();
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key, Origin } from 'selenium-webdriver';

import { chromiumArgs, chromiumBinary } from './support.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];

const firefoxBinary = process.env.PIRWEN_FIREFOX ?? '/usr/lib/firefox-esr/firefox-esr';
const miniBrowser = process.env.PIRWEN_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Processes started here, ended by id when this process exits, also after a
// failure that skipped an engine's close().
const started = new Set();
process.on('exit', () => {
  for (const child of started) {
    try { process.kill(child.pid, 'SIGTERM'); } catch { /* already ended */ }
  }
});
function track(child) {
  started.add(child);
  child.once('exit', () => started.delete(child));
  return child;
}
// Ends a process by its id: SIGTERM, and SIGKILL if it is still there after
// a few seconds, so that a stuck driver cannot hold the test file open.
function end(child) {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) { done(); return; }
    const kill = setTimeout(() => process.kill(child.pid, 'SIGKILL'), 5000);
    child.once('exit', () => { clearTimeout(kill); done(); });
    process.kill(child.pid, 'SIGTERM');
  });
}

// A step that does not finish within ms fails, naming itself, instead of
// leaving its check to wait for the test's own time limit.
function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Waits until check() gives something other than undefined; its value. A
// check that throws is tried again (a page may be between two documents).
export async function poll(check, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    let value, failure;
    try { value = await check(); } catch (error) { failure = error; }
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${failure ? `: ${failure.message}` : ''}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Key names as the checks write them ("Enter", "Shift+Tab", " ").
const seleniumKeys = { Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB, ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ' ': ' ', Shift: Key.SHIFT };

// A page of playwright or puppeteer, whose pages share these calls; goto and
// press are the engine's own.
function pageOf(page, context, { goto, press, clickButton }) {
  return {
    goto,
    press,
    click: (id) => page.click(`#${id}`),
    clickButton,
    clickAt: (x, y) => page.mouse.click(x, y),
    type: (text) => page.keyboard.type(text),
    call: (fn, arg) => page.evaluate(fn, arg),
    inject: (source) => page.evaluate(source),
    close: () => context.close(),
  };
}

async function startChromium() {
  const browser = await chromium.launch({ executablePath: chromiumBinary, args: chromiumArgs });
  return {
    version: `Chromium ${browser.version()}`,
    async open(url, { locale = 'en-US' } = {}) {
      const context = await browser.newContext({ locale });
      const page = await context.newPage();
      const goto = (to) => page.goto(to, { waitUntil: 'commit' });
      await goto(url);
      return pageOf(page, context, { goto, press: (key) => page.keyboard.press(key === ' ' ? 'Space' : key),
        clickButton: (name) => page.getByRole('button', { name, exact: true }).click() });
    },
    close: () => browser.close(),
  };
}

async function startFirefox() {
  // One browser per language: Firefox takes it from a preference at launch.
  const browsers = new Map();
  const browserFor = async (locale) => {
    if (!browsers.has(locale)) {
      browsers.set(locale, await puppeteer.launch({ browser: 'firefox', executablePath: firefoxBinary, headless: true,
        extraPrefsFirefox: { 'intl.accept_languages': locale } }));
    }
    return browsers.get(locale);
  };
  const version = (await (await browserFor('en-US')).version()).replace('firefox/', 'Firefox ');
  return {
    version,
    async open(url, { locale = 'en-US' } = {}) {
      const context = await (await browserFor(locale)).createBrowserContext();
      const page = await context.newPage();
      // puppeteer's navigation waits at least for the document's content;
      // the checks wait for what they need themselves.
      const goto = (to) => { page.goto(to).catch(() => {}); };
      goto(url);
      return pageOf(page, context, {
        goto,
        press: async (key) => {  // BiDi's keyboard has no chords: "Shift+Tab" as its steps
          const keys = key === '+' ? [key] : key.split('+');
          for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
          await page.keyboard.press(keys.at(-1));
          for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
        },
        // Over BiDi, by the accessibility tree's role and name.
        clickButton: (name) => page.locator(`::-p-aria([name="${name}"][role="button"])`).click(),
      });
    },
    close: async () => { for (const browser of browsers.values()) await browser.close(); },
  };
}

// An Xvfb display of its own (-displayfd picks a free one): MiniBrowser has
// no headless mode.
async function startDisplay() {
  const xvfb = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] }));
  const number = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out.trim());
    });
  });
  xvfb.stdio[3].destroy();
  return { display: `:${number}`, stop: () => end(xvfb) };
}

// The C library's locale for a language tag: WebKitGTK takes its languages
// from LANG, and only from a locale that is installed.
const posixLocale = (tag) => (tag === 'C' ? 'C.UTF-8' : `${tag.replace('-', '_')}.UTF-8`);

// WebKitWebDriver, one per language, on the display: each answers for its
// own MiniBrowser. addressFor(locale) starts one once; stop() ends them all.
function webKitDrivers(display) {
  const drivers = new Map();
  return {
    async addressFor(locale) {
      if (!drivers.has(locale)) {
        const port = await freePort();
        const child = track(spawn('WebKitWebDriver', [`--port=${port}`],
          { env: { ...process.env, DISPLAY: display, LANG: posixLocale(locale), LC_ALL: '' }, stdio: 'ignore' }));
        const address = `http://127.0.0.1:${port}`;
        await poll(() => fetch(`${address}/status`).then((r) => (r.ok ? true : undefined), () => undefined),
          'WebKitWebDriver to answer');
        drivers.set(locale, { child, address });
      }
      return drivers.get(locale).address;
    },
    async stop() {
      for (const { child } of drivers.values()) await end(child);
    },
  };
}

// One browser session per language, for all the checks: each check's page
// is on an origin of its own (front() in support.mjs), so no storage or
// service worker carries over, and MiniBrowser, which at times does not
// come up under load, starts once per language, not once per check.
function webKitSessions(drivers) {
  const sessions = new Map();
  return {
    sessionFor(locale) {
      if (!sessions.has(locale)) {
        sessions.set(locale, (async () => within(30000, 'WebKitWebDriver starting MiniBrowser',
          new Builder().usingServer(await drivers.addressFor(locale)).withCapabilities({
            browserName: 'MiniBrowser', pageLoadStrategy: 'none',
            'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
          }).build()))());
      }
      return sessions.get(locale);
    },
    async quit() {
      for (const pending of sessions.values()) {
        await pending.then((driver) => within(30000, 'WebKitWebDriver: closing the browser', driver.quit()))
          .catch(() => {});  // a browser that did not start or answer ends with its driver
      }
    },
  };
}

// A check's page in a session's browser, behind the engines' one interface.
async function webKitPage(driver, url) {
  // Every command bounded: WebKitWebDriver answers each one in turn.
  const command = (what, promise) => within(30000, `WebKitWebDriver: ${what}`, promise);
  const goto = async (to) => {
    await command('navigating', driver.get(to));
    // Not waiting for the load, the browser may still show the page
    // before, of another check: wait until the document is the new one.
    const address = (text) => text.split('#')[0];
    await poll(() => command('reading the address', driver.executeScript('return document.URL'))
      .then((now) => (address(now) === address(to) || undefined)), `the page at ${address(to)}`);
  };
  // The page's buttons by role and accessible name, as WebKit computes them;
  // found again after each navigation.
  let buttons = null;
  const buttonsByName = async () => {
    if (buttons) return buttons;
    buttons = new Map();
    for (const element of await command('finding buttons', driver.findElements(By.css('button')))) {
      const [role, name] = await command('reading a button\'s role and name',
        Promise.all([element.getAriaRole(), element.getAccessibleName()]));
      if (role === 'button') buttons.set(name, [...(buttons.get(name) ?? []), element]);
    }
    return buttons;
  };
  await goto(url);
  return {
    goto: async (to) => { buttons = null; await goto(to); },
    click: (id) => command(`clicking #${id}`, driver.findElement(By.id(id)).click()),
    clickButton: async (name) => {
      const found = (await buttonsByName()).get(name) ?? [];
      if (found.length !== 1) throw new Error(`${found.length} buttons named ${JSON.stringify(name)}`);
      await command(`clicking "${name}"`, found[0].click());
    },
    clickAt: (x, y) => command('clicking', driver.actions().move({ x, y, origin: Origin.VIEWPORT }).click().perform()),
    press: (key) => {
      const keys = key.split('+').map((name) => seleniumKeys[name] ?? name);
      const actions = driver.actions();
      for (const k of keys) actions.keyDown(k);
      for (const k of keys.reverse()) actions.keyUp(k);
      return command(`pressing ${key}`, actions.perform());
    },
    type: (text) => command('typing', driver.actions().sendKeys(text).perform()),
    call: async (fn, arg) => {
      const answer = await command('running a script', driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn})(arguments[0]))
          .then((value) => done({ value }), (error) => done({ error: String(error) }));`, arg));
      if ('error' in answer) throw new Error(answer.error);
      return answer.value ?? undefined;
    },
    inject: (source) => command('running a script', driver.executeScript(source)),
    // The check's page gone, and with it any work it still had.
    close: () => goto('about:blank'),
  };
}

async function startWebKit() {
  process.env.SE_OFFLINE = 'true';  // selenium never looks for a driver to download
  const { display, stop } = await startDisplay();
  const drivers = webKitDrivers(display);
  const sessions = webKitSessions(drivers);
  const close = async () => {
    await sessions.quit();
    await drivers.stop();
    await stop();
  };
  let version;
  try {
    const first = await sessions.sessionFor('en-US');
    version = `WebKitGTK ${(await first.getCapabilities()).get('browserVersion')}`;
  } catch (error) {
    await close();  // nothing of this engine's is left running
    throw error;
  }
  return {
    version,
    open: async (url, { locale = 'en-US' } = {}) => webKitPage(await sessions.sessionFor(locale), url),
    close,
  };
}

export async function startEngine(name) {
  const start = { chromium: startChromium, firefox: startFirefox, webkit: startWebKit }[name];
  if (!start) throw new Error(`no engine "${name}"; one of ${engineNames.join(', ')}`);
  return start();
}
