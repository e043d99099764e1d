#!/usr/bin/env python3
"""The browser build's figures: download size, start-up, frames per second, and the game's own
frame cost against the desktop build's, in one run.

Usage: tools/web/bench.py BASE_URL [--desktop build/stillcut] [--draw-level N] [--game-level N]
                          [--runs N] [--only size,startup,fps,cost]

BASE_URL is the served build (scripts/web.sh). Headless Chromium through the DevTools protocol
(tools/web/devtools.py), SwiftShader's WebGL 2, a fresh profile for each part.

- size: what the page downloads (index.html, stillcut.js, .wasm, .data), as served with brotli,
  with gzip and uncompressed, and what Chromium itself took over the wire (its resource timing's
  transfer sizes on a first visit). Aim: at most 12 MB compressed.
- startup: from opening the page to the end of the game's first drawn frame (the first animation
  frame in which the game draws), with the data cached by a first visit: the start-up scene's
  first frame (the plain address) and a level's first frame (?scene=1, the start-up scene's wait
  left out). Median of --runs visits. Aim: at most 3 s.
- fps: the level heaviest to draw (--draw-level, 55 by default: the heaviest of bench_frame's scan
  in docs/rendering.md) played by the bot in the page: the game's frames a second (it keeps 30
  when the machine can), the browser's animation frames a second, and the CPU time of the page's
  frame step (median, 90th percentile), over the level's play after its first second; on the
  browser's default window (540 x 960) and on a phone's screen (390 x 844 at a ratio of 3).
- cost: the game's own frame without drawing, on the level with the heaviest game frame
  (--game-level, 98 by default: bench_level's, docs/autoplay.md), played by the bot with
  --headless in both builds, alternating, --runs times each. In the page each step is timed alone
  (the main loop's pre and post hooks); on the desktop the frames' cost is the slope of the
  program's wall time between two runs of different length (start-up cancels out; the median of
  five pairs a round). Reported: the mean step of each, and their ratio. Aim: at most 1.5.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import open_browser, wait  # noqa: E402

FILES = ("index.html", "stillcut.js", "stillcut.wasm", "stillcut.data")

# Injected before the page's own scripts: times every main-loop iteration of the game (emcc's
# main loop calls Module.preMainLoop and Module.postMainLoop around each) and counts its WebGL
# draws, so a frame the game drew is told from one it skipped (not due yet).
PROBE = r"""
(() => {
  const probe = window.__bench = { steps: [], firstFrameEnd: null, draws: 0, rafs: 0 };
  const stepping = { start: 0, draws: 0 };
  for (const name of ["drawElements", "drawArrays", "drawElementsInstanced", "drawArraysInstanced",
                      "drawRangeElements"]) {
    const original = WebGL2RenderingContext.prototype[name];
    if (!original) continue;
    WebGL2RenderingContext.prototype[name] = function (...args) { probe.draws++; return original.apply(this, args); };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => { probe.rafs++; return callback(t); });
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get() { return module; },
    set(value) {
      module = value;
      if (!value || value.__benchHooked) return;
      value.__benchHooked = true;
      value.preMainLoop = () => { stepping.start = performance.now(); stepping.draws = probe.draws; };
      value.postMainLoop = () => {
        const end = performance.now();
        const drew = probe.draws > stepping.draws;
        probe.steps.push([stepping.start, end - stepping.start, drew ? 1 : 0]);
        if (drew && probe.firstFrameEnd === null) probe.firstFrameEnd = end;
      };
    },
  });
})();
"""


class Page:
    """One headless Chromium with the probe in every page it opens."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="stillcut-web-bench-")
        self.process, self.tools = open_browser(self.profile)
        self.tools.call("Runtime.enable")
        self.tools.call("Page.enable")
        self.tools.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)

    def open(self, url):
        self.tools.call("Page.navigate", url=url)

    def value(self, expression):
        return self.tools.evaluate(expression)

    def until(self, expression, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            v = self.value(expression)
            if v:
                return v
            time.sleep(0.02)
        raise RuntimeError(f"timed out waiting for {what}")

    def errors(self):
        return [line for line in self.tools.console if line.startswith("[error]") or line.startswith("Uncaught")]

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        shutil.rmtree(self.profile, ignore_errors=True)


def level_prefs(level):
    # As tools/autoplay.sh starts level N: the progress stands just before it. The log's info
    # lines (verbose) say which level started.
    return f"verbose=1&pref=lvlV20={level - 1}&pref=lvlGA={level}"


def check_level(page, level):
    errors = page.errors()
    if errors:
        raise RuntimeError("the page logged errors: " + "; ".join(errors[:5]))
    if not any(line.endswith(f"L_{level}") and "进入关卡" in line for line in page.tools.console):
        raise RuntimeError(f"the page did not say level {level} started")


def fetched_size(url, encoding):
    request = urllib.request.Request(url, headers={"Accept-Encoding": encoding} if encoding else {})
    with urllib.request.urlopen(request) as r:
        return len(r.read()), r.headers.get("Content-Encoding")


def bench_size(base):
    rows, totals = [], {"br": 0, "gzip": 0, "identity": 0}
    for name in FILES:
        row = [name]
        for encoding in ("br", "gzip", "identity"):
            size, sent = fetched_size(f"{base}/{name}", encoding)
            if encoding != "identity" and sent != encoding:
                raise RuntimeError(f"{name} asked for {encoding} came as {sent or 'identity'}")
            totals[encoding] += size
            row.append(size)
        rows.append(row)
    page = Page()
    try:
        page.open(f"{base}/?scene=1")
        page.until("window.__bench && __bench.firstFrameEnd !== null", 120, "the first frame")
        taken = page.value("JSON.stringify(performance.getEntriesByType('navigation').concat("
                           "performance.getEntriesByType('resource')).map(e => [e.name, e.transferSize]))")
    finally:
        page.close()
    wire = sum(size for _, size in json.loads(taken))
    print("## Download")
    print("| file | brotli | gzip | uncompressed |")
    print("| --- | --- | --- | --- |")
    for name, br, gz, raw in rows:
        print(f"| {name} | {br / 1e3:.1f} kB | {gz / 1e3:.1f} kB | {raw / 1e3:.1f} kB |")
    print(f"| all | {totals['br'] / 1e6:.2f} MB | {totals['gzip'] / 1e6:.2f} MB | {totals['identity'] / 1e6:.2f} MB |")
    print(f"Chromium took {wire / 1e6:.2f} MB over the wire on a first visit (aim: at most 12 MB).")
    return {"download_br_mb": totals["br"] / 1e6, "download_gzip_mb": totals["gzip"] / 1e6, "wire_mb": wire / 1e6}


def first_frame_ms(page, url):
    """When the visit's first frame was drawn, and how many bytes it fetched over the wire."""
    page.open(url)
    ms = page.until("window.__bench && __bench.firstFrameEnd", 120, "the first frame of " + url)
    wire = page.value("performance.getEntriesByType('navigation').concat(performance.getEntriesByType("
                      "'resource')).reduce((sum, e) => sum + e.transferSize, 0)")
    return ms, wire


def bench_startup(base, runs):
    page = Page()
    results, wire = {}, {}
    try:
        for label, url in (("start-up scene", f"{base}/"), ("level 1 (?scene=1)", f"{base}/?scene=1&seed=1")):
            first_frame_ms(page, url)  # the first visit fills the cache
            visits = [first_frame_ms(page, url) for _ in range(runs)]
            results[label] = [ms for ms, _ in visits]
            wire[label] = max(bytes_ for _, bytes_ in visits)
    finally:
        errors = page.errors()
        page.close()
    if errors:
        raise RuntimeError("the page logged errors: " + "; ".join(errors[:5]))
    print("## Start-up, data cached")
    for label, times in results.items():
        print(f"- {label}: first frame drawn {statistics.median(times) / 1000:.2f} s after opening "
              f"the page (median of {len(times)}: " + ", ".join(f"{t / 1000:.2f}" for t in times) +
              f"; at most {wire[label] / 1e3:.1f} kB over the wire a visit; aim 3 s)")
    return {label: statistics.median(t) for label, t in results.items()}


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


# The screens the frames a second are measured on: the browser's default window, and a phone's
# (its CSS size at a device pixel ratio of 3: the canvas has 1170 x 2532 pixels).
SCREENS = (("540 x 960, ratio 1", 540, 960, 1), ("phone, 390 x 844, ratio 3", 390, 844, 3))


def bench_fps(base, level, seconds=6.0):
    print(f"## Frames a second, level {level} (bot, SwiftShader)")
    figures = {}
    for label, width, height, ratio in SCREENS:
        page = Page()
        try:
            page.tools.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                            deviceScaleFactor=ratio, mobile=ratio > 1)
            page.open(f"{base}/?scene=1&autoplay=1&seed=1&{level_prefs(level)}")
            start = page.until("window.__bench && __bench.firstFrameEnd", 120, "the level's first frame")
            wait(page.tools, 1.0 + seconds)
            steps = page.value("JSON.stringify(__bench.steps)")
            pixels = page.value("(() => { const c = document.getElementById('canvas'); return c.width + ' x ' + c.height; })()")
            check_level(page, level)
        finally:
            page.close()
        begin, end = start + 1000.0, start + 1000.0 + seconds * 1000.0
        window = [s for s in json.loads(steps) if begin <= s[0] < end]
        drawn = [s for s in window if s[2]]
        if len(drawn) < 2:
            raise RuntimeError("the level drew no frames in the measured stretch")
        span = (window[-1][0] - window[0][0]) / 1000.0
        fps = (len(drawn) - 1) / ((drawn[-1][0] - drawn[0][0]) / 1000.0)
        cpu = [s[1] for s in drawn]
        print(f"- {label} (canvas {pixels} pixels): the game drew {fps:.1f} frames a second (its pace is 30); "
              f"the page's animation frame came {len(window) / span:.1f} times a second; the frame step's "
              f"CPU time in the page: median {statistics.median(cpu):.1f} ms, 90th percentile "
              f"{percentile(cpu, 0.9):.1f} ms ({len(drawn)} frames over {seconds:.0f} s)")
        figures[label] = {"fps": fps, "step_median_ms": statistics.median(cpu)}
    return figures


