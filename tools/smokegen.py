#!/usr/bin/env python3
"""Draws the particle picture of smoke: assets/Effects/Smoke.png, a soft, ragged puff of white
(the particle's colour tints it) whose alpha falls to nothing at its edge. Made from a few octaves
of value noise on a fixed lattice, so it is the same picture on every machine.

    python3 tools/smokegen.py          write the picture
    python3 tools/smokegen.py --check  exit 1 when the committed picture differs (run by the tests)
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genfiles import parse_args  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "Effects", "Smoke.png")
SIZE = 64


def lattice(ix, iy, octave):
    """A value in [0, 1) for a lattice point: an integer hash, no random module."""
    h = (ix * 374761393 + iy * 668265263 + octave * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def noise(x, y, octave):
    ix, iy = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy, octave) + (lattice(ix + 1, iy, octave) - lattice(ix, iy, octave)) * sx
    b = lattice(ix, iy + 1, octave) + (lattice(ix + 1, iy + 1, octave) - lattice(ix, iy + 1, octave)) * sx
    return a + (b - a) * sy


def puff():
    """The picture's raw scanlines (each a filter byte and RGBA pixels)."""
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # PNG filter: none
        for x in range(SIZE):
            u, v = (x + 0.5) / SIZE * 2 - 1, (y + 0.5) / SIZE * 2 - 1
            r = math.hypot(u, v)
            cloud = sum(noise(u * 3 * 2 ** o + 7, v * 3 * 2 ** o + 3, o) / 2 ** o for o in range(4)) / 1.875
            # A round body with a ragged rim: the noise eats into the edge more than the middle.
            lumps = min(1.0, max(0.0, (cloud - 0.3) * 1.8))
            edge = max(0.0, 1 - r / (0.5 + 0.5 * lumps))
            alpha = edge * edge * (3 - 2 * edge) * (0.45 + 0.55 * lumps)
            shade = int(round(255 * (0.78 + 0.22 * lumps)))
            row += bytes([shade, shade, shade, int(round(255 * min(1.0, alpha)))])
        rows.append(bytes(row))
    return b"".join(rows)


def png(w, h, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def scanlines(data):
    """The raw scanlines of a PNG this script wrote (compressed bytes differ between zlib builds,
    so the check compares pixels)."""
    at, idat = 8, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    return zlib.decompress(idat)


def write_or_check_png(path, size, raw, check, tool):
    """Writes the square picture, or with check tells whether the file holds these pixels (1 if not)."""
    if check:
        try:
            with open(path, "rb") as f:
                same = scanlines(f.read()) == raw
        except (OSError, zlib.error, struct.error):
            same = False
        if not same:
            print(f"out of date (run tools/{tool}):\n  " + path, file=sys.stderr)
            return 1
        return 0
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(size, size, raw))
    return 0


def main():
    args = parse_args(__doc__)
    return write_or_check_png(OUT, SIZE, puff(), args.check, "smokegen.py")


if __name__ == "__main__":
    sys.exit(main())
