#!/usr/bin/env python3
"""Opens the served browser build in headless Chromium (a fresh profile, or DIR kept), waits for the game's
first frame to show the level, lets it run on a little, writes a screenshot and checks its console.

Usage: tools/web/firstframe.py URL SHOT.png [--wait-ms N] [--profile DIR]

Waits up to N ms (default 60000) of real time for the level (a loaded machine draws the first
frame late; nothing here is timed). Fails (exit 1, saying why) when the console shows an error of
the game's log ("[error] ...") or an uncaught fault, when the page shows nearly one colour
(nothing drawn), or when the middle of the picture is not mostly green (level 1's ground).
Chromium draws WebGL 2 through SwiftShader (--use-angle=swiftshader); as root it needs
--no-sandbox.
"""
import base64
import os
import struct
import sys
import tempfile
import time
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
    wait_ms = 60000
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
    from devtools import close_browser, console_problems, open_browser, start_game, wait
    import devtools
    profile = keep_profile or tempfile.mkdtemp(prefix="stillcut-web-profile-")
    process = None
    problems = []
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        start_game(tools, url, wait_ms / 1000)
        end = time.time() + wait_ms / 1000
        while True:
            problems = devtools.picture_problems(devtools.screenshot(tools)[2])
            if not problems or time.time() > end:
                break
            time.sleep(0.1)
        wait(tools, 2.0)  # the page runs on: what it logs meanwhile counts
        with open(shot, "wb") as f:
            f.write(base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"]))
        for line in tools.console:
            print("console: " + line.splitlines()[0])
        problems += console_problems(tools.console)
    finally:
        if not keep_profile:
            close_browser(process, profile)
        elif process:
            process.terminate()
            process.wait(timeout=30)
    for p in problems:
        print("FAIL: " + p.splitlines()[0], file=sys.stderr)
    if not problems:
        print("the first frame showed the level: " + shot)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
