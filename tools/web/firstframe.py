#!/usr/bin/env python3
"""Opens the served browser build in headless Chromium (a fresh profile, or DIR kept), waits for the game to run
for a while, and checks its picture and console.

Usage: tools/web/firstframe.py URL SHOT.png [--wait-ms N] [--profile DIR]

Fails (exit 1, saying why) when the console shows an error of the game's log ("[error] ...") or an
uncaught fault, when the page shows nearly one colour (nothing drawn), or when the most common
colour of the picture is not a green (level 1's ground fills most of the screen).
Chromium draws WebGL 2 through SwiftShader (--use-angle=swiftshader); as root it needs
--no-sandbox.
"""
import collections
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG without interlace."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA without interlace is read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                cur[i] = (cur[i] + a) & 255
            elif kind == 2:
                cur[i] = (cur[i] + b) & 255
            elif kind == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(cur[x * channels:x * channels + 3]) for x in range(width)])
        prev = cur
    return width, height, rows


def main():
    args = sys.argv[1:]
    wait_ms = 20000
    if "--wait-ms" in args:
        i = args.index("--wait-ms")
        wait_ms = int(args[i + 1])
        del args[i:i + 2]
    keep_profile = None
    if "--profile" in args:  # a profile of the caller's, kept: a second run finds the first's saves
        i = args.index("--profile")
        keep_profile = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    url, shot = args
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("error: no chromium (apt-get install chromium)", file=sys.stderr)
        return 2
    profile = keep_profile or tempfile.mkdtemp(prefix="stillcut-web-profile-")
    try:
        command = [browser, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--window-size=540,960", "--enable-logging=stderr", "--v=0", "--user-data-dir=" + profile,
                   f"--virtual-time-budget={wait_ms}", "--screenshot=" + os.path.abspath(shot), url]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        done = subprocess.run(command, capture_output=True, text=True, timeout=wait_ms / 1000 + 120)
    finally:
        if not keep_profile:
            shutil.rmtree(profile, ignore_errors=True)
    console = [m.group(1) for m in re.finditer(r'INFO:CONSOLE[^"]*"(.*?)", source:', done.stderr, re.S)]
    problems = [line for line in console if line.startswith("[error]") or "Uncaught" in line or "RuntimeError" in line]
    if not os.path.exists(shot):
        problems.append("no screenshot was written (chromium exit code %d)" % done.returncode)
    else:
        width, height, rows = read_png(shot)
        counts = collections.Counter(p for row in rows[::4] for p in row[::4])
        if len(counts) < 16:
            problems.append(f"the page shows {len(counts)} colours: nothing was drawn")
        (r, g, b), _ = counts.most_common(1)[0]
        if not (g > r + 20 and g > b + 20):
            problems.append(f"the most common colour is ({r}, {g}, {b}), not the ground's green")
    for line in console:
        print("console: " + line.splitlines()[0])
    for p in problems:
        print("FAIL: " + p.splitlines()[0], file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
