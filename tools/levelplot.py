#!/usr/bin/env python3
"""Plots the levels' threat budget and the bot's frames to win against the level number, and tells
how closely each follows the level number (Spearman's rank correlation).

    tools/autoplay.sh > run.txt
    tools/levelplot.py run.txt [--out docs/levels/curve.png] [--first 1] [--last 188]

The bot's lines are those tools/autoplay.sh prints (one JSON object a level); lines that are not
JSON are skipped, so its output can be given as it is, several files too (a run split in parts).
Without --out nothing is drawn (no matplotlib needed): the correlations are printed alone.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levellayout  # noqa: E402


def ranks(values):
    """Ranks from 1, ties sharing the mean of their places."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    out = [0.0] * len(values)
    i = 0
    while i < len(order):
        k = i
        while k + 1 < len(order) and values[order[k + 1]] == values[order[i]]:
            k += 1
        for j in range(i, k + 1):
            out[order[j]] = (i + k) / 2 + 1
        i = k + 1
    return out


def spearman(xs, ys):
    """Pearson's correlation of the ranks; 0 for fewer than two points or a constant series."""
    if len(xs) < 2:
        return 0.0
    rx, ry = ranks(xs), ranks(ys)
    mx, my = sum(rx) / len(rx), sum(ry) / len(ry)
    sxy = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    sxx = sum((a - mx) ** 2 for a in rx)
    syy = sum((b - my) ** 2 for b in ry)
    return sxy / (sxx * syy) ** 0.5 if sxx and syy else 0.0


def read_runs(paths):
    """Level number -> the bot's line (the last one given for a level)."""
    out = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                try:
                    row = json.loads(line)
                except ValueError:
                    continue
                if isinstance(row, dict) and "level" in row:
                    out[row["level"]] = row
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("runs", nargs="+", help="files holding tools/autoplay.sh's lines")
    parser.add_argument("--out", help="the picture to write (PNG)")
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--last", type=int, default=188)
    args = parser.parse_args(argv)
    runs = read_runs(args.runs)
    numbers = list(range(args.first, args.last + 1))
    budgets = [levellayout.budget(n - 1) for n in numbers]
    won = [n for n in numbers if runs.get(n, {}).get("result") == "win"]
    frames = [runs[n]["frames"] for n in won]
    lost = [n for n in numbers if n in runs and runs[n].get("result") != "win"]
    missing = [n for n in numbers if n not in runs]
    print("levels %d-%d: %d won, %d not won %s%s" % (args.first, args.last, len(won), len(lost), lost,
                                                    ", no line for %s" % missing if missing else ""))
    print("spearman(budget, level) = %.3f" % spearman(numbers, budgets))
    print("spearman(frames to win, level) = %.3f over %d wins" % (spearman(won, frames), len(won)))
    if not args.out:
        return 0
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, left = plt.subplots(figsize=(10, 4.5), dpi=100)
    left.plot(numbers, budgets, color="#c0392b", label="threat budget")
    left.set_xlabel("level")
    left.set_ylabel("threat budget", color="#c0392b")
    right = left.twinx()
    right.scatter(won, frames, s=9, color="#2c3e50", label="bot's frames to win")
    if lost:
        right.scatter(lost, [max(frames or [0])] * len(lost), s=24, marker="x", color="#e67e22", label="not won")
    right.set_ylabel("bot's frames to win", color="#2c3e50")
    left.set_title("Budget and the bot's frames to win (Spearman with the level: %.2f and %.2f)"
                   % (spearman(numbers, budgets), spearman(won, frames)))
    fig.legend(loc="upper left", bbox_to_anchor=(0.08, 0.88))
    fig.tight_layout()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    fig.savefig(args.out)
    print("wrote", args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
