#!/usr/bin/env python3
"""Runs the built pirwen-keys on a table of tapes and compares its standard
output, standard error and exit code with the expected ones exactly.

Usage: pirwen_keys_test.py PATH-TO-pirwen-keys
"""
import subprocess
import sys

PROGRAM = sys.argv[1]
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
    (['"\\"1\\x22"', "="], None, b'"1"\n',
     b"pirwen-keys: line 1, token 2 \"=\": '\"1\"" + CONVERT.encode() + b"\n", 1),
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
     b'pirwen-keys: token 1: unknown escape in "\\"1\\\\q" (use \\", \\\\ or \\xHH)\nTry \'pirwen-keys --help\'.\n', 2),
    (['"1"2'], None, b"",
     b'pirwen-keys: token 1: a blank must follow the closing quote in "\\"1\\"2"\nTry \'pirwen-keys --help\'.\n', 2),
    ([], b"1 =\n2 two\n", b"0\n",
     b'pirwen-keys: line 2, token 2: unknown key "two" (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    (["--frobnicate"], None, b"", b"pirwen-keys: unknown option \"--frobnicate\"\nTry 'pirwen-keys --help'.\n", 2),
    (["--separator", "ab", "1"], None, b"",
     b"pirwen-keys: the separator must be one byte, not \"ab\"\nTry 'pirwen-keys --help'.\n", 2),
    (["--separator"], None, b"", b"pirwen-keys: --separator needs a character\nTry 'pirwen-keys --help'.\n", 2),
    # Binary bytes are named escaped and cut.
    ([], b"\x01\xff" + b"x" * 100 + b"\n", b"",
     b'pirwen-keys: line 1, token 1: unknown key "\\x01\\xFF' + b"x" * 38 + b'"... (keys are pressed one by one, "1 2"; a number can be typed, "\\"12\\"")\n'
     b"Try 'pirwen-keys --help'.\n", 2),
    (["--version"], None, b"pirwen-keys 1.0.0\n", b"", 0),
]


def run(args, stdin):
    return subprocess.run([PROGRAM, *args], input=stdin if stdin is not None else b"",
                          capture_output=True, timeout=60)


def main():
    failures = 0
    for args, stdin, out, err, code in CASES:
        result = run(args, stdin)
        got = (result.stdout, result.stderr, result.returncode)
        if got != (out, err, code):
            failures += 1
            print(f"FAIL {args!r} stdin={stdin!r}\n  expected {(out, err, code)!r}\n  got      {got!r}")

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

    print(f"pirwen-keys: {len(CASES) + 2 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
