#!/usr/bin/env python3
"""Checks the page's download: the files come compressed with their types, and the page's own
loading bar shows the download's progress.

Usage: tools/web/loading.py BASE_URL [--rate BYTES_A_SECOND]

Opens BASE_URL?scene=1 in headless Chromium (a fresh profile) with the network slowed to --rate
(1 MB/s by default, so the data takes a second or more), samples the bar's width meanwhile, and
fails (exit 1, saying why) when:
- stillcut.js, stillcut.wasm or stillcut.data came uncompressed, or not as large as the file
  served uncompressed once the browser decoded it, or of another type (the .wasm's streaming
  compile refused for its MIME type);
- the bar did not move through the download (fewer than three widths between empty and full),
  went back, went past full, or did not end full;
- the game did not start, or logged an error.
"""
import json
import os
import shutil
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import open_browser, wait  # noqa: E402

SAMPLER = r"""
window.__bar = [];
(function sample() {
  const fill = document.getElementById("fill"), loading = document.getElementById("loading");
  if (fill) window.__bar.push([parseFloat(fill.style.width) || 0,
                               loading && loading.style.display === "none" ? 1 : 0]);
  setTimeout(sample, 20);
})();
"""
TYPES = {"stillcut.js": "text/javascript", "stillcut.wasm": "application/wasm",
         "stillcut.data": "application/octet-stream"}


def plain_size(url):
    with urllib.request.urlopen(urllib.request.Request(url, headers={"Accept-Encoding": "identity"})) as r:
        return len(r.read())


def bar_problems(samples):
    """What is wrong with the bar's widths, sampled in order ([width %, loading hidden])."""
    widths = [w for w, _ in samples]
    out = []
    between = sorted({round(w, 1) for w in widths if 0 < w < 100})
    if len(between) < 3:
        out.append(f"the bar showed no progress (widths between empty and full: {between})")
    if any(b < a - 1e-6 for a, b in zip(widths, widths[1:])):
        out.append("the bar went back")
    if any(w > 100 + 1e-6 for w in widths):
        out.append(f"the bar went past full ({max(widths):.1f} %)")
    if not samples or not (widths[-1] >= 100 - 1e-6 or samples[-1][1]):
        out.append("the bar did not end full")
    return out


def main(argv):
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    base = argv[0].rstrip("/")
    rate = int(argv[argv.index("--rate") + 1]) if "--rate" in argv else 1_000_000
    profile = tempfile.mkdtemp(prefix="stillcut-web-loading-")
    process = None
    problems = []
    try:
        process, tools = open_browser(profile)
        tools.call("Runtime.enable")
        tools.call("Page.enable")
        tools.call("Network.enable")
        tools.call("Network.emulateNetworkConditions", offline=False, latency=10,
                   downloadThroughput=rate, uploadThroughput=rate)
        tools.call("Page.addScriptToEvaluateOnNewDocument", source=SAMPLER)
        tools.call("Page.navigate", url=f"{base}/?scene=1&seed=1")
        end = time.time() + 180
        while time.time() < end and not tools.evaluate("typeof Module == 'object' && Module.calledRun === true"):
            time.sleep(0.05)
        if not tools.evaluate("typeof Module == 'object' && Module.calledRun === true"):
            problems.append("the game did not start")
        wait(tools, 1.0)
        samples = tools.evaluate("__bar") or []
        entries = json.loads(tools.evaluate(
            "JSON.stringify(performance.getEntriesByType('resource').map(e => ({name: e.name, "
            "encoded: e.encodedBodySize, decoded: e.decodedBodySize, type: e.contentType})))"))
        problems += [line for line in tools.console if line.startswith("[error]") or line.startswith("Uncaught")]
        # A .wasm of another type loses its streaming compile: emcc's loader says so, and why.
        problems += [line for line in tools.console if "MIME type" in line]
    finally:
        if process:
            process.terminate()
            process.wait(timeout=30)
        shutil.rmtree(profile, ignore_errors=True)
    for name, mime in TYPES.items():
        entry = next((e for e in entries if e["name"].split("?")[0].endswith("/" + name)), None)
        if entry is None:
            problems.append(f"the page did not fetch {name}")
            continue
        size = plain_size(f"{base}/{name}")
        if not entry["encoded"] < entry["decoded"]:
            problems.append(f"{name} came uncompressed ({entry['encoded']} bytes)")
        if entry["decoded"] != size:
            problems.append(f"{name} decoded to {entry['decoded']} bytes, not its {size}")
        # Chromium names only the types it knows the use of (scripts); the rest show as "".
        if entry.get("type") and entry["type"] != mime:
            problems.append(f"{name} came as {entry['type']!r}, not {mime}")
        print(f"{name}: {entry['encoded']} bytes over the wire, {entry['decoded']} decoded")
    problems += bar_problems(samples)
    moving = sorted({round(w) for w, _ in samples if 0 < w < 100})
    print(f"the bar showed {len(moving)} widths between empty and full")
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
