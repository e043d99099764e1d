#!/usr/bin/env python3
"""Checks the browser build plays the same game as the desktop build: the bot plays level 1 in both,
headless with fixed steps and the same seed, and their world dumps at the end must agree.

Usage: tools/web/samegame.py BASE_URL STILLCUT [--seed N]

STILLCUT is the desktop program; it runs `--headless --scene 1 --autoplay --seed N --dump` in a
fresh data folder. The page runs BASE_URL?headless=1&scene=1&autoplay=1&seed=N&dump=... in
headless Chromium (a fresh profile). The bot's lines (result, frames, kills, coins) must be
equal, and the dumps field by field, with two tolerances (docs/web.md, "Tests"): the two maths
libraries differ in their last bits, and the bot's choices and the physics grow those bits over
the frames. Numbers may differ by up to VALUE_TOLERANCE; the loose pieces of what the blade cut
(untagged entities with a moving rigid body, and what they hold) tumble on the ground, so their
positions may differ by up to POSITION_TOLERANCE and their rotations are not compared. Everything
else (names, entities and components present, texts, flags, whole numbers, every preference) must
be the same.
Fails (exit 1, listing the first differences) otherwise, and on an error line of either log.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import close_browser, console_problems, open_browser, read_file, start_game, wait_for  # noqa: E402
from devtools import report  # noqa: E402

POSITION_TOLERANCE = 1.5  # world units (the player is about 2 tall)
VALUE_TOLERANCE = 0.01  # any other float: world units, degrees, seconds
DUMP = "/tmp/world.json"


def desktop_run(stillcut, seed):
    folder = tempfile.mkdtemp(prefix="stillcut-samegame-")
    try:
        done = subprocess.run([stillcut, "--headless", "--scene", "1", "--autoplay", "--seed", str(seed),
                               "--data-dir", os.path.join(folder, "data"), "--dump", os.path.join(folder, "world.json")],
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            raise RuntimeError(f"the desktop run ended with code {done.returncode}: {done.stderr[-2000:]}")
        with open(os.path.join(folder, "world.json")) as f:
            dump = json.load(f)
        lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
        return json.loads(lines[-1]) if lines else None, dump, [line for line in done.stderr.splitlines()
                                                                 if line.startswith("[error]")]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def browser_run(base, seed):
    profile = tempfile.mkdtemp(prefix="stillcut-web-samegame-")
    process = None
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        start_game(tools, base + f"?headless=1&scene=1&autoplay=1&seed={seed}&dump={DUMP}")
        wait_for(tools, "window.stillcutExitCode !== undefined", 600, "the page's run did not end")
        code = tools.evaluate("window.stillcutExitCode")
        if code != 0:
            raise RuntimeError(f"the page's run ended with code {code}")
        dump = json.loads(read_file(tools, DUMP))
        lines = [line for line in tools.console if line.startswith("{")]
        return json.loads(lines[-1]) if lines else None, dump, console_problems(tools.console)
    finally:
        close_browser(process, profile)


def is_loose_piece(entity):
    return entity.get("tag") == "Untagged" and any(
        c["type"] == "Rigidbody" and not c.get("fields", {}).get("isKinematic", True) for c in entity["components"])


class Comparison:
    def __init__(self):
        self.differences = []   # beyond the tolerance
        self.tolerated = 0      # piece positions within it, not equal
        self.largest = 0.0      # the largest piece position difference
        self.fields = 0
        self.largest_value = 0.0  # the largest other difference, within VALUE_TOLERANCE

    def values(self, a, b, path):
        """Compares two JSON values exactly."""
        if isinstance(a, dict) and isinstance(b, dict):
            if list(a) != list(b):
                self.differences.append(f"{path}: keys {list(a)} against {list(b)}")
                return
            for key in a:
                self.values(a[key], b[key], f"{path}/{key}")
        elif isinstance(a, list) and isinstance(b, list) and not (a and isinstance(a[0], dict) and "name" in a[0]):
            if len(a) != len(b):
                self.differences.append(f"{path}: {len(a)} items against {len(b)}")
                return
            for i, (x, y) in enumerate(zip(a, b)):
                self.values(x, y, f"{path}[{i}]")
        elif isinstance(a, list) and isinstance(b, list):
            self.entities(a, b, path)
        else:
            self.fields += 1
            if isinstance(a, float) and isinstance(b, float) and abs(a - b) <= VALUE_TOLERANCE:
                self.largest_value = max(self.largest_value, abs(a - b))
                return
            if a != b or type(a) is not type(b):
                self.differences.append(f"{path}: {json.dumps(a)} against {json.dumps(b)}")

    def entities(self, a, b, path, loose=False):
        if [e["name"] for e in a] != [e["name"] for e in b]:
            self.differences.append(f"{path}: entities {[e['name'] for e in a]} against {[e['name'] for e in b]}")
            return
        for i, (x, y) in enumerate(zip(a, b)):
            here = f"{path}/{x['name']}[{i}]"
            piece = loose or is_loose_piece(x)
            for key in x:
                if key == "children":
                    self.entities(x[key], y.get(key, []), here, piece)
                elif piece and key == "rotation":
                    continue
                elif piece and key == "position":
                    gap = sum((p - q) ** 2 for p, q in zip(x[key], y[key])) ** 0.5
                    self.fields += 3
                    self.largest = max(self.largest, gap)
                    if gap > POSITION_TOLERANCE:
                        self.differences.append(f"{here}: a loose piece {gap:.3f} apart ({x[key]} against {y[key]})")
                    elif gap:
                        self.tolerated += 1
                else:
                    self.values(x[key], y.get(key), f"{here}/{key}")


def main():
    args = sys.argv[1:]
    seed = 1
    if "--seed" in args:
        i = args.index("--seed")
        seed = int(args[i + 1])
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    base, stillcut = args[0].rstrip("/") + "/", args[1]
    desktop_line, desktop_dump, desktop_errors = desktop_run(stillcut, seed)
    page_line, page_dump, page_errors = browser_run(base, seed)
    print("desktop: " + json.dumps(desktop_line))
    print("browser: " + json.dumps(page_line))
    problems = ["desktop log: " + line for line in desktop_errors] + page_errors
    if not desktop_line or desktop_line.get("result") != "win":
        problems.append("the bot did not win level 1 on the desktop: the comparison needs a whole level")
    if desktop_line != page_line:
        problems.append("the bot's lines differ")
    comparison = Comparison()
    comparison.values(desktop_dump, page_dump, "")
    print(f"{comparison.fields} values compared; {comparison.tolerated} loose pieces apart by up to "
          f"{comparison.largest:.3f} (tolerance {POSITION_TOLERANCE}); other numbers apart by up to "
          f"{comparison.largest_value:.4f} (tolerance {VALUE_TOLERANCE})")
    problems += comparison.differences[:20]
    if len(comparison.differences) > 20:
        problems.append(f"... {len(comparison.differences) - 20} differences more")
    return report(problems, "the browser build played the same game as the desktop build")


if __name__ == "__main__":
    sys.exit(main())
