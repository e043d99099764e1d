#!/usr/bin/env python3
"""Checks of serve.py: which precompressed twin goes out for which Accept-Encoding, with the
original's type, and that a browser's cached copy is kept (304).

Usage: serve_test.py
"""
import functools
import gzip
import http.client
import http.server
import os
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

WASM = b"\0asm" + bytes(range(256)) * 8
HTML = "<!doctype html><title>页</title>".encode()


class Serving(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name

        def write(name, data, mtime):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            os.utime(os.path.join(folder, name), (mtime, mtime))
        write("game.wasm", WASM, 1_700_000_000)
        write("game.wasm.gz", gzip.compress(WASM), 1_700_000_000)
        write("game.wasm.br", b"brotli stand-in", 1_700_000_000)
        write("index.html", HTML, 1_700_000_000)
        write("index.html.gz", gzip.compress(HTML), 1_700_000_000)
        # Compressed before the game was built again: stale, never sent.
        write("game.data", b"new data", 1_700_000_100)
        write("game.data.gz", gzip.compress(b"old data"), 1_700_000_000)
        class Quiet(serve.Handler):
            def log_message(self, *args):
                pass
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.tmp.cleanup()

    def get(self, path, **headers):
        conn = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=10)
        conn.request("GET", path, headers={k.replace("_", "-"): v for k, v in headers.items()})
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return r, body

    def test_twin_by_accept_encoding(self):
        cases = [
            # Accept-Encoding, the Content-Encoding sent (None: the file as is)
            ("gzip, deflate, br", "br"),
            ("gzip", "gzip"),
            ("br;q=0, gzip;q=0.5", "gzip"),
            ("gzip;q=0, br;q=0", None),
            ("*", "br"),
            ("identity", None),
            (None, None),
        ]
        for accept, sent in cases:
            with self.subTest(accept=accept):
                headers = {"Accept_Encoding": accept} if accept is not None else {}
                r, body = self.get("/game.wasm", **headers)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Type"), "application/wasm")
                self.assertEqual(r.getheader("Content-Encoding"), sent)
                self.assertEqual(int(r.getheader("Content-Length")), len(body))
                if sent == "gzip":
                    self.assertEqual(gzip.decompress(body), WASM)
                elif sent == "br":
                    self.assertEqual(body, b"brotli stand-in")
                    self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                else:
                    self.assertEqual(body, WASM)

    def test_the_page_itself_is_compressed_with_its_type(self):
        r, body = self.get("/?scene=1", Accept_Encoding="gzip")
        self.assertEqual(r.getheader("Content-Encoding"), "gzip")
        self.assertEqual(r.getheader("Content-Type"), "text/html; charset=utf-8")
        self.assertEqual(gzip.decompress(body), HTML)

    def test_a_stale_twin_is_not_sent(self):
        r, body = self.get("/game.data", Accept_Encoding="gzip, br")
        self.assertIsNone(r.getheader("Content-Encoding"))
        self.assertEqual(body, b"new data")

    def test_a_cached_copy_is_kept(self):
        r, _ = self.get("/game.wasm", Accept_Encoding="br")
        last = r.getheader("Last-Modified")
        self.assertIsNotNone(last)
        r, body = self.get("/game.wasm", Accept_Encoding="br", If_Modified_Since=last)
        self.assertEqual((r.status, body), (304, b""))
        r, body = self.get("/game.wasm", Accept_Encoding="br", If_Modified_Since="Mon, 01 Jan 2001 00:00:00 GMT")
        self.assertEqual((r.status, body), (200, b"brotli stand-in"))

    def test_missing_file_is_404(self):
        r, _ = self.get("/nothing.wasm", Accept_Encoding="gzip, br")
        self.assertEqual(r.status, 404)


if __name__ == "__main__":
    unittest.main()
