#!/usr/bin/env python3
"""Taps and clicks real buttons of the served browser build and checks they act, and that the sound
starts on the first touch and the sound switch silences it.

Usage: tools/web/buttons.py BASE_URL

In headless Chromium (a fresh profile, through the DevTools protocol), on level 2's home panel
(?scene=1&pref=lvlV20=1):
1. the buttons' places come from a world dump of that screen (their rectangles, resolved as the
   UI lays them out on the 720x1280 portrait, letterboxed in the page);
2. the page's sound is held as a browser holds it before any gesture (headless Chromium lets a
   page play at once: the check suspends the audio context itself), and a meter reads what the
   game sends to the speakers;
3. a touch tap on the settings button (BtnSet): the log says the sound runs, after it said it was
   held, and the button's tap sound reaches the speakers;
4. a mouse click on the settings panel's sound switch, then on its close button: nothing reaches
   the speakers (the close button's tap sound is silenced);
5. the run's world dump at its end: the switch's setting "soundOn" saved as 0 with its icon
   showing the sound off (reachable only through the panel the tap opened), the panel closed
   again by the click.
Fails (exit 1, saying why) on any of these, and on an error line of the game's log, an uncaught
fault or a console error.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import (close_browser, console_problems, open_browser, read_file, start_game, wait,  # noqa: E402
                      wait_for)
from devtools import report  # noqa: E402

HOME = "?scene=1&pref=lvlV20=1"
REFERENCE = (720.0, 1280.0)  # the UI's portrait, as the Canvas's reference resolution
DUMP = "/tmp/buttons.json"

# Wraps SDL2's audio callback: the loudest sample the game sent since the meter was reset.
METER = """
(() => {
  const node = Module.SDL2.audio.scriptProcessorNode, fill = node.onaudioprocess;
  window.soundPeak = 0;
  node.onaudioprocess = (e) => {
    fill(e);
    for (let c = 0; c < e.outputBuffer.numberOfChannels; c++)
      for (const v of e.outputBuffer.getChannelData(c)) window.soundPeak = Math.max(window.soundPeak, Math.abs(v));
  };
  return true;
})()
"""


def rect_transform(entity):
    return next((c["fields"] for c in entity["components"] if c["type"] == "RectTransform"), None)


def centre(dump, path):
    """The centre of the UI entity at path (from the Canvas), in the reference portrait's pixels
    from its top-left corner, laid out as the UI lays out rectangles (anchors, pivot, size)."""
    entity = next(e for e in dump["scenes"][0]["entities"] if e["name"] == path.split("/")[0])
    x0, y0, x1, y1 = 0.0, 0.0, REFERENCE[0], REFERENCE[1]  # y up, as the UI counts
    for name in path.split("/")[1:]:
        entity = next(c for c in entity["children"] if c["name"] == name)
        rt = rect_transform(entity)
        w, h = x1 - x0, y1 - y0
        ax0, ay0 = x0 + w * rt["anchorMin"][0], y0 + h * rt["anchorMin"][1]
        ax1, ay1 = x0 + w * rt["anchorMax"][0], y0 + h * rt["anchorMax"][1]
        size = (ax1 - ax0 + rt["sizeDelta"][0], ay1 - ay0 + rt["sizeDelta"][1])
        px = ax0 + (ax1 - ax0) * rt["pivot"][0] + rt["anchoredPosition"][0]
        py = ay0 + (ay1 - ay0) * rt["pivot"][1] + rt["anchoredPosition"][1]
        x0, y0 = px - size[0] * rt["pivot"][0], py - size[1] * rt["pivot"][1]
        x1, y1 = x0 + size[0], y0 + size[1]
    return (x0 + x1) / 2, REFERENCE[1] - (y0 + y1) / 2


def ui_fields(dump, type_name, path):
    entity = {"children": dump["scenes"][0]["entities"]}
    for name in path.split("/"):
        entity = next(c for c in entity["children"] if c["name"] == name)
    return next(c["fields"] for c in entity["components"] if c["type"] == type_name)


class Page:
    def __init__(self, tools):
        self.tools = tools
        left, top, width, height = tools.evaluate(
            "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")
        # The portrait letterboxed in the canvas, as the game lays it out.
        self.width = min(width, height * REFERENCE[0] / REFERENCE[1])
        self.height = self.width * REFERENCE[1] / REFERENCE[0]
        self.left, self.top = left + (width - self.width) / 2, top + (height - self.height) / 2

    def point(self, x, y):
        return self.left + x / REFERENCE[0] * self.width, self.top + y / REFERENCE[1] * self.height

    def tap(self, at):
        x, y = self.point(*at)
        self.tools.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 1}])
        wait(self.tools, 0.1)
        self.tools.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, at):
        x, y = self.point(*at)
        self.tools.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        wait(self.tools, 0.1)
        for kind in ("mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
            wait(self.tools, 0.1)


def layout(tools, base):
    start_game(tools, base + HOME + "&frames=3&dump=/tmp/layout.json")
    wait_for(tools, "Module.FS.analyzePath('/tmp/layout.json').exists", 60, "the home panel wrote no dump")
    return json.loads(read_file(tools, "/tmp/layout.json"))


def sound_lines(console):
    return [line for line in console if line.startswith("[info] sound ")]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    base = sys.argv[1].rstrip("/") + "/"
    problems = []
    profile = tempfile.mkdtemp(prefix="stillcut-web-buttons-")
    process = None
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        tools.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        home = layout(tools, base)
        settings, switch, close = (centre(home, "Canvas/" + p) for p in
                                   ("BeginPanel/BtnSet", "PanelSet/Box/SoundRow/SoundToggle", "PanelSet/BtnClose"))
        start_game(tools, base + HOME + f"&verbose=1&frames=600&dump={DUMP}")
        wait_for(tools, "!!(Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode)", 30,
                 "the game's sound did not start (no audio device in the page)")
        wait(tools, 1.0)
        tools.evaluate("Module.SDL2.audioContext.suspend()", await_promise=True)
        wait_for(tools, "Module.SDL2.audioContext.state === 'suspended'", 10, "the sound could not be held")
        tools.evaluate(METER)
        page = Page(tools)
        wait(tools, 0.5)
        held = len(sound_lines(tools.console))

        page.tap(settings)
        try:  # a loaded machine runs the page's sound late
            wait_for(tools, "window.soundPeak > 0.01", 10, "")
        except RuntimeError:
            pass
        after_tap = sound_lines(tools.console)[held:]
        print("the log on the sound: " + "; ".join(sound_lines(tools.console)))
        if not any(line.endswith("running") for line in after_tap):
            problems.append("the log does not say the sound runs after the first touch")
        if not any(line.endswith("suspended") for line in sound_lines(tools.console)[:held]):
            problems.append("the log did not say the sound was held before the first touch")
        heard = tools.evaluate("window.soundPeak")
        print(f"after the tap on {settings}: the loudest sample {heard:.3f}")
        if not heard > 0.01:
            problems.append("the settings button's tap sound did not reach the speakers after the touch")

        wait(tools, 1.5)  # the settings panel unfolds (a quarter second)
        page.click(switch)
        wait(tools, 2.0)  # the switch's own tap sound, made before it turns the sound off, ends
        tools.evaluate("window.soundPeak = 0")
        page.click(close)
        wait(tools, 1.5)
        silenced = tools.evaluate("window.soundPeak")
        print(f"after the clicks on {switch} and {close}: the loudest sample {silenced:.3f}")
        if silenced > 0.0:
            problems.append("with the sound switched off, the close button's tap sound still reached the speakers")

        wait_for(tools, f"Module.FS.analyzePath('{DUMP}').exists", 60, "the run wrote no dump")
        dump = json.loads(read_file(tools, DUMP))
        if dump["prefs"].get("soundOn") != 0:
            problems.append(f"the sound switch saved soundOn {dump['prefs'].get('soundOn')}, not 0 "
                            "(the tap did not open the settings, or the click missed the switch)")
        sprite = ui_fields(dump, "Image", "Canvas/PanelSet/Box/SoundRow/SoundToggle")["sprite"]
        if sprite != "UI/SoundOff":
            problems.append(f"the sound switch shows {sprite}, not the sound off")
        if ui_fields(dump, "UIManager", "Canvas")["setisOn"]:
            problems.append("the click on the close button left the settings open")
        problems += console_problems(tools.console)
    finally:
        close_browser(process, profile)
    return report(problems, "a tap and clicks on the settings' buttons acted; the sound started on the touch and the switch silenced it")


if __name__ == "__main__":
    sys.exit(main())
