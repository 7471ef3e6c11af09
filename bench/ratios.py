#!/usr/bin/env python3
"""Turns pirwen_bench's JSON output into tables by kind of text: each
arithmetic path that the run timed (x87, integer), the C library's strtold
and snprintf, and their ratios.

Usage:
  build-bench/bench/pirwen_bench --benchmark_out=bench.json --benchmark_out_format=json
  bench/ratios.py bench.json

Every figure is a median of the run's interleaved repetitions, in ns per item.
"""
import json
import sys

KINDS = ["short_integers", "15_digit_results", "scientific", "20_plus_digits",
         "beyond_double_range", "extended_results", "double_registers"]


def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    out = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6}[run["time_unit"]]
            per_item = run["real_time"] * scale
            if "items_per_second" in run:
                per_item = 1e9 / run["items_per_second"]
            out[run["run_name"]] = per_item
    return out


def cell(x):
    return "" if x is None else (f"{x:.1f}" if x < 1000 else f"{x:.0f}")


def ratio(a, b):
    return "" if a is None or b is None else f"{a / b:.2f}×"


def main():
    m = medians(sys.argv[1])
    paths = [p for p in ("x87", "integer") if any(f"[{p}]/" in name for name in m)]
    both = paths == ["x87", "integer"]
    for ours, theirs in (("ParseNumber", "strtold"), ("FormatNumber", "snprintf")):
        head = ["kind of text"] + [f"{ours} [{p}]" for p in paths]
        if both:
            head.append("integer ÷ x87")
        head += [theirs, f"{theirs} ÷ {ours} [{paths[-1]}]"]
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
        for kind in KINDS:
            ours_t = {p: m.get(f"{ours}[{p}]/{kind}") for p in paths}
            if all(v is None for v in ours_t.values()):
                continue
            row = [kind.replace("_", " ")] + [cell(ours_t[p]) for p in paths]
            if both:
                row.append(ratio(ours_t["integer"], ours_t["x87"]))
            lib = m.get(f"{theirs}/{kind}")
            row += [cell(lib), ratio(lib, ours_t[paths[-1]])]
            print("| " + " | ".join(row) + " |")
        print()

    print("| digits | " + " | ".join(f"ParseNumber [{p}]" for p in paths) + " | strtold |")
    print("|" + "---|" * (len(paths) + 2))
    for k in (19, 100, 1000):
        row = [str(k)] + [cell(m.get(f"ParseNumber[{p}]/digits/{k}")) for p in paths]
        row.append(cell(m.get(f"strtold/digits/{k}")))
        print("| " + " | ".join(row) + " |")
    print()

    print("| key | " + " | ".join(f"PressKey [{p}]" for p in paths) + (" | integer ÷ x87 |" if both else " |"))
    print("|" + "---|" * (len(paths) + 1 + (1 if both else 0)))
    for key, label in (("equals_short", '"=" with "+" pending, short numbers'), ("square_root", "x½")):
        t = {p: m.get(f"PressKey[{p}]/{key}") for p in paths}
        row = [label] + [cell(t[p]) for p in paths]
        if both:
            row.append(ratio(t["integer"], t["x87"]))
        print("| " + " | ".join(row) + " |")
    for p in paths:
        press, parts = m.get(f"PressKey[{p}]/equals_short"), m.get(f"ParseNumber+FormatNumber[{p}]/equals_short")
        if press and parts:
            print(f'\n[{p}] PressKey "=": {press:.1f} ns; one ParseNumber and one FormatNumber: {parts:.1f} ns '
                  f"(ratio {press / parts:.2f})")


if __name__ == "__main__":
    main()
