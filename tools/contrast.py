#!/usr/bin/env python3
"""Checks that every enemy stands out from the ground of every level palette.

A player reads the field from above: an enemy is first of all a patch of its body colour on the
ground. For each enemy template (assets/Enemies/*.json) the body colour is the material that
covers the largest share of its meshes' surface; for each palette (every LevelPalette component
found under assets/, wherever the levels keep them) the colour is its ground's. A pair passes when
the two colours lie at least THRESHOLD apart in CIELAB (the CIE 1976 colour difference, sRGB with
a D65 white): about 2.3 is the least difference an eye can tell, 40 a different colour at a glance,
whether the two differ in lightness, in hue or in both. Both colours are the materials' own; the
level's light falls on both alike.

    tools/contrast.py          print every pair, the failing ones marked
    tools/contrast.py --check  print only the failing pairs; exit 1 when there is one
    tools/contrast.py --assets DIR ...   the same over another assets folder
"""

import argparse
import glob
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
THRESHOLD = 40.0


def rgb(colour):
    """'#RRGGBB' or '#RRGGBBAA' (alpha ignored) or [r, g, b(, a)] in 0-1, as three floats 0-1."""
    if isinstance(colour, str):
        h = colour.lstrip("#")
        if len(h) not in (6, 8) or any(c not in "0123456789abcdefABCDEF" for c in h):
            raise ValueError("not a colour: %r" % colour)
        return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))
    if isinstance(colour, list) and len(colour) >= 3 and all(isinstance(c, (int, float)) for c in colour[:3]):
        return tuple(float(c) for c in colour[:3])
    raise ValueError("not a colour: %r" % (colour,))


def lab(colour):
    def linear(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb(colour))
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def distance(a, b):
    """The CIE 1976 colour difference between two colours."""
    return math.dist(lab(a), lab(b))


def surface_by_material(template):
    """Material path -> the surface its meshes cover in the template, each mesh taken as the box
    of its world scale (scales composed down the tree; turns do not change a box's surface)."""
    out = {}

    def walk(e, scale):
        s = e.get("scale", [1, 1, 1])
        here = [a * b for a, b in zip(scale, s)]
        for c in e.get("components", []):
            if c.get("type") != "MeshRenderer":
                continue
            x, y, z = (abs(v) for v in here)
            area = 2 * (x * y + y * z + x * z)
            for m in c.get("fields", {}).get("materials", []):
                out[m] = out.get(m, 0) + area
        for child in e.get("children", []):
            walk(child, here)

    walk(template, [1, 1, 1])
    return out


def material_colour(path, assets):
    with open(os.path.join(assets, path + ".json"), encoding="utf-8") as f:
        return json.load(f).get("color", "#FFFFFF")


def body_colours(assets):
    """Enemy name -> (material, colour) of its body."""
    out = {}
    for path in sorted(glob.glob(os.path.join(assets, "Enemies", "*.json"))):
        with open(path, encoding="utf-8") as f:
            surface = surface_by_material(json.load(f))
        if not surface:
            continue
        material = max(sorted(surface), key=lambda m: surface[m])
        out[os.path.splitext(os.path.basename(path))[0]] = (material, material_colour(material, assets))
    return out


def palettes(assets):
    """'file:entity' -> ground colour of every LevelPalette component under the assets."""
    out = {}

    def walk(e, where):
        for c in e.get("components", []):
            if c.get("type") == "LevelPalette":
                # The component's own default when the template leaves the colour out.
                colour = c.get("fields", {}).get("groundColor", [0.56, 0.75, 0.42, 1])
                out["%s:%s" % (where, e.get("name", "?"))] = colour
        for child in e.get("children", []):
            walk(child, where)

    for path in sorted(glob.glob(os.path.join(assets, "**", "*.json"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if "LevelPalette" not in text:
            continue
        doc = json.loads(text)
        if isinstance(doc, dict):
            walk(doc, os.path.relpath(path, assets)[:-5])
    return out


def failing_pairs(assets):
    """Every (enemy, material, colour, palette, ground, distance) under the threshold, and the
    number of pairs looked at."""
    bodies, grounds = body_colours(assets), palettes(assets)
    bad = []
    for enemy, (material, colour) in bodies.items():
        for palette, ground in grounds.items():
            d = distance(colour, ground)
            if d < THRESHOLD:
                bad.append((enemy, material, colour, palette, ground, d))
    return bad, len(bodies) * len(grounds), bodies, grounds


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="print only the failing pairs")
    ap.add_argument("--assets", default=ASSETS, help="the assets folder (default: the project's)")
    args = ap.parse_args()
    bad, pairs, bodies, grounds = failing_pairs(args.assets)
    if not bodies or not grounds:
        # Nothing compared is no pass: a moved folder must not turn the check green.
        print("contrast: no enemies or no palettes found under %s" % args.assets, file=sys.stderr)
        return 1
    if not args.check:
        for enemy, (material, colour) in bodies.items():
            for palette, ground in grounds.items():
                d = distance(colour, ground)
                print("%-20s %-28s %-10s on %-32s %-10s %5.1f%s" % (
                    enemy, material, colour, palette, ground, d, "  < %g" % THRESHOLD if d < THRESHOLD else ""))
    for enemy, material, colour, palette, ground, d in bad:
        print("contrast: %s (%s %s) on %s (ground %s): %.1f, under %g" % (
            enemy, material, colour, palette, ground, d, THRESHOLD), file=sys.stderr)
    print("contrast: %d of %d enemy and palette pairs under %g" % (len(bad), pairs, THRESHOLD),
          file=sys.stderr if bad else sys.stdout)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
