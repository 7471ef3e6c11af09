#!/usr/bin/env python3
"""Checks a build tree's own objects for floating-point instructions.

No object file or static library built from the project's sources (core,
rules, tape, cli, ui, win) may hold an x87 instruction, and the core none
that computes, compares or converts in floating point (x87, SSE or AVX), nor
one that loads or stores MXCSR. Data moves through XMM registers (movq,
movsd, movaps, pxor) compute nothing and depend on no floating-point state,
so they are allowed. Code that the run-time libraries link into the
programs is not looked at.

Usage: check_fp_instructions.py OBJDUMP BUILD_DIR
"""
import pathlib
import re
import subprocess
import sys

# Every x87 mnemonic starts with "f" (fld, fstp, fnstcw, fwait ...); no
# other instruction a compiler emits does.
X87 = re.compile(r"^f")
FLOAT = re.compile(
    r"^v?(add|sub|mul|div|sqrt|min|max|rcp|rsqrt|round|hadd|hsub|addsub|dp)(ss|sd|ps|pd)$"
    r"|^v?u?comis[sd]$"
    r"|^v?cmp\w*(ss|sd|ps|pd)$"
    r"|^v?cvt\w+$"
    r"|^vf(n?m(add|sub)|maddsub|msubadd)\w*$"
    r"|^v?(ld|st)mxcsr$"
    r"|^f"
)
PREFIXES = {"rep", "repz", "repnz", "repe", "repne", "lock", "bnd", "notrack", "data16", "addr32", "cs", "ds"}
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\t(.*)$")


def offending(objdump, path, pattern):
    """The instructions of path that match pattern, with the function they are in."""
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", str(path)], check=True,
                         capture_output=True, text=True).stdout
    found, where = [], "?"
    for line in out.splitlines():
        if line.endswith(">:"):
            where = line.split("<", 1)[-1][:-2]
            continue
        m = INSTRUCTION.match(line)
        if not m:
            continue
        words = m.group(1).split()
        while words and words[0] in PREFIXES:
            words = words[1:]
        if words and pattern.search(words[0]):
            found.append(f"{where}: {' '.join(words)}")
    return found


def main():
    objdump, build = sys.argv[1], pathlib.Path(sys.argv[2])
    core = sorted(p for p in (build / "core").rglob("*") if p.suffix in (".a", ".o", ".obj"))
    others = sorted(p for d in ("rules", "tape", "cli", "ui", "win") if (build / d).is_dir()
                    for p in (build / d).rglob("*") if p.suffix in (".a", ".o", ".obj"))
    if not any(p.suffix == ".a" for p in core):
        sys.exit(f"no core library under {build / 'core'}")
    failed = False
    for paths, pattern, what in ((core, FLOAT, "floating-point"), (others, X87, "x87")):
        for path in paths:
            found = offending(objdump, path, pattern)
            if found:
                failed = True
                print(f"{path}: {len(found)} {what} instructions, the first:", *found[:5], sep="\n  ")
    print(f"checked {len(core)} core files for floating-point instructions and {len(others)} others for x87 ones")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
