#!/usr/bin/env python3
"""Plays level 1 of the served browser build with the bot, reloads, and checks the progress was kept.

Usage: tools/web/progress.py BASE_URL

In headless Chromium (a fresh profile, through the DevTools protocol):
1. opens BASE_URL?scene=1&autoplay=1&seed=1, waits for the game's first frame and checks the
   picture is the level (not blank, the ground's green the most common colour);
2. lets the bot play level 1 to the end of its win (its line says "win": the progress moved on);
3. the moment the bot's line is printed, the page is reloaded from inside it (the save of the win
   came only a few frames before: what was saved must have reached IndexedDB by itself);
4. reads the save store out of IndexedDB (the files the page keeps there) and checks its
   preferences hold the advanced level (lvlV20 1);
5. the reloaded page, after its first frames, dumps the world: the second level is loaded
   ("Level2"), the home panel shows with level 1's slot done, and the store read lvlV20 1 before
   the first frame;
6. the same again after the browser was closed and opened on the same profile;
then again from a fresh profile whose IndexedDB cannot be opened: the page says so, and the game
runs on defaults (level 1, the ground drawn).
Fails (exit 1, saying why) on any of these, and on an error line of the game's log, an uncaught
fault or a console error.
"""
import base64
import json
import os
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import (close_browser, console_problems, open_browser, picture_problems, read_file,  # noqa: E402
                      screenshot, start_game, wait_for)
from devtools import report  # noqa: E402

HOME_DUMP = "/tmp/home.json"

# Reloads the page from inside the print of the bot's line, so that nothing of the page's after
# that line (its exit, a timer) can write the save in time: only what was written through at the
# save itself is there after the reload.
RELOAD_ON_BOT_LINE = """
(() => {
  if (sessionStorage.getItem("reloaded")) return;
  const log = console.log.bind(console);
  console.log = (...args) => {
    log(...args);
    if (String(args[0]).startsWith('{"level"') && !sessionStorage.getItem("reloaded")) {
      sessionStorage.setItem("reloaded", "1");
      location.replace(location.pathname + "?scene=1&frames=3&dump=%s");
    }
  };
})();
""" % HOME_DUMP

NO_INDEXEDDB = """
Object.defineProperty(window, "indexedDB", { get() { throw new Error("IndexedDB is turned off"); } });
"""

# Every file the page keeps in IndexedDB (emcc's IDBFS: one database per mount point, /data).
READ_SAVED_FILES = """
new Promise((done, fail) => {
  const open = indexedDB.open("/data");
  open.onerror = () => fail(String(open.error));
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains("FILE_DATA")) { done({}); return; }
    const files = {};
    const cursor = db.transaction("FILE_DATA").objectStore("FILE_DATA").openCursor();
    cursor.onerror = () => fail(String(cursor.error));
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) { db.close(); done(files); return; }
      if (at.value.contents) {
        let text = "";
        const bytes = new Uint8Array(at.value.contents);
        for (let i = 0; i < bytes.length; i += 8192)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        files[at.key] = btoa(text);
      }
      at.continue();
    };
  };
})
"""


def saved_preferences(files):
    """The preferences of the store kept in IndexedDB (its database with its write-ahead log)."""
    folder = tempfile.mkdtemp(prefix="stillcut-web-saves-")
    try:
        for path, data in files.items():
            name = os.path.basename(path)
            if name.startswith("preferences.sqlite"):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(base64.b64decode(data))
        if not os.path.exists(os.path.join(folder, "preferences.sqlite")):
            raise RuntimeError("IndexedDB holds no preferences.sqlite (it holds: %s)" % ", ".join(sorted(files)))
        db = sqlite3.connect(os.path.join(folder, "preferences.sqlite"))
        try:
            return dict(db.execute("SELECT key, value FROM preferences"))
        finally:
            db.close()
    finally:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)


def child(entity, path):
    for name in path.split("/"):
        found = [c for c in entity.get("children", []) if c["name"] == name]
        if not found:
            return None
        entity = found[0]
    return entity


def start_problems(dump, level):
    """Why the dump is not the start of `level` (1 or 2) before the player's first move: level 2
    opens on its home panel; level 1, the very first, goes straight into play."""
    problems = []
    roots = {e["name"]: e for e in dump["scenes"][0]["entities"]}
    if f"Level{level}" not in roots:
        problems.append(f"the loaded level is not Level{level} (roots: {', '.join(roots)})")
    canvas = roots.get("Canvas", {})
    if level > 1:
        panel = child(canvas, "BeginPanel")
        state = next((c["fields"].get("state") for c in canvas.get("components", []) if c["type"] == "Animator"), None)
        if not panel or not panel["active"] or state != "Home":
            problems.append(f"the home panel does not show (the UI is in state {state})")
    done = child(canvas, "BeginPanel/LevelBar/Slot0/Done")
    if not done or done["active"] != (level > 1):
        problems.append(f"level 1's slot on the home panel {'is not' if level > 1 else 'is'} marked done")
    if dump["prefs"].get("lvlV20", 0) != level - 1:
        problems.append(f"the store read lvlV20 {dump['prefs'].get('lvlV20')} before the first frame, not {level - 1}")
    return problems


