#!/usr/bin/env python3
"""Writes the bitmap_depths module's bitmaps: one 8 x 4 picture, red on black, in
every form a Windows bitmap file takes, and bitmaps.list naming them.
Run from this folder: python3 make_bitmaps.py"""
import struct

WIDTH, HEIGHT = 8, 4
RED, BLACK = (0xFF, 0, 0), (0, 0, 0)
# Top row first: a red frame one pixel wide with a red pixel inside.
PICTURE = [[RED if x in (0, 7) or y in (0, 3) or (x, y) == (3, 1) else BLACK
            for x in range(WIDTH)] for y in range(HEIGHT)]
PALETTE = [BLACK, RED]


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def packed(indices, bits):
    out, acc, n = bytearray(), 0, 0
    for i in indices:
        acc, n = acc << bits | i, n + bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def index(c):
    return PALETTE.index(c)


def rows(top_down):
    return PICTURE if top_down else PICTURE[::-1]


def pixels(bits, masks, top_down):
    data = b""
    for row in rows(top_down):
        if bits <= 8:
            data += padded(packed([index(c) for c in row], bits))
        elif bits == 24:
            data += padded(b"".join(bytes((b, g, r)) for r, g, b in row))
        else:
            words = []
            for c in row:
                word = 0
                for value, mask in zip(c, masks):
                    width = bin(mask).count("1")
                    shift = (mask & -mask).bit_length() - 1
                    word |= (value >> (8 - width)) << shift
                words.append(word)
            data += padded(b"".join(struct.pack("<H" if bits == 16 else "<I", w) for w in words))
    return data


def rle(bits):
    """Bottom row first; each row a run per change of colour, then end of row."""
    data = b""
    for row in PICTURE[::-1]:
        x = 0
        while x < WIDTH:
            n = 1
            while x + n < WIDTH and row[x + n] == row[x]:
                n += 1
            i = index(row[x])
            data += bytes((n, i if bits == 8 else i << 4 | i))
            x += n
        data += b"\0\0"
    return data + b"\0\1"


def bitmap_file(bits, compression=0, masks=None, top_down=False, info_size=40):
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE) if bits <= 8 else b""
    colours = len(PALETTE) if bits <= 8 else 0
    if compression in (1, 2):
        data = rle(bits)
    else:
        data = pixels(bits, masks or ((0x7C00, 0x3E0, 0x1F) if bits == 16 else (0xFF0000, 0xFF00, 0xFF)),
                      top_down)
    mask_bytes = b"".join(struct.pack("<I", m) for m in masks) if compression == 3 else b""
    header = struct.pack("<IiiHHIIiiII", info_size, WIDTH, -HEIGHT if top_down else HEIGHT, 1, bits,
                         compression, len(data), 2835, 2835, colours, 0)
    if info_size == 40:
        header += mask_bytes
    else:  # a V4 header holds its masks, an alpha mask and colour space fields
        header += (mask_bytes + struct.pack("<I", 0)).ljust(info_size - 40, b"\0")
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


FORMS = [
    ("1bit", bitmap_file(1)),
    ("4bit", bitmap_file(4)),
    ("4bit_rle4", bitmap_file(4, 2)),
    ("8bit", bitmap_file(8)),
    ("8bit_rle8", bitmap_file(8, 1)),
    ("8bit_top_down", bitmap_file(8, top_down=True)),
    ("16bit", bitmap_file(16)),
    ("16bit_masks_565", bitmap_file(16, 3, (0xF800, 0x7E0, 0x1F))),
    ("24bit", bitmap_file(24)),
    ("32bit", bitmap_file(32)),
    ("32bit_masks_v4", bitmap_file(32, 3, (0xFF, 0xFF00, 0xFF0000), info_size=108)),
]

with open("bitmaps.list", "w") as out:
    out.write("# The bitmap_depths module's bitmaps (make_bitmaps.py): id, file, width, height,\n"
              "# bits per pixel. One picture in every form; 0x3000 is the root.\n")
    for n, (name, data) in enumerate(FORMS):
        with open(name + ".bmp", "wb") as f:
            f.write(data)
        bits = struct.unpack_from("<H", data, 28)[0]
        out.write(f"0x{0x3000 + n:04X} {name}.bmp {WIDTH} {HEIGHT} {bits}\n")
