#!/usr/bin/env python3
"""Writes the every_element module's bitmaps as 24-bit Windows bitmap files, and
bitmaps.list naming them. Pure black is what transparency leaves out.
Run from this folder: python3 make_bitmaps.py"""
import math
import struct

BLACK, GREY, WHITE = (0, 0, 0), (90, 96, 100), (240, 240, 240)
RED, GREEN, BLUE = (220, 40, 40), (40, 200, 60), (50, 80, 230)
YELLOW, CYAN, MAGENTA, ORANGE = (230, 210, 40), (40, 210, 220), (210, 50, 200), (240, 140, 30)
FAINT = (1, 1, 1)  # a mask's colour: not pure black


def picture(width, height, colour_at):
    return [[colour_at(x, y) for x in range(width)] for y in range(height)]


def bmp(rows):
    height, width = len(rows), len(rows[0])
    data = b""
    for row in reversed(rows):  # bottom up
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        data += line + b"\0" * (-len(line) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data


def bmp32(rows, alphas):
    """32 bits a pixel, the fourth byte its alpha."""
    height, width = len(rows), len(rows[0])
    data = b""
    for row, alpha in zip(reversed(rows), reversed(alphas)):
        data += b"".join(bytes((b, g, r, a)) for (r, g, b), a in zip(row, alpha))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data


def glow(x, y):
    return WHITE if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 12 else ORANGE


def glow_alpha(x, y):
    r2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
    return 255 if r2 <= 12 else 128 if r2 <= 40 else 0


def plate(x, y):
    if x < 4 and y < 4:
        return BLACK  # a corner transparency leaves out
    return (GREY[0] + x % 16, GREY[1], GREY[2] + y % 16)


def needle(x, y):
    if 2 <= y <= 3:
        return RED if x >= 15 else WHITE
    return BLACK


def knob(x, y):
    return YELLOW if 1 <= x <= 10 and 1 <= y <= 10 else BLACK


def strip(x, y):
    colour = (RED, GREEN, BLUE)[x // 16]
    return colour if 2 <= x % 16 <= 13 and 2 <= y <= 13 else BLACK


def frame(colour, n):
    # Each image marked by its number of bars.
    return lambda x, y: WHITE if y >= 12 and x % 4 == 1 and x // 4 < n else colour if y < 12 else BLACK


def tape(x, y):
    shade = (RED, ORANGE, YELLOW, GREEN, CYAN, BLUE)[x // 16]
    return WHITE if x % 16 == 0 else shade


def window(x, y):
    return FAINT if (x - 15.5) ** 2 / 16 ** 2 + (y - 7.5) ** 2 / 8 ** 2 <= 1 else BLACK


def texture(x, y):
    if (x - 23.5) ** 2 + (y - 23.5) ** 2 > 23 ** 2:
        return BLACK  # what an image that carries its mask leaves out
    if abs(x - 24) <= 2 and y <= 30:
        return RED if y < 12 else WHITE  # an arrow up from the centre
    return BLUE if (x // 8 + y // 8) % 2 else GREEN


def disc(x, y):
    return FAINT if (x - 19.5) ** 2 + (y - 19.5) ** 2 <= 19.5 ** 2 else BLACK


def lamp(x, y):
    if x in (0, 15) or y in (0, 15):
        return BLACK
    return ORANGE if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 20 else (60, 60, 60)


BITMAPS = [
    (0x4000, "plate.bmp", picture(64, 64, plate)),
    (0x4001, "wide_plate.bmp", picture(160, 64, plate)),
    (0x4010, "needle.bmp", picture(20, 6, needle)),
    (0x4020, "knob.bmp", picture(12, 12, knob)),
    (0x4030, "strip.bmp", picture(48, 16, strip)),
    (0x4040, "image0.bmp", picture(16, 16, frame(CYAN, 1))),
    (0x4041, "image1.bmp", picture(16, 16, frame(MAGENTA, 2))),
    (0x4042, "image2.bmp", picture(16, 16, frame(ORANGE, 3))),
    (0x4050, "tape.bmp", picture(96, 16, tape)),
    (0x4051, "tape_window.bmp", picture(32, 16, window)),
    (0x4060, "texture.bmp", picture(48, 48, texture)),
    (0x4061, "texture_mask.bmp", picture(40, 40, disc)),
    (0x4070, "lamp.bmp", picture(16, 16, lamp)),
]
# With an alpha channel: a white core, opaque, in an orange glow half seen, clear outside.
ALPHA_BITMAPS = [
    (0x4080, "glow.bmp", picture(16, 16, glow), picture(16, 16, glow_alpha)),
]

with open("bitmaps.list", "w") as listing:
    listing.write("# The every_element module's bitmaps (make_bitmaps.py): id, file, width, height,\n"
                  "# bits per pixel.\n")
    for ident, name, rows in BITMAPS:
        with open(name, "wb") as out:
            out.write(bmp(rows))
        listing.write(f"0x{ident:04X} {name} {len(rows[0])} {len(rows)} 24\n")
    for ident, name, rows, alphas in ALPHA_BITMAPS:
        with open(name, "wb") as out:
            out.write(bmp32(rows, alphas))
        listing.write(f"0x{ident:04X} {name} {len(rows[0])} {len(rows)} 32\n")
