// Key tapes for the differential check, and what the native pirwen-keys
// shows for them: the golden key vectors, and seeded random tapes over the
// edge texts.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const KEYS = ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '=', '/', '*', '-', '+', 'clear', '1/x', 'x2',
  'sqrt', '%', 'neg'];

// Texts at the edges: subnormals, the double store's limit, 25 digits,
// exponents near the limit of 4999, and texts that are not numbers.
const EDGE_TEXTS = ['4.9E-324', '2.2250738585072E-308', '2.2250738585071E-308', '1E-4950', '3.6E-4951',
  '3.36210314311209E-4932', '1.7976931348623157E308', '1.797693134862316E308', '1.8E308', '-1.7976931348623157E308',
  '1E4999', '9.99E4999', '1E5000', '1E-4999', '-2.5e-4999', '1e-5000', '0.0000000000000000000000001',
  ' 12 ', '-0', '1.', '.5', '12..', 'E5', '', ' '];

function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6D2B79F5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function randomTapes(seed, count) {
  const random = mulberry32(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const digits = (n) => Array.from({ length: n }, () => Math.floor(random() * 10)).join('');
  const text = (separator) => {
    const kind = random();
    if (kind < 0.5) return pick(EDGE_TEXTS).replace('.', separator);
    if (kind < 0.8) {  // 25 significant digits, the point anywhere
      const all = digits(25);
      const at = Math.floor(random() * 26);
      return (random() < 0.3 ? '-' : '') + all.slice(0, at) + separator + all.slice(at);
    }
    return `${digits(1 + Math.floor(random() * 3))}${separator}${digits(4)}E${random() < 0.5 ? '-' : ''}${4990 + Math.floor(random() * 10)}`;
  };
  const tapes = [];
  for (let i = 0; i < count; ++i) {
    const separator = random() < 0.25 ? ',' : '.';
    const tokens = [];
    for (let n = 3 + Math.floor(random() * 10); tokens.length < n;) {
      tokens.push(random() < 0.3 ? `"${text(separator)}"` : pick(KEYS));
    }
    tapes.push({ separator, tape: tokens.join(' ') });
  }
  return tapes;
}

// The golden key vectors as tapes: the token of each key line.
export function vectorTapes() {
  const tapes = [];
  for (const line of readFileSync(join(process.env.PIRWEN_VECTORS, 'keys.txt'), 'latin1').split('\n')) {
    if (line.startsWith('tape ')) {
      tapes.push({ separator: JSON.parse(line.split(' ')[2]), tokens: [] });
    } else if (line.startsWith('key ')) {
      const rest = line.slice(4);
      let end = rest.indexOf(' ');
      if (rest[0] === '"') {  // a quoted text: to its closing quote
        for (end = 1; rest[end] !== '"'; end += rest[end] === '\\' ? 2 : 1);
        end += 1;
      }
      tapes.at(-1).tokens.push(rest.slice(0, end));
    }
  }
  return tapes.map(({ separator, tokens }) => ({ separator, tape: tokens.join(' ') }));
}

// The display's bytes from a line of pirwen-keys' output: \xHH undone.
function unescape(line) {
  const bytes = [];
  for (let i = 0; i < line.length; ++i) {
    if (line[i] === '\\' && line[i + 1] === 'x') {
      bytes.push(parseInt(line.slice(i + 2, i + 4), 16));
      i += 3;
    } else {
      bytes.push(line.charCodeAt(i));
    }
  }
  return new TextDecoder().decode(new Uint8Array(bytes));
}

export function nativeDisplays(tapes) {
  const keys = process.env.PIRWEN_KEYS;
  const shown = new Array(tapes.length);
  for (const separator of new Set(tapes.map((t) => t.separator))) {
    const indices = tapes.map((t, i) => (t.separator === separator ? i : -1)).filter((i) => i >= 0);
    let out;
    try {
      out = execFileSync(keys, ['--separator', separator], {
        input: indices.map((i) => tapes[i].tape).join('\n') + '\n', maxBuffer: 1 << 26, stdio: ['pipe', 'pipe', 'ignore'] });
    } catch (error) {
      if (error.status !== 1) throw error;  // 1: some key failed, as many do
      out = error.stdout;
    }
    const lines = out.toString('latin1').split('\n');
    indices.forEach((tapeIndex, k) => { shown[tapeIndex] = unescape(lines[k]); });
  }
  return shown;
}
