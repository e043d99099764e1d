#!/usr/bin/env python3
"""Checks tools/layergraph.py on small trees of its own: it must name an upward include, however
indirect the layers, and let through what the layers declare."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layergraph.py")

CMAKE = """
# stillcut_layer(commented 1 DEPS none)
stillcut_layer(low game/low DEPS engine_base)
stillcut_layer(mid game/mid
               DEPS low)
stillcut_layer(top game EXCLUDE low mid bot DEPS mid LIBS Some::Lib)
stillcut_layer(bot game/bot DEPS top mid)
stillcut_layer(engine_base engine/base)
"""


def tree(files):
    root = tempfile.mkdtemp()
    files = dict(files)
    files["CMakeLists.txt"] = CMAKE
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    return root


def run(root, *args):
    p = subprocess.run([sys.executable, TOOL, "--root", root, *args], capture_output=True, text=True)
    return p.returncode, p.stdout


class LayerGraph(unittest.TestCase):
    def test_upward_includes_fail_and_are_named(self):
        cases = [
            # (includer, included, why it is upward)
            ("game/low/A.cpp", "game/mid/B.h", "low may not include mid"),
            ("game/low/A.cpp", "game/ui/C.h", "low may not include top"),
            ("game/mid/B.cpp", "game/bot/D.h", "mid may not include bot"),
            ("game/ui/C.cpp", "game/bot/D.h", "top may not include bot"),
            ("engine/base/E.cpp", "game/low/A.h", "engine_base may not include low"),
        ]
        for src, inc, why in cases:
            with self.subTest(src=src, inc=inc):
                root = tree({inc: "#pragma once\n", src: f'#include <vector>\n#include "{inc}"\n'})
                rc, out = run(root, "--check")
                self.assertEqual(rc, 1, out)
                self.assertIn(f"{src}:2 -> {inc} ({why})", out)

    def test_downward_and_indirect_includes_pass(self):
        root = tree({
            "engine/base/E.h": "#pragma once\n",
            "game/low/A.h": '#include "engine/base/E.h"\n',
            "game/mid/B.h": '#include "game/low/A.h"\n#include "engine/base/E.h"\n',
            "game/ui/C.cpp": '#include "game/mid/B.h"\n#include "game/core/F.h"\n',
            "game/core/F.h": '#include "game/ui/C.h"\n',
            "game/ui/C.h": "#pragma once\n",
            "game/bot/D.cpp": '#include "game/ui/C.h"\n#include "game/low/A.h"\n#include "missing/X.h"\n',
        })
        rc, out = run(root)
        self.assertEqual(rc, 0, out)
        self.assertIn("no upward include", out)
        # Edges inside one layer are measured as well; the pair both ways is named.
        self.assertIn("core -> ui (1)\n", out)
        self.assertIn("ui -> mid (1)   [top -> mid]", out)
        self.assertIn("both ways: core<->ui", out)


if __name__ == "__main__":
    unittest.main()
