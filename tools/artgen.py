#!/usr/bin/env python3
"""Draws the game's 2D pictures: writes each one's SVG source to tools/art/<name>.svg and renders
it to assets/UI/Art/<name>.png with rsvg-convert (Debian's librsvg2-bin). Words are set in
WenQuanYi Micro Hei (fonts-wqy-microhei), the font the game's text uses.

    python3 tools/artgen.py          rewrite the sources and the pictures
    python3 tools/artgen.py --check  exit 1 when a committed source or picture differs from what
                                     this script draws (run by the test command)

Pictures are drawn at twice the size they are shown at (assets/Sprites.json gives that size), so
they stay sharp on a high-density screen.
"""

import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genfiles import parse_args  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCES = os.path.join(ROOT, "tools", "art")
PICTURES = os.path.join(ROOT, "assets", "UI", "Art")
FONT = "WenQuanYi Micro Hei"


def svg(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))


def gradient(gid, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
            % (gid, top, bottom))


def word_art(text, w, h, size, fill_top, fill_bottom, stroke, tilt=-4, burst=None):
    """Chinese word art: a gradient fill inside a thick dark outline and a white rim, a drop
    shadow, slightly tilted; optionally over a burst of rays."""
    defs = gradient("fill", fill_top, fill_bottom)
    body = ""
    cx, cy = w / 2, h / 2
    if burst:
        rays = []
        for i in range(16):
            a0, a1 = i * 22.5, i * 22.5 + 9
            p = lambda a: "%.1f,%.1f" % (cx + w * 0.47 * math.cos(math.radians(a)), cy + h * 0.47 * math.sin(math.radians(a)))
            rays.append('<polygon points="%.1f,%.1f %s %s" fill="%s" opacity="0.5"/>' % (cx, cy, p(a0), p(a1), burst))
        body += "".join(rays)
    t = ('x="%.1f" y="%.1f" font-family="%s" font-size="%d" font-weight="bold" text-anchor="middle"'
         % (cx, cy + size * 0.36, FONT, size))
    g = '<g transform="rotate(%d %.1f %.1f)">' % (tilt, cx, cy)
    g += '<text %s dx="5" dy="7" fill="#00000066" stroke="#00000066" stroke-width="%d" stroke-linejoin="round">%s</text>' % (t, size // 5, text)
    g += '<text %s fill="none" stroke="%s" stroke-width="%d" stroke-linejoin="round">%s</text>' % (t, stroke, size // 5, text)
    g += '<text %s fill="none" stroke="#FFFFFF" stroke-width="%d" stroke-linejoin="round">%s</text>' % (t, size // 14, text)
    g += '<text %s fill="url(#fill)">%s</text>' % (t, text)
    g += "</g>"
    return svg(w, h, body + g, defs)


def ribbon(text, w, h, color, dark):
    """A caption on a ribbon with folded ends (badge captions)."""
    body = ('<polygon points="0,%d 40,%d 40,%d 0,%d 18,%d" fill="%s"/>' % (h * 0.25, h * 0.25, h * 0.95, h * 0.95, h * 0.6, dark) +
            '<polygon points="%d,%d %d,%d %d,%d %d,%d %d,%d" fill="%s"/>' % (w, h * 0.25, w - 40, h * 0.25, w - 40, h * 0.95, w, h * 0.95, w - 18, h * 0.6, dark) +
            '<rect x="24" y="4" width="%d" height="%d" rx="10" fill="%s" stroke="#FFFFFF" stroke-width="5"/>' % (w - 48, h * 0.78, color) +
            '<text x="%d" y="%d" font-family="%s" font-size="%d" font-weight="bold" fill="#FFFFFF" text-anchor="middle">'
            '%s</text>' % (w / 2, 4 + h * 0.39 + h * 0.5 * 0.36, FONT, h * 0.5, text))
    return svg(w, h, body)


def badge(w, inner, color, dark):
    r = w / 2
    defs = gradient("disc", color, dark)
    body = ('<circle cx="%d" cy="%d" r="%d" fill="#FFFFFF"/>' % (r, r, r - 2) +
            '<circle cx="%d" cy="%d" r="%d" fill="url(#disc)"/>' % (r, r, r - 12) + inner)
    return svg(w, w, body, defs)


SKULL = ('<g transform="translate(100 104)">'
         '<path d="M-52,-8 C-52,-62 52,-62 52,-8 C52,18 36,28 30,34 L30,52 L-30,52 L-30,34 C-36,28 -52,18 -52,-8 Z" fill="#FFFFFF"/>'
         '<circle cx="-21" cy="-6" r="15" fill="#3A0000"/><circle cx="21" cy="-6" r="15" fill="#3A0000"/>'
         '<polygon points="0,8 -9,24 9,24" fill="#3A0000"/>'
         '<rect x="-18" y="36" width="6" height="16" fill="#3A0000"/><rect x="-3" y="36" width="6" height="16" fill="#3A0000"/>'
         '<rect x="12" y="36" width="6" height="16" fill="#3A0000"/></g>')
FLAG = ('<g transform="translate(100 100)"><rect x="-40" y="-56" width="8" height="112" rx="3" fill="#FFFFFF"/>'
        '<path d="M-32,-54 C-6,-66 14,-40 46,-52 L46,2 C14,14 -6,-12 -32,0 Z" fill="#FFFFFF"/></g>')
GIFT = ('<g transform="translate(100 106)"><rect x="-46" y="-22" width="92" height="64" rx="6" fill="#FFFFFF"/>'
        '<rect x="-52" y="-40" width="104" height="22" rx="5" fill="#FFFFFF"/>'
        '<rect x="-8" y="-40" width="16" height="82" fill="#F57F17"/>'
        '<path d="M0,-40 C-30,-80 -52,-48 0,-40 C52,-48 30,-80 0,-40 Z" fill="none" stroke="#FFFFFF" stroke-width="9"/></g>')


def chest():
    defs = gradient("wood", "#C9792B", "#7A3E12") + gradient("lid", "#E08C36", "#9A4D17")
    body = ('<ellipse cx="90" cy="166" rx="74" ry="10" fill="#00000040"/>'
            '<rect x="18" y="78" width="144" height="86" rx="10" fill="url(#wood)" stroke="#4A2308" stroke-width="6"/>'
            '<path d="M18,84 C18,30 162,30 162,84 Z" fill="url(#lid)" stroke="#4A2308" stroke-width="6"/>'
            '<rect x="18" y="76" width="144" height="14" fill="#FFC940" stroke="#4A2308" stroke-width="4"/>'
            '<rect x="40" y="34" width="14" height="130" fill="#FFC940" stroke="#4A2308" stroke-width="4"/>'
            '<rect x="126" y="34" width="14" height="130" fill="#FFC940" stroke="#4A2308" stroke-width="4"/>'
            '<rect x="74" y="68" width="32" height="40" rx="6" fill="#FFD54F" stroke="#4A2308" stroke-width="5"/>'
            '<circle cx="90" cy="84" r="6" fill="#4A2308"/><rect x="87" y="86" width="6" height="12" fill="#4A2308"/>'
            '<path d="M30,60 L36,48 L42,60 L54,66 L42,72 L36,84 L30,72 L18,66 Z" fill="#FFFFFF" opacity="0.9"/>')
    return svg(180, 180, body, defs)


def hand():
    # The fingertip sits at (0.3, 0.9) of the picture, as read from the bottom: the templates
    # pivot the hand there, so the tip is where the thumb goes down.
    body = ('<g stroke="#37474F" stroke-width="8" stroke-linejoin="round" stroke-linecap="round" fill="#FFFFFF">'
            '<path d="M62,30 C62,14 86,14 86,30 L86,104 C86,92 110,92 110,108 L110,118 C110,106 134,106 134,122 '
            'L134,130 C134,118 158,118 158,134 L158,178 C158,212 136,234 104,234 L96,234 C74,234 60,222 48,204 '
            'L20,160 C12,146 30,132 42,144 L62,166 Z"/>'
            '<path d="M86,104 L86,140 M110,118 L110,146 M134,130 L134,150" fill="none" stroke-width="6"/></g>'
            '<circle cx="74" cy="26" r="20" fill="none" stroke="#FFFFFF" stroke-width="6" opacity="0.8"/>'
            '<circle cx="74" cy="26" r="34" fill="none" stroke="#FFFFFF" stroke-width="4" opacity="0.45"/>')
    return svg(240, 240, body)


def coin():
    defs = gradient("gold", "#FFE57F", "#F9A825")
    body = ('<circle cx="48" cy="48" r="44" fill="#C17900"/>'
            '<circle cx="48" cy="45" r="42" fill="url(#gold)" stroke="#E65100" stroke-width="4"/>'
            '<circle cx="48" cy="45" r="31" fill="none" stroke="#FFF3C4" stroke-width="4"/>'
            '<text x="48" y="60" font-family="%s" font-size="44" font-weight="bold" fill="#E65100" '
            'text-anchor="middle">¥</text>' % FONT)
    return svg(96, 96, body, defs)


def lock():
    defs = gradient("metal", "#FFD54F", "#FF8F00")
    body = ('<path d="M34,60 L34,42 C34,14 86,14 86,42 L86,60" fill="none" stroke="#546E7A" stroke-width="14"/>'
            '<rect x="18" y="56" width="84" height="60" rx="12" fill="url(#metal)" stroke="#6D4C41" stroke-width="5"/>'
            '<circle cx="60" cy="80" r="9" fill="#5D4037"/><rect x="56" y="84" width="8" height="18" rx="3" fill="#5D4037"/>')
    return svg(120, 120, body, defs)


def in_use():
    body = ('<circle cx="50" cy="50" r="46" fill="#43A047" stroke="#FFFFFF" stroke-width="6"/>'
            '<path d="M27,52 L44,69 L75,34" fill="none" stroke="#FFFFFF" stroke-width="12" '
            'stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(100, 100, body)


def button(top, bottom, rim):
    # Nine-sliced by the game (border 24 of 240 x 90 shown, so 48 here): rounded corners, a
    # darker lip at the bottom and a gloss on the upper half.
    defs = gradient("face", top, bottom)
    body = ('<rect x="2" y="8" width="476" height="170" rx="44" fill="%s"/>' % rim +
            '<rect x="2" y="2" width="476" height="164" rx="44" fill="url(#face)"/>'
            '<rect x="22" y="12" width="436" height="58" rx="29" fill="#FFFFFF" opacity="0.28"/>')
    return svg(480, 180, body, defs)


def emoji(mood):
    defs = gradient("face", "#FFE066", "#FFB300")
    eyes = ('<ellipse cx="46" cy="52" rx="8" ry="12" fill="#5D4037"/><ellipse cx="82" cy="52" rx="8" ry="12" fill="#5D4037"/>')
    if mood == "happy":
        mouth = '<path d="M34,76 C44,104 84,104 94,76 Z" fill="#8D2E1E"/><path d="M44,90 C54,98 74,98 84,90" fill="#FF8A80"/>'
        extra = '<ellipse cx="30" cy="74" rx="9" ry="6" fill="#FF8A80" opacity="0.7"/><ellipse cx="98" cy="74" rx="9" ry="6" fill="#FF8A80" opacity="0.7"/>'
    else:
        mouth = '<path d="M40,96 C50,78 78,78 88,96" fill="none" stroke="#5D4037" stroke-width="7" stroke-linecap="round"/>'
        extra = ('<path d="M36,36 L56,42 M92,36 L72,42" stroke="#5D4037" stroke-width="6" stroke-linecap="round"/>'
                 '<path d="M92,62 C98,74 104,80 98,88 C92,94 84,86 88,76 Z" fill="#4FC3F7"/>')
    body = ('<circle cx="64" cy="64" r="58" fill="url(#face)" stroke="#E65100" stroke-width="4"/>' + eyes + mouth + extra)
    return svg(128, 128, body, defs)


def speaker(on):
    body = ('<circle cx="60" cy="60" r="56" fill="#FFFFFF"/><circle cx="60" cy="60" r="50" fill="%s"/>'
            % ("#29B6F6" if on else "#90A4AE") +
            '<path d="M30,48 L44,48 L62,32 L62,88 L44,72 L30,72 Z" fill="#FFFFFF" stroke="#FFFFFF" '
            'stroke-width="4" stroke-linejoin="round"/>')
    if on:
        body += ('<path d="M72,46 C80,54 80,66 72,74 M80,38 C94,50 94,70 80,82" fill="none" stroke="#FFFFFF" '
                 'stroke-width="7" stroke-linecap="round"/>')
    else:
        body += ('<path d="M72,48 L92,72 M92,48 L72,72" fill="none" stroke="#FFFFFF" stroke-width="8" '
                 'stroke-linecap="round"/>')
    return svg(120, 120, body)


def pictures():
    p = {}
    # Win titles.
    p["WinTitle1"] = word_art("胜利！", 840, 240, 150, "#FFF59D", "#FF8F00", "#7A2E00", burst="#FFE082")
    p["WinTitle2"] = word_art("太棒了！", 840, 240, 140, "#FFFFFF", "#FF7043", "#6D1B00", tilt=3, burst="#FFCCBC")
    p["WinTitle3"] = word_art("完美通关", 840, 240, 136, "#F3E5F5", "#AB47BC", "#38006B", burst="#E1BEE7")
    # Kill praise.
    p["BonusGreat"] = word_art("好样的！", 720, 220, 120, "#FFF9C4", "#FFB300", "#5D2C00", tilt=-6)
    p["BonusCool"] = word_art("酷毙了！", 660, 220, 120, "#FFEBEE", "#FF5252", "#5B0000", tilt=5)
    p["BonusPerfect"] = word_art("完美！", 800, 240, 140, "#EDE7F6", "#7C4DFF", "#1A0066", tilt=-3)
    p["BonusCrazy"] = word_art("疯狂连斩！", 760, 230, 112, "#E8F5E9", "#00C853", "#003300", tilt=4)
    p["HostageSaved"] = word_art("人质获救！", 840, 220, 116, "#E8F5E9", "#2ECC71", "#0B3D1E", tilt=-2)
    # Level badges and their captions.
    p["BadgeBoss"] = badge(200, SKULL, "#EF5350", "#B71C1C")
    p["BadgeMission"] = badge(200, FLAG, "#42A5F5", "#0D47A1")
    p["BadgeBonus"] = badge(200, GIFT, "#FFD54F", "#F57F17")
    p["BadgeBossTxt"] = ribbon("首领关", 520, 112, "#C62828", "#7F0000")
    p["BadgeMissionTxt"] = ribbon("营救关", 520, 112, "#1565C0", "#0D2C6B")
    p["BadgeBonusTxt"] = ribbon("奖励关", 520, 112, "#EF8F00", "#8A4B00")
    p["Chest"] = chest()
    p["Hand"] = hand()
    p["Coin"] = coin()
    p["Lock"] = lock()
    p["InUse"] = in_use()
    p["Button"] = button("#4FC3F7", "#1E88E5", "#0D47A1")
    p["ButtonVideo"] = button("#81C784", "#43A047", "#1B5E20")
    p["EmojiHappy"] = emoji("happy")
    p["EmojiSad"] = emoji("sad")
    p["SoundOn"] = speaker(True)
    p["SoundOff"] = speaker(False)
    return p


def render(svg_path, png_path):
    subprocess.run(["rsvg-convert", "--format", "png", "--output", png_path, svg_path], check=True)


def main():
    args = parse_args(__doc__)
    try:
        subprocess.run(["rsvg-convert", "--version"], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        print("rsvg-convert is missing: apt-get install librsvg2-bin (scripts/setup.sh installs it)", file=sys.stderr)
        return 2
    stale = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in sorted(pictures().items()):
            svg_path = os.path.join(SOURCES, name + ".svg")
            png_path = os.path.join(PICTURES, name + ".png")
            if args.check:
                try:
                    with open(svg_path, encoding="utf-8") as f:
                        same_source = f.read() == text
                except OSError:
                    same_source = False
                fresh = os.path.join(tmp, name + ".png")
                fresh_svg = os.path.join(tmp, name + ".svg")
                with open(fresh_svg, "w", encoding="utf-8") as f:
                    f.write(text)
                render(fresh_svg, fresh)
                try:
                    with open(png_path, "rb") as a, open(fresh, "rb") as b:
                        same_picture = a.read() == b.read()
                except OSError:
                    same_picture = False
                if not same_source:
                    stale.append(svg_path)
                if not same_picture:
                    stale.append(png_path)
                continue
            os.makedirs(SOURCES, exist_ok=True)
            os.makedirs(PICTURES, exist_ok=True)
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(text)
            render(svg_path, png_path)
    if stale:
        print("out of date (run tools/artgen.py):", *stale, sep="\n  ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
