#!/usr/bin/env python3
"""Exact reference for reading display texts: follows the reading steps with
exact fractions, rounding every step to a 64-bit significand (ties to even),
and prints each value as a hexadecimal literal for tests and benchmarks.
Handles plain texts ("-98765.4321e-12") whose values stay normal.

Usage: tools/parse_reference.py TEXT...
"""
import sys
from fractions import Fraction as F

def rnd(x):
    # round positive Fraction to 64-bit significand, nearest even (normal range)
    if x == 0: return F(0)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while F(2)**e > x: e -= 1
    while F(2)**(e+1) <= x: e += 1
    s = x / F(2)**(e-63)
    q = s.numerator // s.denominator; r = s - q
    if r > F(1,2) or (r == F(1,2) and q & 1): q += 1
    return F(q) * F(2)**(e-63)
def hexl(x):
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while F(2)**e > x: e -= 1
    while F(2)**(e+1) <= x: e += 1
    q = x / F(2)**(e-63); assert q.denominator == 1
    return f"0x{q.numerator:016X}p{e-63:+d}L"
def p10(k): return rnd(F(10)**k)
def scale(v, k):
    if k == 0: return v
    n = abs(k); steps = [p10(n % 32)]
    if (n//32) % 16: steps.append(p10(32*((n//32)%16)))
    if n//512: steps.append(p10(512*(n//512)))
    for s in steps: v = rnd(v * s) if k > 0 else rnd(v / s)
    return v
def parse(t):
    t = t.strip(); neg = t.startswith('-'); t = t.lstrip('+-')
    mant, _, ex = t.upper().partition('E')
    ip, _, fp = mant.partition('.')
    m = F(0)
    for c in ip + fp: m = rnd(m*10); m = rnd(m + int(c))
    n = (int(ex) if ex not in ('', '+', '-') else 0) - len(fp)
    v = scale(m, n)
    return ('-' if neg else '') + hexl(v)
for t in sys.argv[1:]: print(f'{{"{t}", {parse(t)}}},')
