#!/usr/bin/env python3
"""Measures which folders include which, and checks that every include goes down the layers.

The layers are the `stillcut_layer(NAME FOLDER [EXCLUDE sub...] [DEPS layer...] ...)` calls of
CMakeLists.txt: a file belongs to the layer of the deepest layer folder holding it (a folder listed
under EXCLUDE is a layer of its own). An include of a file of another layer is allowed when that
layer is one of the includer's DEPS, or one of theirs. The build already refuses an include of an
undeclared layer; this names every such include at once, with its file and line, and prints the
folder-to-folder graph that the layers are drawn from.

Usage: tools/layergraph.py [--tree game] [--root DIR] [--check] [--edges]
  --tree   the folder whose sub-folders are counted (default game)
  --edges  lists every include behind each folder-to-folder edge
  --check  prints only the upward includes; exit code 1 when there is one
Without --check the graph is printed as well and the exit code is the same.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

LAYER_CALL = re.compile(r"^\s*stillcut_layer\(\s*(\w+)\s+(\S+)([^)]*)\)", re.M | re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
KEYWORDS = ("DEPS", "EXCLUDE", "LIBS")


def read_layers(cmake_text):
    """{name: (folder, excluded sub-folders, deps)} from the stillcut_layer calls."""
    text = "\n".join(line.split("#", 1)[0] for line in cmake_text.splitlines())
    layers = {}
    for name, folder, rest in LAYER_CALL.findall(text):
        if name == "name":  # the function's own definition
            continue
        lists = {k: [] for k in KEYWORDS}
        current = None
        for word in rest.split():
            if word in KEYWORDS:
                current = word
            elif current:
                lists[current].append(word)
        excluded = [folder + "/" + sub for sub in lists["EXCLUDE"]]
        layers[name] = (folder, excluded, lists["DEPS"])
    return layers


def layer_of(path, layers):
    """The layer holding the file `path` (relative to the root), or None."""
    best, best_len = None, -1
    for name, (folder, excluded, _) in layers.items():
        if not path.startswith(folder + "/"):
            continue
        if any(path.startswith(e + "/") for e in excluded):
            continue
        if len(folder) > best_len:
            best, best_len = name, len(folder)
    return best


def reachable(layers):
    """{name: every layer `name` may include, itself included}."""
    out = {}

    def walk(name, seen):
        for dep in layers.get(name, ("", [], []))[2]:
            if dep not in seen:
                seen.add(dep)
                walk(dep, seen)
        return seen

    for name in layers:
        out[name] = walk(name, {name})
    return out


def sources(root, folder):
    for d, _, files in os.walk(os.path.join(root, folder)):
        for f in sorted(files):
            if f.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(d, f), root)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = f.read()
    for m in INCLUDE.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        yield line, m.group(1)


def measure(root, tree, layers):
    """The folder edges of `tree` and the upward includes of every layer."""
    allowed = reachable(layers)
    edges = defaultdict(list)  # (from folder, to folder) -> ["file:line -> include"]
    upward = []
    for name, (folder, _, _) in sorted(layers.items()):
        for path in sources(root, folder):
            if layer_of(path, layers) != name:
                continue
            for line, inc in includes(root, path):
                if not os.path.exists(os.path.join(root, inc)):
                    continue  # a system or third-party header
                target = layer_of(inc, layers)
                where = f"{path}:{line} -> {inc}"
                if target and target not in allowed[name]:
                    upward.append(f"{where} ({name} may not include {target})")
                src, dst = path.split("/"), inc.split("/")
                if src[0] == tree and dst[0] == tree and len(src) > 2 and len(dst) > 2 and src[1] != dst[1]:
                    edges[(src[1], dst[1])].append(where)
    return edges, upward


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--tree", default="game")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--edges", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        layers = read_layers(f.read())
    edges, upward = measure(root, args.tree, layers)

    if not args.check:
        folders = sorted({f for pair in edges for f in pair})
        both = sorted((a, b) for (a, b) in edges if a < b and (b, a) in edges)
        print(f"{args.tree}/: {len(folders)} folders, {len(edges)} folder-to-folder edges, "
              f"{len(both)} pairs both ways")
        for (a, b) in sorted(edges):
            la, lb = layer_of(edges[(a, b)][0].split(":")[0], layers), layer_of(f"{args.tree}/{b}/x", layers)
            mark = "" if la == lb else f"   [{la} -> {lb}]"
            print(f"  {a} -> {b} ({len(edges[(a, b)])}){mark}")
            if args.edges:
                for where in edges[(a, b)]:
                    print(f"      {where}")
        print("both ways: " + (", ".join(f"{a}<->{b}" for a, b in both) or "none"))
    for u in upward:
        print("upward include: " + u)
    if upward:
        print(f"{len(upward)} upward includes (docs/layers.md)")
        return 1
    print("no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
