#!/usr/bin/env python3
"""Kills the real game with SIGKILL at random moments and checks that the progress record on disk
is whole after every kill.

Four kinds of run, each worker going through them in turn:
- win: the worker keeps one data folder and plays level after level with the autoplay bot
  (`--headless --scene 1 --autoplay`), killing each run after a random delay. A run that reports a
  win before the kill has shown the player the level advance, so after it the record must hold
  that advance. After every run, killed or not, the record must be consistent: `lvlV20` one below
  `lvlGA` (no wrap happens in the first levels), `nbrGame` and `pallier` the group of four that
  `lvlGA` is in.
- skin, weapon: a purchase with 1000 coins in the skin shop or the weapon panel (a script clicks
  it), from the same start each time.
- claim: the bot wins the first level and a script clicks the win screen's plain claim.
For skin, weapon and claim the worker first plays the run to its end once: the record after a
killed run must be the start's or that end's (for a claim also the level advanced with the coins
not yet claimed), never a mix; and once the log has named the unlocked item it must be the end's.
In every kind the store must open without being moved aside.

Usage: tools/killcheck.py [--kills N] [--workers W] [--kinds win,skin,weapon,claim]
                          [--binary build-rel/stillcut] [--max-delay S]
Prints one line per failure and a tally at the end; exit code 1 when anything was lost.
"""

import argparse
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time


def read_record(data):
    path = os.path.join(data, "preferences.sqlite")
    if not os.path.exists(path):
        return {}
    # Read only: the game's own next start is what must cope with the file as the kill left it.
    con = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        return dict(con.execute("SELECT key, value FROM preferences"))
    except sqlite3.OperationalError as e:
        # Killed during the very first start, before the table was made: an empty store, which
        # the game's next start takes as new.
        if "no such table" in str(e):
            return {}
        raise
    finally:
        con.close()


