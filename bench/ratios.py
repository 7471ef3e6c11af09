#!/usr/bin/env python3
"""Turns pirwen_bench's JSON output into the table of ratios by kind of text.

Usage:
  build-bench/bench/pirwen_bench --benchmark_out=bench.json --benchmark_out_format=json
  bench/ratios.py bench.json

Every figure is a median of the run's interleaved repetitions, in ns per item.
"""
import json
import sys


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


def main():
    m = medians(sys.argv[1])
    order = ["short_integers", "15_digit_results", "scientific", "20_plus_digits",
             "beyond_double_range", "extended_results", "double_registers"]
    groups = [g for g in order if f"ParseNumber/{g}" in m or f"FormatNumber/{g}" in m]
    print("| kind of text | ParseNumber | strtold | ratio | FormatNumber | snprintf | ratio |")
    print("|---|---|---|---|---|---|---|")
    for g in groups:
        cells = [g.replace("_", " ")]
        for ours, theirs in (("ParseNumber", "strtold"), ("FormatNumber", "snprintf")):
            a, b = m.get(f"{ours}/{g}"), m.get(f"{theirs}/{g}")
            if a is None or b is None:
                cells += ["", "", ""]
            else:
                cells += [f"{a:.1f}", f"{b:.1f}", f"{b / a:.1f}×"]
        print("| " + " | ".join(cells) + " |")

    d = {int(n.rsplit("/", 1)[1]): t for n, t in m.items() if n.startswith("ParseNumber/digits/")}
    s = {int(n.rsplit("/", 1)[1]): t for n, t in m.items() if n.startswith("strtold/digits/")}
    if d:
        print()
        print("| digits | ParseNumber (ns) | strtold (ns) |")
        print("|---|---|---|")
        for k in sorted(d):
            print(f"| {k} | {d[k]:.1f} | {s.get(k, float('nan')):.1f} |")
        lo, hi = min(d), max(d)
        print(f"\nParseNumber per digit past the 19th: {(d[hi] - d[lo]) / (hi - lo):.2f} ns")

    press = m.get("PressKey/equals_short")
    both = m.get("ParseNumber+FormatNumber/equals_short")
    if press and both:
        print(f'PressKey "=" on short numbers: {press:.1f} ns, one ParseNumber and one FormatNumber: '
              f"{both:.1f} ns, ratio {press / both:.2f}")


if __name__ == "__main__":
    main()
