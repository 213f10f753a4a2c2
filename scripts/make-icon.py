#!/usr/bin/env python3
"""Draws the Purgix icon (a page cut into strips over a shredder slot) in the
16-colour palette and writes it to src/res/icons/ (or the folder given):

  purgix.svg             the artwork, on a 32 x 32 grid
  purgix-16.png, -32.png drawn here pixel by pixel, so the small sizes stay crisp
  purgix-48.png ... -256.png rendered from purgix.svg by rsvg-convert (librsvg2-bin)

Run it to remake them after changing the shapes below."""
import struct
import subprocess
import sys
import zlib
from pathlib import Path

# The classic 16-colour palette, the colours the icon may use.
BLACK, DARK_GREY, GREY, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)
RED, DARK_RED, NAVY, BLUE = (255, 0, 0), (128, 0, 0), (0, 0, 128), (0, 0, 255)


def shapes():
    """The artwork: rectangles (x0, y0, x1, y1, colour) on the 32 grid, back to front."""
    out = []
    # The page, with a folded corner and lines of text.
    out += [(7, 1, 25, 16, BLACK), (8, 2, 24, 16, WHITE), (20, 2, 24, 6, GREY)]
    out += [(10, y, 19 if y == 5 else 22, y + 1, NAVY) for y in (5, 8, 11, 14)]
    # The shredder's body and slot.
    out += [(2, 15, 30, 22, BLACK), (3, 16, 29, 21, DARK_GREY), (5, 17, 27, 19, BLACK), (24, 19, 27, 20, RED)]
    # Strips falling out below.
    for i, x in enumerate(range(8, 25, 3)):
        out += [(x, 22, x + 2, 27 + (i % 3) * 2, WHITE if i % 2 else GREY), (x, 22, x + 2, 23, DARK_RED)]
    return out


def draw(size):
    """The artwork at `size` pixels: every edge on a whole pixel, no shape thinner than one."""
    px = [[None] * size for _ in range(size)]
    s = size / 32.0
    for x0, y0, x1, y1, colour in shapes():
        for y in range(int(y0 * s), max(int(y0 * s) + 1, int(y1 * s))):
            for x in range(int(x0 * s), max(int(x0 * s) + 1, int(x1 * s))):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour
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


def svg():
    # crispEdges: at sizes that are not a multiple of 32 the edges snap to
    # whole pixels instead of blurring over two.
    rects = "\n".join(
        f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="#{r:02x}{g:02x}{b:02x}"/>'
        for x0, y0, x1, y1, (r, g, b) in shapes())
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32" '
            'shape-rendering="crispEdges">\n'
            "  <title>Purgix: a page cut into strips over a shredder slot</title>\n"
            f"{rects}\n</svg>\n")


out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src/res/icons")
for size in (32, 16):
    (out / f"purgix-{size}.png").write_bytes(png(draw(size)))
(out / "purgix.svg").write_text(svg())
for size in (48, 64, 128, 256):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out / f"purgix-{size}.png"),
                    str(out / "purgix.svg")], check=True)
