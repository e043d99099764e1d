#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 with the MIME types the page needs (wasm among them).

Usage: serve.py FOLDER PORT

A file with a precompressed twin beside it (NAME.br, NAME.gz, as scripts/web.sh writes them) is
sent as that twin when the browser's Accept-Encoding takes it, brotli first, with the original's
type and a Content-Encoding; a twin older than its original is stale and never sent.
"""
import datetime
import email.utils
import functools
import http.server
import os
import sys

# The encodings served, best first: the suffix of the twin and the Content-Encoding it is sent as.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header takes (a q of 0 refuses one)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        name = name.strip().lower()
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            taken.add(name)
    if "*" in taken:
        taken.update(e for e, _ in ENCODINGS)
    return taken


def pick_twin(path, header):
    """(twin's path, its Content-Encoding) to send for `path`, or (None, None) to send it as is."""
    try:
        original = os.stat(path)
    except OSError:
        return None, None
    taken = accepted_encodings(header)
    for encoding, suffix in ENCODINGS:
        if encoding not in taken:
            continue
        try:
            twin = os.stat(path + suffix)
        except OSError:
            continue
        # Whole seconds: brotli keeps only those of the time it copies from the original.
        if int(twin.st_mtime) >= int(original.st_mtime):
            return path + suffix, encoding
    return None, None


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()  # the folder's redirect or listing, as before
            path = index
        twin, encoding = pick_twin(path, self.headers.get("Accept-Encoding"))
        if twin is None:
            return super().send_head()
        try:
            f = open(twin, "rb")
        except OSError:
            return super().send_head()
        try:
            stat = os.fstat(f.fileno())
            # As for a plain file: a browser holding this version is told so and keeps its copy.
            if self.not_modified_since(stat.st_mtime):
                f.close()
                self.send_response(304)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return None
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(stat.st_size))
            self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def not_modified_since(self, mtime):
        since = self.headers.get("If-Modified-Since")
        if not since or "If-None-Match" in self.headers:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        if when.tzinfo is None:
            when = when.replace(tzinfo=datetime.timezone.utc)
        return int(mtime) <= when.timestamp()

    def end_headers(self):
        # A rebuilt game is fetched again, not taken from the browser's cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
