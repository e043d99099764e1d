#!/usr/bin/env python3
"""The browser build's font: the installed font cut down to the characters the game's texts use.

Usage:
  fontsubset.py OUT.ttf [--font FONT]   writes the subset, then checks it as --check does
  fontsubset.py --check [FONT.ttf]      checks a subset (default: one made in a temporary folder)
  fontsubset.py --list                  prints the characters, one line

The texts are everything the game can draw from its own files: every string of every JSON file
under assets/ (templates, UI texts, level texts, the channel's settings) and every string literal
of the game's C++ (engine/ and game/: tips, codes, the loading line, the advert panels), comments
left out. Printable ASCII is always kept: a player types codes and level numbers, and numbers are
put into texts as the game runs.

The check fails, naming the characters, when a text's character has no glyph in the subset, when
a glyph lost its outline on the way, or when an advance differs from the installed font's (the page
would then lay text out otherwise than the window). A character the installed font itself lacks is
a failure too: it shows as a box on the desktop as well.

Needs Debian's python3-fonttools (scripts/web.sh installs it).
"""
import json
import os
import re
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INSTALLED_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
ASCII = {chr(c) for c in range(0x20, 0x7F)}
SOURCE_FOLDERS = ("engine", "game")

# One C++ token the literal scan must see whole: a comment, a string or character literal (with
# an optional encoding prefix; raw strings apart), or anything else one character at a time.
_CPP_TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/'
    r'|(?:u8|u|U|L)?R"(?P<delim>[^ ()\\\n]{0,16})\((?P<raw>.*?)\)(?P=delim)"'
    r'|(?:u8|u|U|L)?"(?P<str>(?:\\.|[^"\\\n])*)"'
    r"|(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'"
    r'|.', re.S)
_ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)', re.S)
_SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def _unescape(body):
    """The text of a C++ string literal's body; \\x bytes are UTF-8, as the game's sources are."""
    out = bytearray()
    pos = 0
    for m in _ESCAPE.finditer(body):
        out += body[pos:m.start()].encode("utf-8")
        e = m.group(1)
        if e[0] == "x":
            out.append(int(e[1:], 16) & 0xFF)
        elif e[0] in "uU":
            out += chr(int(e[1:], 16)).encode("utf-8")
        elif e[0] in "01234567":
            out.append(int(e, 8) & 0xFF)
        else:
            out += _SIMPLE.get(e, e).encode("utf-8")
        pos = m.end()
    out += body[pos:].encode("utf-8")
    return out.decode("utf-8", errors="replace")


def literals_of_cpp(text):
    """The string literals of a C++ source, comments skipped."""
    found = []
    for m in _CPP_TOKEN.finditer(text):
        if m.group("raw") is not None:
            found.append(m.group("raw"))
        elif m.group("str") is not None:
            found.append(_unescape(m.group("str")))
    return found


