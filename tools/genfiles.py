"""Shared by the content generators: write their files, or check the committed ones match."""

import argparse
import os
import sys


def parse_args(doc):
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="compare with the committed files instead of writing")
    return ap.parse_args()


def write_or_check(outputs, check, generator):
    """outputs maps absolute paths to their text. Returns the exit code: 1 when a check finds a
    file missing or different, else 0."""
    stale = []
    for path, text in sorted(outputs.items()):
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    if stale:
        print("out of date (run tools/%s):" % generator, *stale, sep="\n  ", file=sys.stderr)
        return 1
    return 0


# Template pieces the generators share: a component with its fields, an entity with its placement.

def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


def entity(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    e = {"name": name}
    e.update(extra)
    if position is not None:
        e["position"] = position
    if rotation is not None:
        e["rotation"] = rotation
    if scale is not None:
        e["scale"] = scale
    if components:
        e["components"] = components
    if children:
        e["children"] = children
    return e


def ui_element(name, components, children=None, active=True):
    """A canvas element: an entity on the "UI" layer, shown unless `active` is false."""
    e = {"name": name, "layer": "UI"}
    if not active:
        e["active"] = False
    e["components"] = components
    if children:
        e["children"] = children
    return e
