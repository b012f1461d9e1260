#!/usr/bin/python3
"""Writes the 32 x 32 image of the program's icon as RGBA rows for the Linux window.

usage: embed_icon.py ICON.ico OUT.inc
The icon file holds 32-bit images stored as bitmaps (bottom-up BGRA plus an AND mask).
"""
import struct
import sys


def main():
    src, out = sys.argv[1], sys.argv[2]
    data = open(src, "rb").read()
    count = struct.unpack_from("<H", data, 4)[0]
    for i in range(count):
        w, h, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if w == 32 and h == 32 and bits == 32:
            break
    else:
        sys.exit("no 32 x 32 image of 32 bits in " + src)
    header = struct.unpack_from("<I", data, offset)[0]
    pixels = data[offset + header: offset + header + 32 * 32 * 4]
    rows = []
    for y in range(31, -1, -1):
        row = pixels[y * 128:(y + 1) * 128]
        rows.append(", ".join(
            f"{row[x + 2]}, {row[x + 1]}, {row[x]}, {row[x + 3]}" for x in range(0, 128, 4)))
    with open(out, "w") as f:
        f.write("// Generated from the program's icon: 32 x 32 RGBA, rows from the top.\n")
        f.write("inline constexpr unsigned char kProgramIcon32[32 * 32 * 4] = {\n")
        for r in rows:
            f.write("    " + r + ",\n")
        f.write("};\n")


if __name__ == "__main__":
    main()