def strings_of_json(value):
    """Every string value inside a parsed JSON document (keys are names, never drawn)."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from strings_of_json(v)
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings_of_json(v)


def _files(folder, suffixes):
    for base, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(base, name)


def collect(root=ROOT):
    """The characters of the game's texts under `root`, printable ASCII included. A JSON file
    that does not parse is an error: its texts would be missed."""
    chars = set(ASCII)
    for path in _files(os.path.join(root, "assets"), (".json",)):
        with open(path, encoding="utf-8") as f:
            try:
                doc = json.load(f)
            except ValueError as e:
                raise SystemExit(f"error: {path} is not JSON ({e}); its texts cannot be collected")
        for s in strings_of_json(doc):
            chars.update(s)
    for folder in SOURCE_FOLDERS:
        for path in _files(os.path.join(root, folder), (".cpp", ".h")):
            with open(path, encoding="utf-8") as f:
                for s in literals_of_cpp(f.read()):
                    chars.update(s)
    # Control characters are never drawn (line breaks and tabs are laid out, not looked up).
    return {c for c in chars if ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0 and c != "\ufffd"}


def _open(path):
    from fontTools.ttLib import TTFont
    return TTFont(path, fontNumber=0)


def make_subset(font_path, chars, out_path):
    from fontTools import subset
    options = subset.Options()
    # The game shapes no text (no HarfBuzz): layout tables are dead weight in the download.
    options.layout_features = []
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a font editor's time stamp
    options.font_number = 0
    font = subset.load_font(font_path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    subset.save_font(font, out_path, options)


def problems(subset_path, chars, font_path=INSTALLED_FONT):
    """What keeps `subset_path` from drawing `chars` as the installed font draws them."""
    full, cut = _open(font_path), _open(subset_path)
    try:
        return _problems(full, cut, subset_path, chars, font_path)
    finally:
        full.close()
        cut.close()


def _problems(full, cut, subset_path, chars, font_path):
    full_map, cut_map = full.getBestCmap(), cut.getBestCmap()
    full_hmtx, cut_hmtx = full["hmtx"], cut["hmtx"]
    cut_glyf = cut["glyf"] if "glyf" in cut else None
    full_glyf = full["glyf"] if "glyf" in full else None
    missing_installed, missing, no_outline, advance = [], [], [], []
    for c in sorted(chars):
        cp = ord(c)
        if cp not in full_map:
            missing_installed.append(c)
            continue
        if cp not in cut_map:
            missing.append(c)
            continue
        if full_hmtx[full_map[cp]][0] != cut_hmtx[cut_map[cp]][0]:
            advance.append(c)
        if cut_glyf is not None and full_glyf is not None:
            if full_glyf[full_map[cp]].numberOfContours != 0 and cut_glyf[cut_map[cp]].numberOfContours == 0:
                no_outline.append(c)
    out = []

    def show(cs):
        return " ".join(f"U+{ord(c):04X} {c!r}" for c in cs)
    if missing_installed:
        out.append(f"the installed font {font_path} has no glyph for: {show(missing_installed)}")
    if missing:
        out.append(f"the subset {subset_path} has no glyph for: {show(missing)}")
    if no_outline:
        out.append(f"the subset lost the outline of: {show(no_outline)}")
    if advance:
        out.append(f"the subset's advance differs from the installed font's for: {show(advance)}")
    return out


def check(subset_path, chars, font_path):
    found = problems(subset_path, chars, font_path)
    for p in found:
        print("error: " + p, file=sys.stderr)
    if not found:
        print(f"{subset_path}: all {len(chars)} characters of the game's texts are there "
              f"({os.path.getsize(subset_path)} bytes)")
    return 1 if found else 0


def _need_fonttools():
    """Debian's python3-fonttools is a module of Debian's own Python: when another python3 comes
    first on the PATH (a pyenv, say), the tool runs again under /usr/bin/python3."""
    try:
        import fontTools  # noqa: F401
    except ImportError:
        debian = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(debian) and os.path.exists(debian):
            os.execv(debian, [debian, os.path.abspath(sys.argv[0])] + sys.argv[1:])
        raise SystemExit("error: fontTools is missing (apt-get install python3-fonttools)")


def main(argv):
    _need_fonttools()
    font_path = INSTALLED_FONT
    if "--font" in argv:
        i = argv.index("--font")
        if i + 1 >= len(argv):
            print(__doc__, file=sys.stderr)
            return 2
        font_path = argv[i + 1]
        del argv[i:i + 2]
    if argv == ["--list"]:
        print("".join(sorted(collect())))
        return 0
    if argv and argv[0] == "--check" and len(argv) <= 2:
        chars = collect()
        if len(argv) == 2:
            return check(argv[1], chars, font_path)
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "font.ttf")
            make_subset(font_path, chars, out)
            return check(out, chars, font_path)
    if len(argv) == 1 and not argv[0].startswith("-"):
        chars = collect()
        make_subset(font_path, chars, argv[0])
        return check(argv[0], chars, font_path)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
