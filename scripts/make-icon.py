#!/usr/bin/env python3
"""Draws the Purgix icon (a page cut into strips over a shredder slot) as
32x32 and 16x16 PNG files in the 16-colour palette. Run it to remake
src/res/icons/purgix-{32,16}.png."""
import struct
import sys
import zlib
from pathlib import Path

# The classic 16-colour palette, the colours the icon may use.
BLACK, DARK_GREY, GREY, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)
RED, DARK_RED, NAVY, BLUE = (255, 0, 0), (128, 0, 0), (0, 0, 128), (0, 0, 255)


def draw(size):
    px = [[None] * size for _ in range(size)]
    s = size / 32.0

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), max(int(y0 * s) + 1, int(y1 * s))):
            for x in range(int(x0 * s), max(int(x0 * s) + 1, int(x1 * s))):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour

    # The page, with a folded corner and lines of text.
    rect(7, 1, 25, 16, BLACK)
    rect(8, 2, 24, 16, WHITE)
    rect(20, 2, 24, 6, GREY)
    for y in (5, 8, 11, 14):
        rect(10, y, 19 if y == 5 else 22, y + 1, NAVY)
    # The shredder's body and slot.
    rect(2, 15, 30, 22, BLACK)
    rect(3, 16, 29, 21, DARK_GREY)
    rect(5, 17, 27, 19, BLACK)
    rect(24, 19, 27, 20, RED)
    # Strips falling out below.
    for i, x in enumerate(range(8, 25, 3)):
        rect(x, 22, x + 2, 27 + (i % 3) * 2, WHITE if i % 2 else GREY)
        rect(x, 22, x + 2, 23, DARK_RED)
    return px


def png(px):
    size = len(px)
    raw = b"".join(
        b"\0" + b"".join(bytes(c) + (b"\xff" if c else b"\0") if c else b"\0\0\0\0" for c in row)
        for row in px)
    chunk = lambda tag, data: struct.pack(">I", len(data)) + tag + data + struct.pack(
        ">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src/res/icons")
for size in (32, 16):
    (out / f"purgix-{size}.png").write_bytes(png(draw(size)))
