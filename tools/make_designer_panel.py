#!/usr/bin/env python3
"""Writes the background bitmaps of tests/render/designer_panel/, a panel folder as
a designer has one: the main window's plate (8 bits, 400 x 220, the windscreen
above it pure black) and the virtual cockpit's texture (24 bits, 64 x 64, a grey
checker stretched over the section's 512 x 512).
"""
import os
import struct
import sys


def bmp(width, height, bits, rows, palette=()):
    """rows: top to bottom, each a list of palette indices (8 bits) or (r, g, b)."""
    stride = (width * bits + 31) // 32 * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        if bits == 8:
            line = bytes(row)
        else:
            line = b"".join(bytes((b, g, r)) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette), 0)
    return header + info + pal + pixels


def main(folder):
    # The main plate: 0 pure black (see-through), 1 the plate's grey, 2 a darker rim.
    w, h = 400, 220
    plate = [[0 if y < 30 else (2 if y < 34 or x < 4 or x >= w - 4 else 1) for x in range(w)]
             for y in range(h)]
    with open(os.path.join(folder, "panel_main.bmp"), "wb") as f:
        f.write(bmp(w, h, 8, plate, [(0, 0, 0), (96, 104, 96), (48, 52, 48)]))
    checker = [[(150, 150, 150) if (x // 8 + y // 8) % 2 else (90, 90, 90) for x in range(64)]
               for y in range(64)]
    with open(os.path.join(folder, "vc_back.bmp"), "wb") as f:
        f.write(bmp(64, 64, 24, checker))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/render/designer_panel")
