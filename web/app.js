// Pirwen's page: platform code only. Every computation, and every rule the
// desktop windows share, is the WebAssembly module's (module.cpp); this
// script wires the page's controls to it, as the window's handlers do.

const MODULE_FILE = 'Pirwen.wasm';
const encoder = new TextEncoder();
const decoder = new TextDecoder();

const display = document.getElementById('Edit1');
const keys = [...document.querySelectorAll('#client [data-key]')];
const controls = [...document.querySelectorAll('#client > *')];  // the tab order
const spoken = document.getElementById('spoken');
const box = document.getElementById('box');

let module = null;       // the module's exports, once it is ready
let title = 'Pirwen';    // the application title, from the module's file name
let ended = false;
let work = Promise.resolve();  // key presses and boxes, one after the other

// --- Text through the module's heap --------------------------------------------

// Writes bytes into the module's input buffer; returns their count. When
// the module has no memory for them, fails with its words for that.
function put(bytes) {
  const at = module._pirwen_input(bytes.length);
  if (at === 0 && bytes.length !== 0) throw new Error(outputText());
  module.HEAPU8.set(bytes, at);
  return bytes.length;
}

function putText(text) { return put(encoder.encode(text)); }

function outputBytes() {
  const at = module._pirwen_output();
  return module.HEAPU8.slice(at, at + module._pirwen_output_size());
}

function outputText() { return decoder.decode(outputBytes()); }

// The error box's text as drawn, shortened by the shared rule; UTF-16 both ways.
const utf16 = new TextDecoder('utf-16le');
function shownMessage(message) {
  if (!module) return message;
  const at = module._pirwen_input(message.length * 2);
  if (at === 0 && message.length !== 0) return message;
  const units = new Uint16Array(module.HEAPU8.buffer, at, message.length);
  for (let i = 0; i < message.length; ++i) units[i] = message.charCodeAt(i);
  module._pirwen_shown_message(message.length);
  return utf16.decode(outputBytes());
}

// --- The error box ---------------------------------------------------------------

// Shows the modal box with the stop icon; resolves when it is closed. The page
// behind is inert while it is open; afterwards the focus goes back where it was.
function showBox(boxTitle, message, shown) {
  return new Promise((resolve) => {
    const back = document.activeElement;
    // Emptied, so that screen readers do not speak its last words again when
    // the page comes back from behind the box.
    spoken.textContent = '';
    document.getElementById('box-title').textContent = boxTitle;
    document.getElementById('box-shown').textContent = shown;
    document.getElementById('box-message').textContent = message;
    box.addEventListener('close', () => {
      if (back instanceof HTMLElement && back.isConnected) back.focus();
      resolve();
    }, { once: true });
    box.showModal();  // which focuses OK, the box's one control
  });
}

const boxOk = document.getElementById('box-ok');
boxOk.addEventListener('click', () => box.close());
// A click on the box's text or behind it would give the focus to the dialog
// itself, where Enter no longer closes it; OK keeps it, as on the desktop.
box.addEventListener('focusin', (event) => { if (event.target === box) boxOk.focus(); });

function showError(message) {
  // Very long messages make slow strings; the box shows their ends only.
  return showBox(title, message, shownMessage(message));
}

// --- Keys --------------------------------------------------------------------------

// Says the words after a key that succeeded. The same words twice are
// spoken again: the region is emptied first and filled on the next frame,
// and every other announcement ends in a no-break space, which is not
// spoken, since Orca drops a text that is the same as the one before.
let alternate = false;
function announce(words) {
  spoken.textContent = '';
  alternate = !alternate;
  requestAnimationFrame(() => { spoken.textContent = alternate ? `${words}\u00A0` : words; });
}

// Presses a key on the display's text: the display takes the result, or
// failed (the error box, unless a replay says otherwise) is given the
// message and the display keeps its text.
async function press(key, failed = showError) {
  if (ended) return;
  if (module._pirwen_press(key, putText(display.value)) === 0) {
    display.value = outputText();
    module._pirwen_spoken(key, putText(display.value));
    announce(outputText());
  } else {
    await failed(outputText());
  }
}

