#!/usr/bin/env python3
"""Draws Pirwen's icon, a small calculator of six colours, 32 x 32 pixels.

Writes it twice: as a PNG for the desktop entry, and as raw 32-bit ARGB
pixels (native byte order, as QImage::Format_ARGB32 holds them) that the
program shows without decoding an image file.

Usage: tools/make_icon.py ui/resources/pirwen.png ui/resources/pirwen.argb
"""
import struct
import sys
import zlib

SIZE = 32
SCALE = 64 / SIZE  # the drawing below is laid out on a 64-pixel grid
BODY, DISPLAY, KEY, ACCENT, DIGIT = (
    (46, 52, 64, 255), (214, 236, 210, 255), (236, 239, 244, 255), (235, 140, 52, 255), (40, 60, 40, 255))


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    px, py = (x + 0.5) * SCALE, (y + 0.5) * SCALE
    if not inside_rounded(px, py, 6, 2, 58, 62, 7):
        return (0, 0, 0, 0)
    if inside_rounded(px, py, 12, 8, 52, 22, 3):
        # "1.5" drawn as bars on the display
        if 44 <= px <= 47 and 11 <= py <= 19 or 40 <= px <= 42 and 17 <= py <= 19:
            return DIGIT
        if 31 <= px <= 38 and (11 <= py <= 12.5 or 14.5 <= py <= 16 or 17.5 <= py <= 19) \
                or 31 <= px <= 32.5 and 11 <= py <= 16 or 36.5 <= px <= 38 and 14.5 <= py <= 19:
            return DIGIT
        return DISPLAY
    for row in range(3):
        for col in range(3):
            x0, y0 = 12 + col * 14, 28 + row * 11
            if inside_rounded(px, py, x0, y0, x0 + 12, y0 + 9, 2):
                return ACCENT if (row, col) == (2, 2) else KEY
    return BODY


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
with open(sys.argv[1], "wb") as out:
    out.write(png(SIZE, SIZE, rows))
with open(sys.argv[2], "wb") as out:
    out.write(b"".join(struct.pack("<I", a << 24 | r << 16 | g << 8 | b) for row in rows for r, g, b, a in row))
