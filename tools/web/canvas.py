#!/usr/bin/env python3
"""Checks that the browser build's canvas follows the page: its size in pixels, the device pixel
ratio, and the portrait letterbox the window shows.

Usage: tools/web/canvas.py BASE_URL

Opens BASE_URL?scene=1 in headless Chromium (a fresh profile) and gives the page, one after the
other without reloading, the screens of the table below (size in CSS pixels and device pixel
ratio, through the DevTools protocol's device metrics). For each it checks that the canvas holds
the page's size times the ratio in pixels, and that the picture is the level in a 9:16 portrait
centred between two bars of one colour: above and below on a screen taller than 9:16, left and
right on a wider one. Fails (exit 1, saying why) also on an error line of the game's log.
"""
import base64
import collections
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import close_browser, console_problems, open_browser, start_game, wait  # noqa: E402
from devtools import report  # noqa: E402
from firstframe import read_png  # noqa: E402

SCREENS = [  # width, height, device pixel ratio
    (390, 844, 3.0),   # a tall phone: bars above and below
    (900, 500, 1.5),   # a landscape page: bars left and right
    (540, 960, 1.0),   # exactly 9:16: no bars
]


def check_screen(tools, width, height, ratio):
    problems = []
    tools.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
               mobile=ratio > 1)
    wait(tools, 1.5)
    pixels = tools.evaluate("(() => { const c = document.getElementById('canvas');"
                            " return [c.width, c.height, innerWidth, innerHeight]; })()")
    want = (round(width * ratio), round(height * ratio))
    if pixels[2:] != [width, height]:
        problems.append(f"the page is {pixels[2]}x{pixels[3]}, not the {width}x{height} asked for")
    if abs(pixels[0] - want[0]) > 1 or abs(pixels[1] - want[1]) > 1:
        problems.append(f"the canvas holds {pixels[0]}x{pixels[1]} pixels, not {want[0]}x{want[1]}")
    # A small picture (a quarter of the CSS size) is enough to see the bars.
    shot = tools.call("Page.captureScreenshot", format="png",
                      clip={"x": 0, "y": 0, "width": width, "height": height, "scale": 0.25 / ratio})
    path = tempfile.mktemp(suffix=".png")
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    w, h, rows = read_png(path)
    os.remove(path)
    # Where the 9:16 portrait lies, as a fraction of the picture.
    if width * 16 > height * 9:
        inner = height * 9 / 16 / width
        bars = [[rows[y][x] for y in range(h) for x in (0, w - 1)]]
        bars.append([rows[y][int(w * (1 - inner) / 2 * 0.5)] for y in range(h)])
    elif width * 16 < height * 9:
        inner = width * 16 / 9 / height
        bars = [[rows[y][x] for x in range(w) for y in (0, h - 1)]]
        bars.append([rows[int(h * (1 - inner) / 2 * 0.5)][x] for x in range(w)])
    else:
        bars = []
    if bars:
        colours = set(p for line in bars for p in line)
        if len(colours) > 2:
            problems.append(f"the bars beside the portrait hold {len(colours)} colours, not one")
    middle = collections.Counter(p for row in rows[h // 4:3 * h // 4] for p in row[w // 3:2 * w // 3])
    (r, g, b), _ = middle.most_common(1)[0]
    if not (g > r + 20 and g > b + 20):
        problems.append(f"the middle of the picture is mostly ({r}, {g}, {b}), not the ground's green")
    if bars and (r, g, b) in colours:
        problems.append("the bars have the ground's colour: the level is drawn over them")
    return [f"{width}x{height} at {ratio}: {p}" for p in problems]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    url = sys.argv[1].rstrip("/") + "/?scene=1&seed=1"
    profile = tempfile.mkdtemp(prefix="stillcut-web-canvas-")
    process = None
    problems = []
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        width, height, ratio = SCREENS[0]
        tools.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                   mobile=True)
        start_game(tools, url)
        wait(tools, 2.0)
        for screen in SCREENS:
            problems += check_screen(tools, *screen)
        problems += console_problems(tools.console)
    finally:
        close_browser(process, profile)
    return report(problems, "the canvas followed " + ", ".join(f"{w}x{h} at {r}" for w, h, r in SCREENS))


if __name__ == "__main__":
    sys.exit(main())