// Runs the page's work one task after the other. A task that fails shows
// its error in the box, and the work goes on.
function queue(task) {
  work = work.then(task).catch((error) => {
    if (ended) return undefined;
    return showError(error instanceof Error ? error.message : String(error));
  }).catch(() => {});  // the box itself failed: nothing more can be shown, and the work goes on
  return work;
}

function clicked(key) {
  key.focus();  // as on the desktop, where a clicked key takes the focus
  const index = Number(key.dataset.key);
  // A key pressed before the module is ready waits for it.
  queue(async () => { await ready; await press(index); });
}

for (const key of keys) key.addEventListener('click', () => clicked(key));

// The arrow keys move the focus between the controls while a key has it:
// Right and Down to the next in tab order, Left and Up to the previous.
document.getElementById('client').addEventListener('keydown', (event) => {
  if (!(event.target instanceof HTMLButtonElement) || event.altKey || event.ctrlKey || event.metaKey) return;
  const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
  if (step === undefined) return;
  event.preventDefault();
  const next = controls[(controls.indexOf(event.target) + step + controls.length) % controls.length];
  next.focus();
  if (next === display) display.select();
});

// --- A touch screen --------------------------------------------------------------

// The factor by which a touch screen draws the window (app.css), taken at
// load and when the orientation changes, not on other resizes, so that an
// on-screen keyboard does not rescale it.
const coarsePointer = matchMedia('(pointer: coarse)');
function fitTouchScreen() {
  const root = document.documentElement;
  if (!coarsePointer.matches) {
    root.style.removeProperty('--touch-scale');
    return;
  }
  const body = getComputedStyle(document.body);
  const width = root.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
  const height = window.innerHeight - parseFloat(body.paddingTop) - parseFloat(body.paddingBottom);
  const size = getComputedStyle(root);  // the window's size, written once in app.css
  const scale = Math.min(width / parseFloat(size.getPropertyValue('--window-width')),
    height / parseFloat(size.getPropertyValue('--window-height')));
  if (scale > 0) root.style.setProperty('--touch-scale', String(scale));
}
fitTouchScreen();
// The viewport's new size may arrive before the change of orientation or
// after it. Before: the viewport has the screen's new orientation already,
// and the fit is done. After: fit again on the one resize that follows, and
// on no later one, which would be an on-screen keyboard's.
function screenIsLandscape() {
  const type = screen.orientation?.type;
  return type ? type.startsWith('landscape') : Math.abs(window.orientation) === 90;
}
function onOrientationChange() {
  fitTouchScreen();
  if ((window.innerWidth > window.innerHeight) === screenIsLandscape()) {
    window.removeEventListener('resize', fitTouchScreen);
  } else {
    window.addEventListener('resize', fitTouchScreen, { once: true });
  }
}
(screen.orientation ?? window).addEventListener(screen.orientation ? 'change' : 'orientationchange', onOrientationChange);
coarsePointer.addEventListener('change', fitTouchScreen);

// --- The decimal separator ----------------------------------------------------------

// The reader's languages that are language tags: a browser may list one that
// is not (WebKitGTK gives "C" under LANG=C.UTF-8), and Intl refuses the whole
// list for it.
function languageTags() {
  const tags = [];
  for (const language of navigator.languages ?? []) {
    try {
      tags.push(...Intl.getCanonicalLocales(language));
    } catch {
      // not a language tag: left out
    }
  }
  return tags;
}

// The separator of the first of the reader's languages that Intl knows (a
// valid tag it does not know gives the engine's default locale); "." when
// none of them is a language tag.
function localeSeparator() {
  const tags = languageTags();
  if (tags.length === 0) return '.';
  const parts = new Intl.NumberFormat(tags, { numberingSystem: 'latn' }).formatToParts(1.5);
  return parts.find((part) => part.type === 'decimal')?.value ?? '.';
}

// The reader's separator, worked out as soon as this script runs, while the
// module is still on its way: the first Intl call is slow on a slow phone.
let readerSeparator = localeSeparator();

function applyLocaleSeparator() {
  if (module) module._pirwen_set_locale_separator(putText(readerSeparator));
}

window.addEventListener('languagechange', () => queue(() => {
  readerSeparator = localeSeparator();
  applyLocaleSeparator();
}));

