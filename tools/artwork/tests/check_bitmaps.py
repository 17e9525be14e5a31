"""Decodes every bitmap of bitmaps.list with Pillow and checks the rules the
panel relies on: size, depth, uncompressed palette DIB, pure black only
outside shapes, and the placement of the parts that other bitmaps or mouse
areas line up with.

usage: check_bitmaps.py BITMAPS_LIST RESOURCE_DIR
"""
import struct
import sys
from collections import deque
from pathlib import Path

from PIL import Image

BLACK = (0, 0, 0)
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read_list(path):
    entries = []
    for line in Path(path).read_text().splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            ident, name, width, height, bits = fields
            entries.append((int(ident, 0), name, int(width), int(height), int(bits)))
    return entries


def header(path):
    data = Path(path).read_bytes()
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    return {"magic": data[:2], "size": size, "width": width, "height": height, "bits": bits,
            "compression": compression}


def rgb_pixels(image):
    rgb = image.convert("RGB")
    return rgb.load()


def black_not_reachable(image, px, seeds):
    """Pure-black pixels not connected (4-way, through black) to the border
    or to the given seeds: holes punched into a shape."""
    w, h = image.size
    seen = set()
    queue = deque()
    starts = [(x, 0) for x in range(w)] + [(x, h - 1) for x in range(w)]
    starts += [(0, y) for y in range(h)] + [(w - 1, y) for y in range(h)] + list(seeds)
    for p in starts:
        if p not in seen and px[p] == BLACK:
            seen.add(p)
            queue.append(p)
    while queue:
        x, y = queue.popleft()
        for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= q[0] < w and 0 <= q[1] < h and q not in seen and px[q] == BLACK:
                seen.add(q)
                queue.append(q)
    return [(x, y) for y in range(h) for x in range(w) if px[x, y] == BLACK and (x, y) not in seen]


def non_black(image, px):
    w, h = image.size
    return {(x, y) for y in range(h) for x in range(w) if px[x, y] != BLACK}


def centroid(points):
    n = len(points)
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n)


def near(colour, target, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def check_face(name, image, px):
    w, h = image.size
    check(all(px[p] == BLACK for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))),
          f"{name}: corners must be transparent")
    window = [px[x, y] for y in range(242, 282) for x in range(99, 204)]
    check(all(near(c, (40, 40, 40), 4) for c in window), f"{name}: readout window at (99,242) 105x40 is not RGB(40,40,40)")
    check(px[150, 150] != BLACK, f"{name}: dial centre is transparent")


def check_card(name, image, px):
    check(px[128, 128] == BLACK, f"{name}: centre must be transparent")
    check(all(px[p] == BLACK for p in ((0, 0), (255, 0), (0, 255), (255, 255))), f"{name}: corners must be transparent")
    r, g, b = px[128, 6]
    check(r > g + 100 and r > b + 100, f"{name}: no red north triangle at the top, got {(r, g, b)}")
    bright = sum(1 for y in range(256) for x in range(256) if min(px[x, y]) > 180)
    check(bright > 2000, f"{name}: too few light markings ({bright} px)")
    return [(128, 128)]


def check_mask(name, image, px):
    for y in range(300):
        for x in range(300):
            inside = (x - 150) ** 2 + (y - 150) ** 2 <= 127.5 ** 2
            if px[x, y] != ((1, 1, 1) if inside else BLACK):
                check(False, f"{name}: pixel {(x, y)} is {px[x, y]}, expected the disc of 255 px about (150,150)")
                return
    row = [x for x in range(300) if px[x, 150] != BLACK]
    check(len(row) == 255 and row[0] == 23 and row[-1] == 277, f"{name}: row 150 spans {row[0]}..{row[-1]}")


def check_needle(name, image, px):
    w, h = image.size
    shape = non_black(image, px)
    check(all(px[p] == BLACK for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))), f"{name}: corners must be transparent")
    check((50, 48) in shape, f"{name}: hub (50,48) is transparent")
    # Mirror image about the hub row (pixel centre 48.5); the rasteriser may
    # leave a stray edge pixel or two, a shifted hub leaves hundreds.
    odd = [p for p in shape if (p[0], 96 - p[1]) not in shape]
    check(len(odd) <= 3, f"{name}: not symmetric about the hub row 48 ({len(odd)} px)")
    xs = [x for x, _ in shape]
    check(max(xs) - 50 > 2 * (50 - min(xs)), f"{name}: nose must point right, far from the hub")
    span = [y for x, y in shape if x == 50]
    check(max(span) - min(span) > 70, f"{name}: wings must cross the hub column")