def check(record, shown_ga):
    ga = record.get("lvlGA", 1)
    level = record.get("lvlV20", 0)
    problems = []
    if ga < shown_ga:
        problems.append(f"lvlGA {ga} but the game had shown level {shown_ga} reached")
    if level != ga - 1:
        problems.append(f"lvlV20 {level} does not match lvlGA {ga}")
    if record.get("nbrGame", 0) != (ga - 1) % 4:
        problems.append(f"nbrGame {record.get('nbrGame', 0)} does not match lvlGA {ga}")
    if record.get("pallier", 1) != 1 + 4 * ((ga - 1) // 4):
        problems.append(f"pallier {record.get('pallier', 1)} does not match lvlGA {ga}")
    return problems


# The keys a purchase, a claim or a win moves.
def progress(record):
    return {k: v for k, v in record.items()
            if k in ("money", "skinSelect", "weaponSelect", "lvlV20", "lvlGA", "nbrGame", "pallier")
            or k.startswith("skinIndice") or k.startswith("weaponIndice")}


def claim_clicks():
    return "".join(f'{{"frame": {f}, "click": "Canvas/WinPanel/NoThanks"}}\n' for f in range(100, 2400, 10))


# kind: (the start's --pref values, the script, further options, the log line naming the result)
ACTIONS = {
    "skin": (["lvlV20=1", "money=1000"],
             '{"frame": 5, "click": "Canvas/BeginPanel/BtnSkin"}\n'
             '{"frame": 10, "click": "Canvas/ShopPanel/Sheet/BtnUnlock"}\n',
             ["--frames", "20"], "随机解锁到的皮肤："),
    "weapon": (["lvlV20=1", "money=1000"],
               '{"frame": 5, "click": "Canvas/BeginPanel/BtnWeapon"}\n'
               '{"frame": 8, "click": "Canvas/DrawingPanel/Tabs/TabSword"}\n'
               '{"frame": 12, "click": "Canvas/DrawingPanel/PanelSword/BtnUnlock"}\n',
               ["--frames", "20"], "随机解锁到的武器："),
    "claim": (["money=100"], claim_clicks(), ["--autoplay-stay", "--frames", "2400"], None),
}


def action_worker(index, kind, kills, args, tally, lock):
    prefs, script_text, extra, result_line = ACTIONS[kind]
    rng = random.Random(args.seed * 1000 + index * 10 + len(kind))
    root = tempfile.mkdtemp(prefix=f"stillcut-kill{index}-{kind}-")
    start = os.path.join(root, "start")
    script = os.path.join(root, "s.jsonl")
    with open(script, "w") as f:
        f.write(script_text)
    seed = str(rng.randrange(1 << 30))
    base = [args.binary, "--headless", "--scene", "1", "--seed", seed, "--script", script] + extra
    subprocess.run([args.binary, "--headless", "--scene", "1", "--frames", "1", "--data-dir", start]
                   + [a for p in prefs for a in ("--pref", p)], capture_output=True, check=True)
    before = progress(read_record(start))
    whole = os.path.join(root, "whole")
    shutil.copytree(start, whole)
    began = time.time()
    subprocess.run(base + ["--data-dir", whole], capture_output=True, check=True)
    length = time.time() - began
    after = progress(read_record(whole))
    advanced = dict(after, money=before.get("money")) if kind == "claim" else None
    legal = [before, after] + ([advanced] if advanced else [])
    done = 0
    run = 0
    while done < kills:
        run += 1
        data = os.path.join(root, f"run{run}")
        shutil.copytree(start, data)
        delay = rng.uniform(0, length * 1.1)
        proc = subprocess.Popen(base + ["--data-dir", data], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        timer = threading.Timer(delay, proc.kill)
        timer.start()
        err = proc.stderr.read()
        proc.wait()
        timer.cancel()
        killed = proc.returncode == -9
        record = progress(read_record(data))
        problems = []
        if record not in legal:
            problems.append(f"the record is neither the start's nor the end's: {record}")
        if result_line and result_line in err and record != after:
            problems.append(f"the log named the unlocked item but the record is {record}")
        if "moved it to" in err or "damaged" in err:
            problems.append("the store was damaged: " + err.strip()[-300:])
        with lock:
            tally["runs"] += 1
            tally["kills"] += killed
            tally["faulty_runs"] += bool(problems)
            tally["by_kind"][kind] = tally["by_kind"].get(kind, 0) + killed
            state = kind + (" after" if record == after else " before" if record == before
                            else " advanced, not claimed" if record in legal else " faulty")
            tally["states"][state] = tally["states"].get(state, 0) + 1
            for p in problems:
                tally["failures"].append(f"worker {index} {kind} run {run} (delay {delay:.2f}s): {p}")
        shutil.rmtree(data)
        if killed:
            done += 1
    shutil.rmtree(root)


def worker(index, kills, args, tally, lock):
    rng = random.Random(args.seed * 1000 + index)
    data = tempfile.mkdtemp(prefix=f"stillcut-kill{index}-")
    shown_ga = 1
    done = 0
    while done < kills:
        # Half the kills at any moment of the run, half within a few frames of a win (the log's
        # "level finished" line), where the advance is being saved.
        at_win = rng.random() < 0.5
        delay = rng.uniform(0, args.win_window if at_win else args.max_delay)
        proc = subprocess.Popen([args.binary, "--headless", "--scene", "1", "--autoplay", "--frames", "6000",
                                 "--data-dir", data, "--seed", str(rng.randrange(1 << 30))],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        out_lines = []
        timer = threading.Timer(delay, proc.kill)
        err_lines = []

        def read_err():
            for line in proc.stderr:
                err_lines.append(line)
                if at_win and "完成关卡" in line and not timer.is_alive():
                    timer.start()

        reader = threading.Thread(target=read_err)
        reader.start()
        if not at_win:
            timer.start()
        out = proc.stdout.read()
        proc.wait()
        reader.join()
        timer.cancel()
        err = "".join(err_lines)
        killed = proc.returncode == -9
        for line in out.splitlines():
            try:
                report = json.loads(line)
            except ValueError:
                continue
            out_lines.append(report)
            if report.get("result") == "win":
                shown_ga = max(shown_ga, report["level"] + 1)
        if "moved it to" in err or "damaged" in err:
            with lock:
                tally["failures"].append(f"worker {index}: the store was damaged: {err.strip()[-300:]}")
        record = read_record(data)
        problems = check(record, shown_ga)
        with lock:
            tally["runs"] += 1
            tally["kills"] += killed
            tally["wins_shown"] += sum(r.get("result") == "win" for r in out_lines)
            tally["killed_after_win"] += killed and any(r.get("result") == "win" for r in out_lines)
            tally["faulty_runs"] += bool(problems)
            tally["by_kind"]["win"] = tally["by_kind"].get("win", 0) + killed
            for p in problems:
                tally["failures"].append(f"worker {index} run {tally['runs']} (delay {delay:.2f}s"
                                         f"{' after the win' if at_win else ''}): {p}")
        if killed:
            done += 1
        if problems or record.get("lvlGA", 1) > args.max_level:
            # After a fault the record stays wrong; starting over counts every fault once.
            # Otherwise start the climb again: the bot wins the first levels, and they are quick.
            os.remove(os.path.join(data, "preferences.sqlite"))
            for side in ("-wal", "-shm"):
                if os.path.exists(os.path.join(data, "preferences.sqlite" + side)):
                    os.remove(os.path.join(data, "preferences.sqlite" + side))
            shown_ga = 1
    subprocess.run(["rm", "-rf", data])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kills", type=int, default=300)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--kinds", default="win,skin,weapon,claim",
                    help="comma-separated: win, skin, weapon, claim; the kills are shared out evenly")
    ap.add_argument("--binary", default="build-rel/stillcut")
    ap.add_argument("--max-delay", type=float, default=0.5, help="kill within this many seconds of the start")
    ap.add_argument("--win-window", type=float, default=0.03,
                    help="kills near a win come within this many seconds of its log line")
    ap.add_argument("--max-level", type=int, default=5, help="start over once lvlGA passes this")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    kinds = [k for k in args.kinds.split(",") if k]
    for k in kinds:
        if k != "win" and k not in ACTIONS:
            ap.error(f"unknown kind {k}")
    tally = {"runs": 0, "kills": 0, "wins_shown": 0, "killed_after_win": 0, "faulty_runs": 0, "failures": [],
             "by_kind": {}, "states": {}}
    lock = threading.Lock()
    # One job per worker and kind, the kills shared out evenly.
    jobs = [(w, k) for w in range(args.workers) for k in kinds]
    per = [args.kills // len(jobs) + (i < args.kills % len(jobs)) for i in range(len(jobs))]

    def run_jobs(w):
        for (worker_index, kind), n in zip(jobs, per):
            if worker_index != w or n == 0:
                continue
            if kind == "win":
                worker(w, n, args, tally, lock)
            else:
                action_worker(w, kind, n, args, tally, lock)

    started = time.time()
    threads = [threading.Thread(target=run_jobs, args=(w,)) for w in range(args.workers)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for f in tally["failures"]:
        print(f)
    kinds_text = ", ".join(f"{k} {n}" for k, n in sorted(tally["by_kind"].items()))
    states_text = ", ".join(f"{k} {n}" for k, n in sorted(tally["states"].items()))
    print(f"{tally['kills']} kills ({kinds_text}) in {tally['runs']} runs ({time.time() - started:.0f} s): "
          f"{tally['wins_shown']} wins shown, {tally['killed_after_win']} kills after a shown win; "
          f"records left: {states_text}; "
          f"{tally['faulty_runs']} runs left a faulty record ({len(tally['failures'])} problems)")
    return 1 if tally["failures"] else 0


if __name__ == "__main__":
    sys.exit(main())