def first_frame_problems(tools, seconds=20):
    """Waits for the game's first frame to show the level; why it did not, when it did not."""
    end = time.time() + seconds
    while True:
        problems = picture_problems(screenshot(tools)[2])
        if not problems or time.time() > end:
            return ["first frame: " + p for p in problems]
        time.sleep(0.1)


def page_problem(tools):
    return tools.evaluate("(() => { const p = document.getElementById('problem');"
                          " return p.style.display === 'block' ? p.textContent : ''; })()")


def play_and_reload(base):
    problems = []
    profile = tempfile.mkdtemp(prefix="stillcut-web-progress-")
    process = None
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        tools.call("Page.enable")
        tools.call("Page.addScriptToEvaluateOnNewDocument", source=RELOAD_ON_BOT_LINE)
        start_game(tools, base + "?scene=1&autoplay=1&seed=1&verbose=1")
        # The first frame: the level drawn (the bot has not moved far by then).
        wait_for(tools, "Module.FS.analyzePath('/data/preferences.sqlite').exists", 30, "the store was not opened")
        problems += first_frame_problems(tools)
        # The bot's line, then the reload it makes: the home dump of the reloaded page.
        try:
            wait_for(tools, "location.search.includes('frames=3') && typeof Module == 'object' && "
                     f"Module.calledRun === true && Module.FS.analyzePath('{HOME_DUMP}').exists", 180, "")
        except RuntimeError:
            raise RuntimeError("the bot's run did not end in a reload (no line from the bot, or the reloaded page "
                               "wrote no dump); the page's last lines:\n" + "\n".join(tools.console[-15:]))
        bot = [json.loads(line) for line in tools.console if line.startswith('{"level"')]
        print("bot: " + json.dumps(bot[0]) if bot else "bot: no line")
        if not bot or bot[0].get("result") != "win":
            problems.append("the bot did not win level 1")
        dump = json.loads(read_file(tools, HOME_DUMP))
        problems += ["after the reload: " + p for p in start_problems(dump, 2)]
        prefs = saved_preferences(tools.evaluate(READ_SAVED_FILES, await_promise=True))
        print("saved in IndexedDB: " + ", ".join(f"{k}={v}" for k, v in sorted(prefs.items()) if not k.startswith("_")))
        if prefs.get("lvlV20") != 1:
            problems.append(f"IndexedDB's store holds lvlV20 {prefs.get('lvlV20')}, not 1")
        if page_problem(tools):
            problems.append("the page says: " + page_problem(tools))
        wait_for(tools, "window.stillcutExitCode !== undefined", 30, "the reloaded page's run did not end")
        if tools.evaluate("window.stillcutExitCode") != 0:
            problems.append(f"the reloaded page's run ended with code {tools.evaluate('window.stillcutExitCode')}")
        problems += console_problems(tools.console)
        # The browser closed and opened again on the same profile: IndexedDB kept on its disk.
        process.terminate()
        process.wait(timeout=30)
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        start_game(tools, base + f"?scene=1&frames=3&dump={HOME_DUMP}")
        wait_for(tools, f"Module.FS.analyzePath('{HOME_DUMP}').exists", 60, "the reopened browser's page wrote no dump")
        reopened = json.loads(read_file(tools, HOME_DUMP))
        problems += ["after the browser was reopened: " + p for p in start_problems(reopened, 2)]
        problems += console_problems(tools.console)
    finally:
        close_browser(process, profile)
    return problems


def without_indexeddb(base):
    problems = []
    profile = tempfile.mkdtemp(prefix="stillcut-web-noidb-")
    process = None
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        tools.call("Page.enable")
        tools.call("Page.addScriptToEvaluateOnNewDocument", source=NO_INDEXEDDB)
        start_game(tools, base + f"?scene=1&frames=150&dump={HOME_DUMP}")
        problems += first_frame_problems(tools)
        wait_for(tools, f"Module.FS.analyzePath('{HOME_DUMP}').exists", 60, "the game wrote no dump")
        said = page_problem(tools)
        print("without IndexedDB the page says: " + (said or "nothing"))
        if "cannot" not in said:
            problems.append("the page does not say the progress cannot be kept")
        problems += start_problems(json.loads(read_file(tools, HOME_DUMP)), 1)
        problems += console_problems(tools.console)
    finally:
        close_browser(process, profile)
    return ["without IndexedDB: " + p for p in problems]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    base = sys.argv[1].rstrip("/") + "/"
    problems = play_and_reload(base) + without_indexeddb(base)
    return report(problems, "the bot's win was kept over a reload and a reopened browser; a browser without IndexedDB runs on defaults and says so")


if __name__ == "__main__":
    sys.exit(main())