def check_index(name, image, px):
    shape = non_black(image, px)
    check(all((15 - x, y) in shape for x, y in shape), f"{name}: not symmetric")
    bottom = max(y for _, y in shape)
    apex = [x for x, y in shape if y == bottom]
    top = [x for x, y in shape if y == min(y for _, y in shape)]
    check(len(apex) <= 4 and len(top) >= 10 and set(apex) <= {6, 7, 8, 9}, f"{name}: must point down, apex at the bottom centre")


def check_readout(name, image, px):
    w, h = image.size
    check(all(px[x, y] == (40, 40, 40) for y in range(h) for x in range(w)), f"{name}: must be all RGB(40,40,40)")


def check_round(name, image, px):
    w, h = image.size
    check(all(px[p] == BLACK for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))), f"{name}: corners must be transparent")
    check(px[w // 2, h // 2] != BLACK, f"{name}: centre is transparent")


def lamp_lens(px, w, h, channel):
    others = [c for c in range(3) if c != channel]
    return {(x, y) for y in range(h) for x in range(w)
            if all(px[x, y][channel] >= px[x, y][c] + 10 for c in others)}


def check_lamps(unlit, lit, channel=1, colour="green"):
    (uname, uimage, upx), (lname, limage, lpx) = unlit, lit
    w, h = uimage.size
    lens = lamp_lens(upx, w, h, channel)
    glow = non_black(limage, lpx)
    if not (check(lens, f"{uname}: no {colour} lens found") and check(glow, f"{lname}: empty")):
        return
    near_lens = {(x + dx, y + dy) for x, y in lens for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    check(glow <= near_lens, f"{lname}: lit pixels outside the unlit lens")
    check(len(glow) >= 0.9 * len(lens), f"{lname}: lit lens ({len(glow)} px) does not cover the unlit lens ({len(lens)} px)")
    (ux, uy), (lx, ly) = centroid(lens), centroid(glow)
    check(abs(ux - lx) <= 0.5 and abs(uy - ly) <= 0.5, f"lamp lenses not concentric: unlit {(ux, uy)}, lit {(lx, ly)}")
    shown = [lpx[p] for p in glow]
    check(sum(c[channel] for c in shown) / len(shown) > 150, f"{lname}: lit lens is not bright")


CHECKS = {0x1000: check_face, 0x1010: check_face, 0x1020: check_card, 0x1021: check_mask, 0x1030: check_needle,
          0x1040: check_index, 0x1050: check_readout, 0x1060: check_round, 0x1065: check_round, 0x1070: check_round}
# The flight recorder's list: its button, and the lit lens of its red lamp.
RECORDER_CHECKS = {0x3000: check_round, 0x3010: check_round}


def main(list_path, directory):
    entries = read_list(list_path)
    ids = {e[0] for e in entries}
    checks = RECORDER_CHECKS if ids == set(RECORDER_CHECKS) else CHECKS
    check(ids == set(checks), f"bitmaps.list ids {sorted(hex(e[0]) for e in entries)}")
    decoded = {}
    for ident, name, width, height, bits in entries:
        path = Path(directory) / name
        if not check(path.is_file(), f"{name}: missing"):
            continue
        head = header(path)
        check(head["magic"] == b"BM" and head["size"] == 40, f"{name}: not a DIB with BITMAPINFOHEADER")
        check(head["bits"] == bits, f"{name}: biBitCount {head['bits']}, listed {bits}")
        check(head["compression"] == 0, f"{name}: compressed ({head['compression']})")
        check(head["height"] > 0, f"{name}: not stored bottom-up")
        with Image.open(path) as image:
            image.load()
            check(image.format == "BMP" and image.mode == "P", f"{name}: {image.format} mode {image.mode}, want BMP P")
            check(image.size == (width, height), f"{name}: size {image.size}, listed {(width, height)}")
            palette = image.getpalette()
            check(palette and len(palette) // 3 <= 1 << bits, f"{name}: palette missing or too large")
            px = rgb_pixels(image)
            seeds = checks[ident](name, image, px) if ident in checks else None
            holes = black_not_reachable(image, px, seeds or [])
            check(not holes, f"{name}: pure black inside the shape at {holes[:5]}")
            decoded[ident] = (name, image.copy(), px)
    if 0x3000 in decoded and 0x3010 in decoded:
        check_lamps(decoded[0x3000], decoded[0x3010], channel=0, colour="red")
    if 0x1065 in decoded and 0x1070 in decoded:
        decoded[0x1065] = decoded[0x1065][:2] + (rgb_pixels(decoded[0x1065][1]),)
        decoded[0x1070] = decoded[0x1070][:2] + (rgb_pixels(decoded[0x1070][1]),)
        check_lamps(decoded[0x1065], decoded[0x1070])
    for message in failures:
        print("FAIL:", message)
    print(f"{len(entries)} bitmaps checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
