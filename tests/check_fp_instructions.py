#!/usr/bin/env python3
"""Checks a build tree's own objects for floating-point instructions.

No object file or static library built from the project's sources (core,
rules, tape, cli, ui, win) may hold an instruction that computes, compares
or converts in floating point, nor one that reads or writes the
floating-point unit's control or status: the product computes in integer
code, front ends included, so no floating-point state can change a result.
Moves of data through floating-point or vector registers, to and from
memory, compute nothing and are allowed (x86: movq, movsd, movaps, pxor;
AArch64: ldr, str and fmov). The objects' own format says which instruction
set they hold: x86-64 (ELF or the PE objects of MinGW) or AArch64. Code
that the run-time libraries link into the programs is not looked at.

Usage: check_fp_instructions.py OBJDUMP BUILD_DIR
"""
import pathlib
import re
import subprocess
import sys

# x86: SSE and AVX arithmetic, compares and conversions, MXCSR, and every
# x87 instruction (their mnemonics all start with "f"; no other does).
X86 = re.compile(
    r"^v?(add|sub|mul|div|sqrt|min|max|rcp|rsqrt|round|hadd|hsub|addsub|dp)(ss|sd|ps|pd)$"
    r"|^v?u?comis[sd]$"
    r"|^v?cmp\w*(ss|sd|ps|pd)$"
    r"|^v?cvt\w+$"
    r"|^vf(n?m(add|sub)|maddsub|msubadd)\w*$"
    r"|^v?(ld|st)mxcsr$"
    r"|^f"
)
# AArch64: every floating-point data-processing instruction starts with "f"
# (fadd, fmadd, fcmp, fcvtzs, frintx, fabs ...) but fmov, a move; the
# conversions from integers are scvtf and ucvtf. FPCR and FPSR are read and
# written by mrs and msr, caught by their operands.
AARCH64 = re.compile(r"^f(?!mov$)|^[su]cvtf$")
AARCH64_STATE = re.compile(r"\bfp(cr|sr)\b")
PREFIXES = {"rep", "repz", "repnz", "repe", "repne", "lock", "bnd", "notrack", "data16", "addr32", "cs", "ds"}
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\t(.*)$")


def offending(objdump, path):
    """The floating-point instructions of path, with the function they are in."""
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", str(path)], check=True,
                         capture_output=True, text=True).stdout
    aarch64 = "aarch64" in out.split("file format", 1)[-1].split("\n", 1)[0]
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
        if not words:
            continue
        if aarch64:
            bad = AARCH64.search(words[0]) or (words[0] in ("mrs", "msr") and AARCH64_STATE.search(m.group(1)))
        else:
            bad = X86.search(words[0])
        if bad:
            found.append(f"{where}: {' '.join(words)}")
    return found


def main():
    objdump, build = sys.argv[1], pathlib.Path(sys.argv[2])
    parts = ("core", "rules", "tape", "cli", "ui", "win")
    objects = sorted(p for d in parts if (build / d).is_dir()
                     for p in (build / d).rglob("*") if p.suffix in (".a", ".o", ".obj"))
    if not any(p.suffix == ".a" for p in objects if build / "core" in p.parents):
        sys.exit(f"no core library under {build / 'core'}")
    failed = False
    for path in objects:
        found = offending(objdump, path)
        if found:
            failed = True
            print(f"{path}: {len(found)} floating-point instructions, the first:", *found[:5], sep="\n  ")
    print(f"checked {len(objects)} object files of {', '.join(d for d in parts if (build / d).is_dir())}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
