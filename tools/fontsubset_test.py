#!/usr/bin/env python3
"""Checks of tools/fontsubset.py: what it collects from the game's files, and that its check
catches a subset that would draw a box.

Usage: fontsubset_test.py   (needs Debian's python3-fonttools and fonts-wqy-microhei)
"""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontsubset  # noqa: E402


class Literals(unittest.TestCase):
    def test_cpp_literals(self):
        cases = [
            ('PopTip("兑换成功！");', ["兑换成功！"]),
            # Comments are not texts, even with quotes inside.
            ('// the "广告" badge\nx = 1; /* "退出" */', []),
            # Escaped bytes are the UTF-8 of the character (the ideographic space).
            (r'auto s = "\xE3\x80\x80";', ["\u3000"]),
            (r'auto s = "\u4e2d and \"quoted\"";', ['中 and "quoted"']),
            ('auto s = u8"关卡";', ["关卡"]),
            ('auto s = R"(raw "金币")";', ['raw "金币"']),
            ('auto s = R"x(a)"b)x";', ['a)"b']),
            # A character literal holding a quote does not open a string.
            ("if (c == '\"') t = \"闭\";", ["闭"]),
            ('a = "关" "卡";', ["关", "卡"]),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(fontsubset.literals_of_cpp(source), expected)

    def test_json_strings_nested_and_escaped(self):
        doc = json.loads('{"name": "Panel", "children": [{"text": "\\u91d1\\u5e01"}, 3, '
                         '{"tips": ["\u590d\u5236", {"deep": "\u7c98"}]}], "\u952e": 1}')
        self.assertEqual(sorted(fontsubset.strings_of_json(doc)), sorted(["Panel", "金币", "复制", "粘"]))

    def test_collect_reads_assets_and_sources(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "assets", "UI"))
            os.makedirs(os.path.join(root, "game", "ui"))
            os.makedirs(os.path.join(root, "tools"))
            with open(os.path.join(root, "assets", "UI", "Panel.json"), "w", encoding="utf-8") as f:
                json.dump({"text": "商店", "key": "x"}, f, ensure_ascii=True)
            with open(os.path.join(root, "game", "ui", "Panel.cpp"), "w", encoding="utf-8") as f:
                f.write('// "注释"\nPopTip("成功\\n");\n')
            with open(os.path.join(root, "tools", "other.cpp"), "w", encoding="utf-8") as f:
                f.write('x = "工具";\n')  # not the game's: left out
            chars = fontsubset.collect(root)
            self.assertTrue({"商", "店", "成", "功"} <= chars)
            self.assertTrue(fontsubset.ASCII <= chars)
            self.assertFalse({"注", "释", "工", "具", "\n"} & chars)
            with open(os.path.join(root, "assets", "UI", "Broken.json"), "w", encoding="utf-8") as f:
                f.write('{"text": "半')
            with self.assertRaises(SystemExit):
                fontsubset.collect(root)


class Check(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.chars = fontsubset.ASCII | set("兑换成功！")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def subset(self, name, chars):
        path = os.path.join(self.tmp.name, name)
        fontsubset.make_subset(fontsubset.INSTALLED_FONT, chars, path)
        return path

    def test_full_subset_passes_and_is_small(self):
        path = self.subset("whole.ttf", self.chars)
        self.assertEqual(fontsubset.problems(path, self.chars), [])
        self.assertLess(os.path.getsize(path), os.path.getsize(fontsubset.INSTALLED_FONT) // 10)

    def test_a_character_left_out_is_named(self):
        path = self.subset("short.ttf", self.chars - {"换"})
        found = fontsubset.problems(path, self.chars)
        self.assertEqual(len(found), 1)
        self.assertIn("U+6362", found[0])
        self.assertIn("has no glyph", found[0])

    def test_a_character_the_installed_font_lacks_fails(self):
        path = self.subset("emoji.ttf", self.chars)
        found = fontsubset.problems(path, self.chars | {"\U0001F600"})
        self.assertTrue(any("installed font" in p and "U+1F600" in p for p in found), found)

    def test_the_game_texts_fit(self):
        chars = fontsubset.collect()
        # Texts the game draws from its sources and its assets, a few from each kind.
        self.assertTrue(set("正在加载中关卡兑换成功退出游戏广告") <= chars)
        path = self.subset("game.ttf", chars)
        self.assertEqual(fontsubset.problems(path, chars), [])


if __name__ == "__main__":
    fontsubset._need_fonttools()
    unittest.main()