// --- Ending --------------------------------------------------------------------------

// Ends the calculator where the page stays open: no key is left, and a line
// says how to start it again.
function end(line) {
  ended = true;
  const form = document.getElementById('Form1');
  const note = document.createElement('p');
  note.className = 'ended';
  note.tabIndex = -1;
  note.textContent = line;
  form.replaceChildren(form.querySelector('h1'), note);
  note.focus();
}

document.getElementById('N1').addEventListener('click', () => {
  window.close();
  // Still here: the browser keeps tabs that it did not open by script.
  setTimeout(() => end('Pirwen has ended. Reload the page to start it again.'), 0);
});

// --- A key tape in the address -------------------------------------------------------

// The address's fragment as name=value pairs, "#tape=1%20%2B%202%20%3D&sep=,".
// Values are percent-decoded as UTF-8; a "+" stays a plus.
function fragmentValues() {
  const values = new Map();
  const fragment = location.hash.slice(1);
  if (fragment === '') return values;
  for (const pair of fragment.split('&')) {
    const at = pair.indexOf('=');
    const name = at < 0 ? pair : pair.slice(0, at);
    try {
      values.set(name, decodeURIComponent(at < 0 ? '' : pair.slice(at + 1)));
    } catch {
      throw new Error(`the address's ${JSON.stringify(name)} holds a bad %-escape or text that is not UTF-8`);
    }
  }
  return values;
}

// The tokens of a tape: a key index, or a typed text.
function parseTape(tape) {
  if (module._pirwen_parse_tape(putText(tape)) !== 0) throw new Error(outputText());
  const bytes = outputBytes();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  const tokens = [];
  for (let i = 0; i < bytes.length;) {
    const kind = bytes[i];
    const length = view.getUint32(i + 1, true);
    tokens.push(kind === 255 ? { text: decoder.decode(bytes.subarray(i + 5, i + 5 + length)) } : { key: kind });
    i += 5 + length;
  }
  return tokens;
}

// A link is a calculation, not a program: past these a tape runs nothing.
const TAPE_MAX_TOKENS = 10000;
const TAPE_MAX_BYTES = 1024 * 1024;
// A replay lets the browser paint and take input after this many tokens.
const TOKENS_PER_TURN = 500;

// Replays the address's tape on a fresh calculator, as pirwen-keys runs a
// tape: a key that fails shows its box, and the replay goes on after OK. A
// malformed address, or one past the limits, runs nothing and shows one box
// that names the fault.
async function replayAddress() {
  let values, tokens;
  try {
    values = fragmentValues();
    if (!values.has('tape')) return;
    if (encoder.encode(values.get('tape')).length > TAPE_MAX_BYTES) {
      throw new Error(`the address's "tape" is longer than ${TAPE_MAX_BYTES} bytes`);
    }
    if (values.has('sep') && module._pirwen_set_tape_separator(putText(values.get('sep'))) !== 0) {
      throw new Error(outputText());
    }
    tokens = parseTape(values.get('tape'));
    if (tokens.length > TAPE_MAX_TOKENS) {
      throw new Error(`the address's "tape" holds more than ${TAPE_MAX_TOKENS} tokens`);
    }
  } catch (error) {
    applyLocaleSeparator();
    await showError(error.message);
    return;
  }
  await replay(tokens, showError);
  applyLocaleSeparator();  // the tape's separator served the replay only
  keys[0].focus();
}

