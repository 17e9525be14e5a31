#!/usr/bin/env python3
"""Writes plate.bmp, the string_styles module's plate: 320 x 264 pixels, 8-bit, a
checker of two greys in 8-pixel squares, so that what a string leaves undrawn
shows. Run from this folder: python3 make_plate.py"""
import struct

WIDTH, HEIGHT = 320, 264
LIGHT, DARK = (0x78, 0x80, 0x88), (0x58, 0x60, 0x68)

rows = b""
for y in reversed(range(HEIGHT)):  # bottom row first
    row = bytes(0 if (x // 8 + y // 8) % 2 == 0 else 1 for x in range(WIDTH))
    rows += row + b"\0" * (-len(row) % 4)
palette = b"".join(bytes((b, g, r, 0)) for r, g, b in (LIGHT, DARK))
header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835, 2, 2)
offset = 14 + len(header) + len(palette)
with open("plate.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset))
    f.write(header + palette + rows)
