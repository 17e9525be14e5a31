#!/usr/bin/env python3
"""Writes host/paint/code_page_tables.cpp: the upper halves (bytes 0x80 to 0xFF) of the
Windows single-byte code pages a string element's charset names, as Unicode code
points, 0 where the code page leaves a byte undefined. Python's codecs hold the
tables; the file is written whole or not at all.

Usage: python3 tools/make_code_pages.py
"""
import codecs
import os
import pathlib

PAGES = [1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 437]

out = pathlib.Path(__file__).resolve().parent.parent / "host" / "paint" / "code_page_tables.cpp"
lines = [
    "// Made by tools/make_code_pages.py: the upper halves of the Windows single-byte",
    "// code pages, each byte 0x80 + i as the code point at i, 0 where undefined.",
    '#include "code_pages.h"',
    "",
    "namespace {",
    "",
]
for page in PAGES:
    points = []
    for b in range(0x80, 0x100):
        try:
            points.append(ord(bytes([b]).decode(f"cp{page}")))
        except UnicodeDecodeError:
            points.append(0)
    lines.append(f"constexpr char16_t kCp{page}[128] = {{")
    for row in range(0, 128, 8):
        lines.append("    " + ", ".join(f"0x{p:04X}" for p in points[row:row + 8]) + ",")
    lines.append("};")
    lines.append("")
lines.append("}  // namespace")
lines.append("")
lines.append("const char16_t* upperHalf(CodePage page) {")
lines.append("    switch (page) {")
for page in PAGES:
    lines.append(f"        case CodePage::Cp{page}: return kCp{page};")
lines.append("    }")
lines.append("    return kCp1252;")
lines.append("}")
text = "\n".join(lines) + "\n"
partial = out.with_suffix(".cpp.partial")
partial.write_text(text)
os.replace(partial, out)
