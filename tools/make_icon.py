#!/usr/bin/env python3
"""Draws Pirwen's icon, a small calculator of six colours, from one set of
shapes laid out on a 64-unit grid.

Writes it seven times: as raw 32-bit ARGB pixels, 32 x 32 (native byte order,
as QImage::Format_ARGB32 holds them), which the program shows without
decoding an image file; as 32 x 32 and 64 x 64 PNGs; as an SVG; as a
32 x 32 Windows icon in 16 colours for the Windows program's resource
MAINICON; and as the web app's 192 x 192 and 512 x 512 PNGs.

Usage: tools/make_icon.py ui/resources/pirwen.argb ui/resources/pirwen.png \
           packaging/icons/64x64/org.pirwen.Pirwen.png packaging/icons/org.pirwen.Pirwen.svg \
           win/pirwen.ico web/icons/pirwen-192.png web/icons/pirwen-512.png
"""
import struct
import sys
import zlib

GRID = 64  # the shapes below are laid out on a 64-unit grid
BODY, DISPLAY, KEY, ACCENT, DIGIT = (
    (46, 52, 64, 255), (214, 236, 210, 255), (236, 239, 244, 255), (235, 140, 52, 255), (40, 60, 40, 255))


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


# The display's "5.1", as bars: (x0, y0, x1, y1).
DIGIT_BARS = [(44, 11, 47, 19), (40, 17, 42, 19),
              (31, 11, 38, 12.5), (31, 14.5, 38, 16), (31, 17.5, 38, 19), (31, 11, 32.5, 16), (36.5, 14.5, 38, 19)]


def keys():
    """The nine keys as (x0, y0, x1, y1, colour)."""
    for row in range(3):
        for col in range(3):
            x0, y0 = 12 + col * 14, 28 + row * 11
            yield x0, y0, x0 + 12, y0 + 9, ACCENT if (row, col) == (2, 2) else KEY


def pixel(x, y, size):
    scale = GRID / size
    px, py = (x + 0.5) * scale, (y + 0.5) * scale
    if not inside_rounded(px, py, 6, 2, 58, 62, 7):
        return (0, 0, 0, 0)
    if inside_rounded(px, py, 12, 8, 52, 22, 3):
        # "5.1" drawn as bars on the display
        if any(x0 <= px <= x1 and y0 <= py <= y1 for x0, y0, x1, y1 in DIGIT_BARS):
            return DIGIT
        return DISPLAY
    for x0, y0, x1, y1, colour in keys():
        if inside_rounded(px, py, x0, y0, x1, y1, 2):
            return colour
    return BODY


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    def colour(c):
        return f"#{c[0]:02x}{c[1]:02x}{c[2]:02x}"

    def rect(x0, y0, x1, y1, r, c):
        return (f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{r}" '
                f'fill="{colour(c)}"/>')
    shapes = [rect(6, 2, 58, 62, 7, BODY), rect(12, 8, 52, 22, 3, DISPLAY)]
    shapes += [rect(*bar, 0, DIGIT) for bar in DIGIT_BARS]
    shapes += [rect(x0, y0, x1, y1, 2, c) for x0, y0, x1, y1, c in keys()]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{GRID}" height="{GRID}" viewBox="0 0 {GRID} {GRID}">\n'
            + "\n".join(shapes) + "\n</svg>\n")


def ico(rows):
    """A Windows icon of one 32 x 32 image in 16 colours: a bottom-up 4-bit
    bitmap whose palette holds the icon's colours, and its AND mask (1 where
    the icon is transparent)."""
    size = len(rows)
    palette = [BODY, DISPLAY, KEY, ACCENT, DIGIT]
    palette += [(0, 0, 0, 255)] * (16 - len(palette))
    index = {colour[:3]: i for i, colour in reversed(list(enumerate(palette)))}
    pixels, mask = b"", b""
    for row in reversed(rows):
        nibbles = [0 if a == 0 else index[(r, g, b)] for r, g, b, a in row]
        pixels += bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, size, 2))
        bits = [1 if a == 0 else 0 for _, _, _, a in row]
        mask += bytes(sum(bit << (7 - k) for k, bit in enumerate(bits[i:i + 8])) for i in range(0, size, 8))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b, _ in palette)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(pixels) + len(mask), 0, 0, 16, 0)
    image = header + colours + pixels + mask
    return (struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22)
            + image)


def image(size):
    return [[pixel(x, y, size) for x in range(size)] for y in range(size)]


argb_path, png32_path, png64_path, svg_path, ico_path, png192_path, png512_path = sys.argv[1:8]
rows = image(32)
with open(argb_path, "wb") as out:
    out.write(b"".join(struct.pack("<I", a << 24 | r << 16 | g << 8 | b) for row in rows for r, g, b, a in row))
with open(png32_path, "wb") as out:
    out.write(png(32, 32, rows))
with open(png64_path, "wb") as out:
    out.write(png(64, 64, image(64)))
with open(svg_path, "w") as out:
    out.write(svg())
with open(ico_path, "wb") as out:
    out.write(ico(rows))
for size, path in ((192, png192_path), (512, png512_path)):
    with open(path, "wb") as out:
        out.write(png(size, size, image(size)))
