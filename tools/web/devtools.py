"""Headless Chromium driven through the DevTools protocol, for the browser build's checks."""
import base64
import collections
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request


class DevTools:
    """The smallest WebSocket client the DevTools protocol needs: text frames, one page."""

    def __init__(self, ws_url):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", ws_url)
        self.sock = socket.create_connection((m.group(1), int(m.group(2))), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {m.group(3)} HTTP/1.1\r\nHost: {m.group(1)}:{m.group(2)}\r\n"
                           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            reply += self.sock.recv(1)
        if b" 101 " not in reply.split(b"\r\n")[0]:
            raise RuntimeError("DevTools refused the connection: " + reply.decode(errors="replace"))
        self.next_id = 0
        self.console = []

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("DevTools closed the connection")
            data += chunk
        return data

    def _receive(self):
        text = b""
        while True:
            head = self._read(2)
            length = head[1] & 127
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            text += self._read(length)
            if head[0] & 0x80:
                return json.loads(text)

    def _note(self, message):
        method = message.get("method")
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"])
            # The game's log goes to log and warn; console.error is the page's own report of a fault.
            self.console.append(("console.error: " if message["params"]["type"] == "error" else "") + text)
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("Uncaught " + details.get("exception", {}).get("description", details.get("text", "")))

    def call(self, method, **params):
        self.next_id += 1
        body = json.dumps({"id": self.next_id, "method": method, "params": params}).encode()
        mask = os.urandom(4)
        head = bytes([0x81]) + (bytes([0x80 | len(body)]) if len(body) < 126 else
                                bytes([0x80 | 126]) + struct.pack(">H", len(body)))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(body)))
        while True:
            message = self._receive()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._note(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression[:60]}...: {result['exceptionDetails'].get('text')}")
        return result.get("result", {}).get("value")


def open_browser(profile, extra=()):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        raise RuntimeError("no chromium (apt-get install chromium)")
    command = [browser, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               "--window-size=540,960", "--remote-debugging-port=0", "--user-data-dir=" + profile, *extra, "about:blank"]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    port_file = os.path.join(profile, "DevToolsActivePort")
    if os.path.exists(port_file):  # a browser that had this profile before left its port
        os.remove(port_file)
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
            break
        time.sleep(0.1)
    port = int(open(port_file).read().split("\n")[0])
    pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
    page = next(p for p in pages if p["type"] == "page")
    return process, DevTools(page["webSocketDebuggerUrl"])


def wait(tools, seconds):
    """Lets the page run (reading its console meanwhile)."""
    end = time.time() + seconds
    while time.time() < end:
        tools.evaluate("0")
        time.sleep(0.05)


def console_problems(lines):
    """The console lines that fail a check: an error line of the game's log, an uncaught fault, the
    page's report of one."""
    return ["console: " + line.splitlines()[0] for line in lines
            if line.startswith(("[error]", "console.error:")) or "Uncaught" in line or "RuntimeError" in line]


def start_game(tools, url, seconds=60):
    """Opens url and waits until the game's program runs (its data downloaded, main called)."""
    tools.call("Page.navigate", url=url)
    end = time.time() + seconds
    while time.time() < end:
        if tools.evaluate("typeof Module == 'object' && Module.calledRun === true"):
            return
        time.sleep(0.05)
    raise RuntimeError("the game did not start: " + url)


def wait_for(tools, expression, seconds, what):
    """Lets the page run until expression is true in it; fails saying what did not happen."""
    end = time.time() + seconds
    while time.time() < end:
        try:
            if tools.evaluate(expression):
                return
        except RuntimeError:  # the page is between two documents (a reload)
            pass
        time.sleep(0.05)
    raise RuntimeError(what)


def read_file(tools, path):
    """A text file of the page's own file system (a dump the game wrote)."""
    return tools.evaluate(f"Module.FS.readFile({json.dumps(path)}, {{encoding: 'utf8'}})")


def screenshot(tools, scale=0.25):
    """Width, height and rows of (r, g, b) of the page as it shows now, scaled down."""
    from firstframe import read_png
    metrics = tools.call("Page.getLayoutMetrics")["cssVisualViewport"]
    shot = tools.call("Page.captureScreenshot", format="png",
                      clip={"x": 0, "y": 0, "width": metrics["clientWidth"], "height": metrics["clientHeight"],
                            "scale": scale})
    fd, path = tempfile.mkstemp(suffix=".png")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        return read_png(path)
    finally:
        os.remove(path)


def picture_problems(rows):
    """Why a picture is not level 1 in play: nearly one colour (nothing drawn), or a middle whose
    most common colour is not the ground's green (the middle: the page may letterbox the portrait;
    colours to a step of 8, the ground is shaded)."""
    h, w = len(rows), len(rows[0])
    problems = []
    if len(set(p for row in rows for p in row)) < 16:
        problems.append("the page shows nearly one colour: nothing was drawn")
    middle = collections.Counter(tuple(c // 8 * 8 for c in p) for row in rows[h // 4:3 * h // 4]
                                 for p in row[w // 3:2 * w // 3])
    (r, g, b), _ = middle.most_common(1)[0]
    if not (g > r + 20 and g > b + 20):
        problems.append(f"the middle of the page is mostly ({r}, {g}, {b}), not the ground's green")
    return problems


def close_browser(process, profile):
    if process:
        process.terminate()
        process.wait(timeout=30)
    shutil.rmtree(profile, ignore_errors=True)


def report(problems, passed=None):
    """Prints each problem as a failure, or the passed line when there is none; the exit status."""
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    if not problems and passed:
        print(passed)
    return 1 if problems else 0