// Replays tokens on a fresh calculator and an empty display, as pirwen-keys
// runs a tape, giving the browser a turn after every TOKENS_PER_TURN
// tokens; a key that fails gives its message to failed, and the replay goes
// on once that is done.
async function replay(tokens, failed) {
  module._pirwen_reset();
  display.value = '';
  for (const [index, token] of tokens.entries()) {
    if (ended) return;
    if (token.key === undefined) display.value = token.text;
    else await press(token.key, failed);
    if (index % TOKENS_PER_TURN === TOKENS_PER_TURN - 1) await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

window.addEventListener('hashchange', () => queue(async () => { await ready; await replayAddress(); }));

// --- Start-up --------------------------------------------------------------------------

// The text of the "Application Error" box, for a module that cannot be loaded.
// The module keeps the rule (StartupFailureText); this copy exists because
// the module does not, and a test holds the two to the same text.
export function startupFailureText(className, moduleName, message) {
  const period = message !== '' && !message.endsWith('.') ? '.' : '';
  return `Exception ${className} in module ${moduleName} at 0000000000000000.\n${message}${period}\n`;
}

async function loadModule() {
  // The loader and the module are fetched side by side (both are preloaded).
  const [{ default: createPirwen }, compiled] = await Promise.all([import('./Pirwen.js'), (async () => {
    const response = await fetch(MODULE_FILE);
    if (!response.ok) throw new TypeError(`${MODULE_FILE}: HTTP status ${response.status}`);
    // Compiled as its bytes arrive, where the server names their type;
    // otherwise from the whole file.
    const type = response.headers.get('Content-Type')?.split(';')[0].trim();
    if (type === 'application/wasm' && WebAssembly.compileStreaming) return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  })()]);
  // A module that compiles but cannot be instantiated fails the start-up
  // too, instead of leaving the loader waiting.
  let instantiationFailed;
  const failure = new Promise((resolve, reject) => { instantiationFailed = reject; });
  return Promise.race([failure, createPirwen({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), instantiationFailed);
      return {};
    },
  })]);
}

// The module's entries that this script calls: a module without one of them
// fails the start-up, instead of leaving keys that do nothing.
const ENTRIES = ['_pirwen_input', '_pirwen_output', '_pirwen_output_size', '_pirwen_parse_tape', '_pirwen_press',
  '_pirwen_reset', '_pirwen_set_locale_separator', '_pirwen_set_tape_separator', '_pirwen_shown_message',
  '_pirwen_spoken', '_pirwen_startup_failure_text', '_pirwen_title'];

// Every step of start-up is inside the failure handling: a failure anywhere
// shows the "Application Error" box, and no key computes.
const ready = (async () => {
  try {
    const loaded = await loadModule();
    const missing = ENTRIES.filter((name) => typeof loaded[name] !== 'function');
    if (!(loaded.HEAPU8 instanceof Uint8Array)) missing.push('HEAPU8');
    if (missing.length > 0) throw new TypeError(`${MODULE_FILE} lacks ${missing.join(', ')}`);
    module = loaded;
    module._pirwen_title(putText(MODULE_FILE));
    title = outputText();
    applyLocaleSeparator();
  } catch (error) {
    ended = true;
    module = null;
    const name = error instanceof Error ? error.name : 'Error';
    const message = error instanceof Error ? error.message : String(error);
    const text = startupFailureText(name, MODULE_FILE, message);
    await showBox('Application Error', text, text);
    end('Pirwen could not start. Reload the page to try again.');
    throw error;
  }
})();

keys[0].focus();
// The keys pressed after the page was painted and before this script ran,
// which the page's inline script kept, in order.
for (const key of window.pirwenEarlyPresses ?? []) clicked(key);
window.pirwenEarlyPresses = null;
queue(async () => { await ready; await replayAddress(); });

// Offline after one visit, where the browser allows a service worker; the
// page works without one as well.
if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}

// What the tests drive: the page's own paths.
export const testing = {
  ready,
  settled: () => work,
  // A tape through the page's replay, in the page's queue of work, under its
  // own separator; resolves to the display's last text and the messages of
  // the keys that failed.
  async run(tape, separator) {
    await ready;
    const failures = [];
    await queue(async () => {
      if (module._pirwen_set_tape_separator(putText(separator)) !== 0) throw new Error(outputText());
      try {
        await replay(parseTape(tape), async (message) => { failures.push(message); });
      } finally {
        applyLocaleSeparator();
      }
    });
    return { display: display.value, failures };
  },
  // An entry of the module that the page does not call (a test build's).
  entry: (name) => module?.[name],
  startupFailureText(className, moduleName, message) {
    const bytes = [className, moduleName, message].map((part) => encoder.encode(part));
    put(new Uint8Array([...bytes[0], ...bytes[1], ...bytes[2]]));
    module._pirwen_startup_failure_text(bytes[0].length, bytes[1].length, bytes[2].length, 0);
    return outputText();
  },
};
