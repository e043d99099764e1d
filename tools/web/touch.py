#!/usr/bin/env python3
"""Plays level 1 of the served browser build with synthetic touches and checks the rule of time.

Usage: tools/web/touch.py BASE_URL [--frames N]

Opens BASE_URL?scene=1&frames=N&dump=/tmp/touch.json in headless Chromium (a fresh profile) through
the DevTools protocol, twice:
- untouched: the run's world dump must show the level's time still (nothing moves before the
  player's first move);
- one finger pressed on the canvas, dragged up, held, then lifted while the page goes on running:
  the player must have moved, and the level's time must not exceed the time the finger was down
  (a lifted finger freezes time) while the page ran on for seconds after the lift.
The untouched run also checks the game's pace: its frames, over the real time they took (the
world's unscaled time), are no more than its 30 a second, though the page's animation frame
comes more often.
Fails (exit 1, saying why) also on an error line of the game's log or an uncaught fault.
The touches go through Input.dispatchTouchEvent, so they reach the page as real touch events.
"""
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import close_browser, console_problems, open_browser, read_file, start_game, wait, wait_for  # noqa: E402
from devtools import report  # noqa: E402


def run(url, touches):
    """Opens url, waits for the game's frames, performs touches(tools, canvas rectangle), then waits
    for the run's end and returns (its world dump, console lines, touches' result)."""
    profile = tempfile.mkdtemp(prefix="stillcut-web-touch-")
    process = None
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        tools.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        start_game(tools, url)
        wait(tools, 2.0)
        rect = tools.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                              " return [r.left, r.top, r.width, r.height]; })()")
        result = touches(tools, rect)
        wait_for(tools, "Module.FS.analyzePath('/tmp/touch.json').exists", 120, "the run did not end (no dump written)")
        dump = json.loads(read_file(tools, "/tmp/touch.json"))
        return dump, tools.console, result
    finally:
        close_browser(process, profile)


def player_position(dump):
    for scene in dump["scenes"]:
        stack = list(scene["entities"])
        while stack:
            e = stack.pop()
            if e.get("tag") == "Player":
                return e["position"]
            stack.extend(e.get("children", []))
    raise RuntimeError("the dump holds no Player")


def untouched(tools, rect):
    return None


def drag_and_lift(tools, rect):
    left, top, width, height = rect
    x, y = left + width / 2, top + height * 0.7

    def touch(kind, points):
        tools.call("Input.dispatchTouchEvent", type=kind,
                   touchPoints=[{"x": px, "y": py, "id": 1} for px, py in points])

    down = time.time()
    touch("touchStart", [(x, y)])
    for step in range(1, 11):  # up the screen by a fifth of its height, then held there
        touch("touchMove", [(x, y - height * 0.02 * step)])
        wait(tools, 0.03)
    wait(tools, 1.5)
    touch("touchEnd", [])
    lifted = time.time()
    wait(tools, 3.0)  # the page runs on: the level must stay as it was at the lift
    return lifted - down


def main():
    args = sys.argv[1:]
    frames = 450
    if "--frames" in args:
        i = args.index("--frames")
        frames = int(args[i + 1])
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    url = args[0].rstrip("/") + f"/?scene=1&seed=1&verbose=1&frames={frames}&dump=/tmp/touch.json"
    problems = []
    still, console_still, _ = run(url, untouched)
    moved, console_moved, held = run(url, drag_and_lift)
    problems += console_problems(console_still + console_moved)
    start, end = player_position(still), player_position(moved)
    distance = sum((a - b) ** 2 for a, b in zip(start, end)) ** 0.5
    one_frame = 1 / 30 + 1e-3
    print(f"untouched: time {still['time']['time']} s after {still['frame']} frames, player at {start}")
    print(f"touched:   time {moved['time']['time']} s after {moved['frame']} frames (finger down {held:.2f} s), "
          f"player at {end}, moved {distance:.2f}")
    if still["time"]["time"] > one_frame:
        problems.append(f"the level's time ran to {still['time']['time']} s with no touch")
    pace = still["frame"] / still["time"]["unscaledTime"]
    print(f"pace: {pace:.1f} frames a second")
    if pace > 30 * 1.1:
        problems.append(f"the game stepped {pace:.1f} frames a second, faster than its 30")
    if distance < 0.5:
        problems.append(f"the player moved {distance:.2f} under a dragging finger")
    if moved["time"]["time"] <= one_frame:
        problems.append("the level's time did not run under a dragging finger")
    if moved["time"]["time"] > held + 2 * one_frame:
        problems.append(f"the level's time ran to {moved['time']['time']} s, more than the {held:.2f} s the finger was down")
    if moved["time"]["unscaledTime"] < held + 2.0:
        problems.append("the run ended before the page had run on after the lift (raise --frames)")
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
