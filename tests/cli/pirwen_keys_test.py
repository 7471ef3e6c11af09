#!/usr/bin/env python3
"""Runs the built pirwen-keys on a table of tapes and compares its standard
output, standard error and exit code with the expected ones exactly.

Usage: pirwen_keys_test.py [RUNNER...] PATH-TO-pirwen-keys
A runner, such as scripts/arm64-run, starts a program built for another
processor. The environment variable PIRWEN_VERSION holds the version that
the build states.

It also runs the examples of the README and of the manual page, as a shell
runs them, and compares what they print with what the documents show.
"""
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1:]
ROOT = pathlib.Path(__file__).resolve().parents[2]
CONVERT = "' is not a valid floating point value."

# (arguments, standard input or None, expected stdout, expected stderr, exit code)
CASES = [
    # Results, one line per tape.
    (["1", "2", "+", "3", "=", "=", "="], None, b"39\n", b"", 0),
    (["2", "x2"], None, b"4\n", b"", 0),
    (["1 / 3 = * 3 ="], None, b"0.999999999999999\n", b"", 0),
    (['"1E300"', "x2"], None, b"1E600\n", b"", 0),
    (["4", "neg", "±"], None, b"4\n", b"", 0),
    (["2", "x½"], None, b"1.4142135623731\n", b"", 0),
    (["5", "0", "%", "clear"], None, b" \n", b"", 0),
    (["9", "+", "clear", "1", "="], None, b"10\n", b"", 0),
    ([], b"1 + 2 =\n\n7 1/x\r\n", b"3\n\n0.142857142857143\n", b"", 0),
    (["--separator", ",", "1", "/", "4", "="], None, b"0,25\n", b"", 0),
    (["--separator=,", '"0,5"', "+", "1", "="], None, b"1,5\n", b"", 0),
    (["--", "-"], None, b"\n", b"pirwen-keys: line 1, token 1 \"-\": '" + CONVERT.encode() + b"\n", 1),
    # Typed texts with escapes.
    (['"\\"1\\x22"', "="], None, b'\\x221\\x22\n',
     b"pirwen-keys: line 1, token 2 \"=\": '\"1\"" + CONVERT.encode() + b"\n", 1),
    # Nothing typed reaches the terminal raw: control bytes, the edges of the
    # printable range, C1 bytes, the backslash; the quote where it would end
    # a quoted text.
    (['"\\x1b[31mred"', "+"], None, b"\\x1B[31mred\n",
     b"pirwen-keys: line 1, token 2 \"+\": '\\x1B[31mred" + CONVERT.encode() + b"\n", 1),
    ([], b'"\x1b]0;title\x07\x1b[2J" =\n', b"\\x1B]0;title\\x07\\x1B[2J\n",
     b"pirwen-keys: line 1, token 2 \"=\": '\\x1B]0;title\\x07\\x1B[2J" + CONVERT.encode() + b"\n", 1),
    (['"1\\x0A2\\x0D3"'], None, b"1\\x0A2\\x0D3\n", b"", 0),
    (['"\\x1F\\x20\\x7E\\x7F\\x80\\x9B\\x9F\\xA0\\xFF\\\\\\""'], None, b"\\x1F ~\\x7F\\x80\\x9B\\x9F\\xA0\\xFF\\x5C\\x22\n", b"", 0),
    (["--trace", '"\\x1F\\x20\\x7E\\x7F\\x80\\x9F\\\\\\""', "\u00b1"], None,
     b'"\\x1F ~\\x7F\\x80\\x9F\\x5C\\""\t"\\x1F ~\\x7F\\x80\\x9F\\x5C\\""\tfirst=0 second=0 result=0 pending=none\n'
     b'\\xC2\\xB1\t"\\x1F ~\\x7F\\x80\\x9F\\x5C\\""\tfirst=0 second=0 result=0 pending=none\n',
     b"pirwen-keys: line 1, token 2 \"\\xC2\\xB1\": '\\x1F ~\\x7F\\x80\\x9F\\x5C\"" + CONVERT.encode() + b"\n", 1),
    # One tape per error class; the tape goes on after the error.
    (["5", "/", "0", "=", "1", "="], None, b"5\n",  # "01" after the error: 5 / 1
     b'pirwen-keys: line 1, token 4 "=": Floating point division by zero.\n', 1),
    (["0", "/", "0", "="], None, b"0\n",
     b'pirwen-keys: line 1, token 4 "=": Invalid floating point operation.\n', 1),
    (['"1E400"', "+"], None, b"1E400\n", b'pirwen-keys: line 1, token 2 "+": Floating point overflow.\n', 1),
    (["1", ".", ".", "="], None, b"1..\n",
     b"pirwen-keys: line 1, token 4 \"=\": '1.." + CONVERT.encode() + b"\n", 1),
    ([], b"1 =\n5 / 0 =\n3 =\n", b"0\n0\n0\n",
     b'pirwen-keys: line 2, token 4 "=": Floating point division by zero.\n', 1),
    # Trace: the token, the display, the three registers, the pending operator.
    (["--trace", "1", "2", "+", "3", "=", "x2"], None,
     b'1\t"1"\tfirst=0 second=0 result=0 pending=none\n'
     b'2\t"12"\tfirst=0 second=0 result=0 pending=none\n'
     b'+\t""\tfirst=12 second=0 result=0 pending=+\n'
     b'3\t"3"\tfirst=12 second=0 result=0 pending=+\n'
     b'=\t"15"\tfirst=12 second=3 result=15 pending=+\n'
     b'x2\t"225"\tfirst=15 second=3 result=15 pending=none\n', b"", 0),
    (["--trace", '"0.1"', "+", '"0.2"', "=", "/", "0", "="], None,
     b'"0.1"\t"0.1"\tfirst=0 second=0 result=0 pending=none\n'
     b'+\t""\tfirst=0.1 second=0 result=0 pending=+\n'
     b'"0.2"\t"0.2"\tfirst=0.1 second=0 result=0 pending=+\n'
     b'=\t"0.3"\tfirst=0.1 second=0.2 result=0.30000000000000004 pending=+\n'
     b'/\t""\tfirst=0.3 second=0.2 result=0.30000000000000004 pending=/\n'
     b'0\t"0"\tfirst=0.3 second=0.2 result=0.30000000000000004 pending=/\n'
     b'=\t"0"\tfirst=0.3 second=0 result=0.30000000000000004 pending=/\n',
     b'pirwen-keys: line 1, token 7 "=": Floating point division by zero.\n', 1),
    # Usage errors: the token and its position are named.
    (["1", "12", "+"], None, b"",
     b'pirwen-keys: token 2: unknown key "12" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    (["1", '"12'], None, b"", b'pirwen-keys: token 2: unterminated quote in "\\"12"\nTry \'pirwen-keys --help\'.\n', 2),
    (['"1\\q"'], None, b"",
     b'pirwen-keys: token 1: unknown escape in "\\"1\\x5Cq" (use \\", \\\\ or \\xHH)\nTry \'pirwen-keys --help\'.\n', 2),
    (['"1"2'], None, b"",
     b'pirwen-keys: token 1: a blank must follow the closing quote in "\\"1\\"2"\nTry \'pirwen-keys --help\'.\n', 2),
    ([], b"1 =\n2 two\n", b"0\n",
     b'pirwen-keys: line 2, token 2: unknown key "two" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    # As the manual page says: a unary key cancels a pending operation;
    # options after the first token are keys; a usage error on standard input
    # stops the later tapes.
    (["2", "sqrt", "*", "2", "sqrt", "="], None, b"0\n", b"", 0),
    (["1", "--trace"], None, b"",
     b'pirwen-keys: token 2: unknown key "--trace" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    ([], b"1 =\n2 two\n3 =\n", b"0\n",
     b'pirwen-keys: line 2, token 2: unknown key "two" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    (["--frobnicate"], None, b"", b"pirwen-keys: unknown option \"--frobnicate\"\nTry 'pirwen-keys --help'.\n", 2),
    (["--separator", "ab", "1"], None, b"",
     b"pirwen-keys: the separator must be one byte, not \"ab\"\nTry 'pirwen-keys --help'.\n", 2),
    (["--separator"], None, b"", b"pirwen-keys: --separator needs a character\nTry 'pirwen-keys --help'.\n", 2),
    # Separators that would make a display text ambiguous, or unseen.
    *[(["--separator", sep, "1", "/", "4", "="], None, b"",
       b'pirwen-keys: the separator "' + shown + b'" ' + why + b"\nTry 'pirwen-keys --help'.\n", 2)
      for sep, shown, why in [
          ("0", b"0", b"cannot be a digit"), ("9", b"9", b"cannot be a digit"),
          ("+", b"+", b"cannot be a sign"), ("-", b"-", b"cannot be a sign"),
          ("e", b"e", b"cannot be the exponent letter"), ("E", b"E", b"cannot be the exponent letter"),
          (" ", b" ", b"cannot be a blank"), ("\x1b", b"\\x1B", b"must be a printable ASCII character"),
          ("\x7f", b"\\x7F", b"must be a printable ASCII character"),
          ("\t", b"\\x09", b"must be a printable ASCII character")]],
    (["--separator=\udcff", "1"], None, b"",
     b"pirwen-keys: the separator \"\\xFF\" must be a printable ASCII character\nTry 'pirwen-keys --help'.\n", 2),
    (["--separator", "'", "1", "/", "4", "="], None, b"0'25\n", b"", 0),
    # Binary bytes are named escaped and cut.
    ([], b"\x01\xff" + b"x" * 100 + b"\n", b"",
     b'pirwen-keys: line 1, token 1: unknown key "\\x01\\xFF' + b"x" * 38 + b'"... (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    (["--version"], None, b"pirwen-keys " + os.environ["PIRWEN_VERSION"].encode() + b"\n", b"", 0),
]


def unquote(token):
    """A quoted text of the tape syntax as its bytes: \\" \\\\ and \\xHH;
    None when it is not one."""
    if token[:1] != b'"' or token[-1:] != b'"' or len(token) < 2:
        return None
    body, out, i = token[1:-1], bytearray(), 0
    while i < len(body):
        if body[i] != 0x5C:
            if body[i] == 0x22:
                return None
            out.append(body[i])
            i += 1
        elif body[i + 1:i + 2] in (b'"', b"\\"):
            out.append(body[i + 1])
            i += 2
        elif body[i + 1:i + 2] == b"x" and len(body) >= i + 4:
            out.append(int(body[i + 2:i + 4], 16))
            i += 4
        else:
            return None
    return bytes(out)


def run(args, stdin):
    return subprocess.run([*PROGRAM, *args], input=stdin if stdin is not None else b"",
                          capture_output=True, timeout=60)


def documented_examples():
    """(where, command, expected output) for each "$ pirwen-keys" example of
    the README's console blocks and of the manual page's EXAMPLES."""
    examples = []

    def collect(where, lines):
        command = None
        for line in lines + ["$"]:
            if line.startswith("$"):
                if command is not None:
                    examples.append((where, command, "".join(l + "\n" for l in output)))
                command, output = line[2:], []
            elif command is not None:
                output.append(line)

    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    for block in re.findall(r"```console\n(.*?)```", readme, re.S):
        collect("README.md", block.splitlines())
    page = (ROOT / "cli" / "pirwen-keys.1.in").read_text(encoding="utf-8")
    section = page.split(".SH EXAMPLES\n", 1)[1].split(".SH ", 1)[0]
    body = section.split(".nf\n", 1)[1].split(".fi\n", 1)[0]
    collect("cli/pirwen-keys.1.in", body.replace("\\-", "-").replace("\\e", "\\").splitlines())
    return [e for e in examples if "pirwen-keys" in e[1]]


def run_examples():
    """Runs each documented example under bash, with pirwen-keys on PATH, and
    returns the number that printed other than the document shows."""
    failures = 0
    examples = documented_examples()
    with tempfile.TemporaryDirectory() as bin_dir:
        wrapper = pathlib.Path(bin_dir) / "pirwen-keys"
        wrapper.write_text("#!/bin/sh\nexec " + " ".join(shlex.quote(p) for p in PROGRAM) + ' "$@"\n')
        wrapper.chmod(0o755)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        for where, command, expected in examples:
            result = subprocess.run(["bash", "-c", command + " 2>&1"], env=env, capture_output=True, timeout=60)
            if result.stdout.decode() != expected:
                failures += 1
                print(f"FAIL {where}: $ {command}\n  expected {expected!r}\n  got      {result.stdout.decode()!r}")
    if len(examples) < 2:
        failures += 1
        print(f"FAIL the documents' examples were not found ({len(examples)})")
    return failures, len(examples)


def main():
    failures, examples = run_examples()
    for args, stdin, out, err, code in CASES:
        result = run(args, stdin)
        got = (result.stdout, result.stderr, result.returncode)
        if got != (out, err, code):
            failures += 1
            print(f"FAIL {args!r} stdin={stdin!r}\n  expected {(out, err, code)!r}\n  got      {got!r}")

    # A plain output line put between double quotes, and a --trace display as
    # it stands, read back through the tape syntax as the display's bytes.
    every_byte = bytes(b for b in range(256) if b != 0x0A)
    texts = [every_byte, b'"', b"\\", b'\\"\\x41"', b"\x1b[31mred\x1b[0m", b"\xc2\x9b", b""]
    for text in texts:
        token = b'"' + b"".join(b"\\x%02X" % b for b in text) + b'"'
        line = run([], token + b"\n").stdout
        trace = run(["--trace"], token + b"\n").stdout.split(b"\t")[1]
        again = run([], b'"' + line.rstrip(b"\n") + b'"\n').stdout
        shown = run([], trace + b"\n").stdout
        ok = (line.count(b"\n") == 1 and unquote(b'"' + line.rstrip(b"\n") + b'"') == text and unquote(trace) == text
              and again == line and shown == line and all(0x20 <= b < 0x7F for b in line.rstrip(b"\n") + trace))
        if not ok:
            failures += 1
            print(f"FAIL read back {text!r}: line {line!r}, trace {trace!r}, again {again!r}, shown {shown!r}")

    # --help: exit 0, and the text names every key.
    result = run(["--help"], None)
    if result.returncode != 0 or not all(k in result.stdout for k in (b"clear", b"1/x", b"x2", b"sqrt", b"neg")):
        failures += 1
        print("FAIL --help")

    # 10 MB typed on standard input: refused with the whole text in the
    # message, or read; never a crash.
    huge = b"7" * (10 * 1024 * 1024)
    result = run([], b'"' + huge + b'" =\n"' + b"0" * (10 * 1024 * 1024) + b'" =\n')
    expected_err = b"pirwen-keys: line 1, token 2 \"=\": '" + huge + CONVERT.encode() + b"\n"
    if (result.returncode, result.stdout, result.stderr) != (1, huge + b"\n0\n", expected_err):
        failures += 1
        print(f"FAIL 10 MB texts: exit {result.returncode}, stdout {len(result.stdout)} bytes, "
              f"stderr {result.stderr[:80]!r}...")

    print(f"pirwen-keys: {len(CASES) + examples + 3 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