def desktop_seconds(binary, level, frames):
    with tempfile.TemporaryDirectory(prefix="stillcut-bench-data-") as data:
        command = [binary, "--headless", "--scene", "1", "--autoplay", "--seed", "1", "--frames", str(frames),
                   "--data-dir", data, "--pref", f"lvlV20={level - 1}", "--pref", f"lvlGA={level}"]
        start = time.perf_counter()
        done = subprocess.run(command, capture_output=True, text=True, timeout=300)
        seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}: {done.stderr[-400:]}")
    return seconds, done.stdout


def bot_report(lines):
    """The bot's line (the level, its result and frames), from a run's output or console."""
    for line in lines:
        try:
            report = json.loads(line)
        except ValueError:
            continue
        if isinstance(report, dict) and "frames" in report and "result" in report:
            return report
    return None


def desktop_frames(binary, level):
    """How many frames the bot's play of the level lasts on the desktop."""
    _, out = desktop_seconds(binary, level, 2700)
    report = bot_report(out.splitlines())
    if not report:
        raise RuntimeError("the desktop's bot printed no line with the level's frames")
    return int(report["frames"])


def browser_run(base, level, frames):
    """Each frame step's time of a headless run in the page, and the bot's line."""
    page = Page()
    try:
        page.open(f"{base}/?headless=1&scene=1&autoplay=1&seed=1&frames={frames}&{level_prefs(level)}")
        # The run ends at the bot's line, or at the last frame asked for (the page prints no
        # "timeout" line: the world is not torn down when the page's loop stops).
        end = time.time() + 300
        while time.time() < end and not bot_report(page.tools.console):
            if page.value("__bench.steps.length") >= frames:
                break
            time.sleep(0.05)
        wait(page.tools, 0.5)
        report = bot_report(page.tools.console)
        steps = json.loads(page.value("JSON.stringify(__bench.steps.map(s => s[1]))"))
        if not report and len(steps) < frames:
            raise RuntimeError(f"the page's run ended after {len(steps)} of its {frames} frames")
        check_level(page, level)
    finally:
        page.close()
    return steps, report


def bench_cost(base, binary, level, runs):
    on_desktop = desktop_frames(binary, level)
    _, report = browser_run(base, level, 2700)
    if not report:
        raise RuntimeError("the page's bot printed no line")
    in_page = int(report["frames"])
    # The stretch measured: after the level's loading, before either bot's report ends its run
    # (the two plays part after a while: see docs/web.md).
    total = min(on_desktop, in_page)
    short, long = min(60, total // 4), total - 10
    if long - short < 30:
        raise RuntimeError(f"level {level} lasts only {total} frames: too short to measure")
    desktop, browser = [], []
    for _ in range(runs):
        # A desktop run lasts a fraction of a second: five pairs, their median, for each round.
        pairs = []
        for _ in range(5):
            a, _ = desktop_seconds(binary, level, short)
            b, _ = desktop_seconds(binary, level, long)
            pairs.append((b - a) * 1000.0 / (long - short))
        desktop.append(statistics.median(pairs))
        steps, _ = browser_run(base, level, long)
        browser.append(statistics.fmean(steps[short:long]))
    d, w = statistics.median(desktop), statistics.median(browser)
    print(f"## The game's own frame, level {level}, headless, bot playing (frames {short} to {long}; "
          f"the bot's play lasts {on_desktop} frames on the desktop, {in_page} in the page)")
    print(f"- desktop: {d:.3f} ms a frame (runs: " + ", ".join(f"{x:.3f}" for x in desktop) + ")")
    print(f"- browser: {w:.3f} ms a frame (runs: " + ", ".join(f"{x:.3f}" for x in browser) + ")")
    print(f"- ratio browser / desktop: {w / d:.2f} (aim: at most 1.5)")
    return {"desktop_ms": d, "browser_ms": w, "ratio": w / d, "frames_desktop": on_desktop,
            "frames_browser": in_page}


def main(argv):
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    base = argv[0].rstrip("/")
    options = {"--desktop": "build/stillcut", "--draw-level": "55", "--game-level": "98", "--runs": "3",
               "--only": "size,startup,fps,cost"}
    rest = argv[1:]
    while rest:
        if rest[0] not in options or len(rest) < 2:
            print(__doc__, file=sys.stderr)
            return 2
        options[rest[0]] = rest[1]
        rest = rest[2:]
    parts = options["--only"].split(",")
    runs = max(1, int(options["--runs"]))
    print(f"Machine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f} at the start; "
          f"{subprocess.run(['chromium', '--version'], capture_output=True, text=True).stdout.strip()}")
    figures = {}
    if "size" in parts:
        figures["size"] = bench_size(base)
    if "startup" in parts:
        figures["startup"] = bench_startup(base, runs)
    if "fps" in parts:
        figures["fps"] = bench_fps(base, int(options["--draw-level"]))
    if "cost" in parts:
        figures["cost"] = bench_cost(base, options["--desktop"], int(options["--game-level"]), runs)
    print(f"Load at the end: {os.getloadavg()[0]:.1f}")
    print(json.dumps(figures))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
