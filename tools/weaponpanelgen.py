#!/usr/bin/env python3
"""Writes the weapon panel and what the drawn weapon is made of:

  assets/UI/WeaponPanel.json              the panel the game canvas includes: drawing page
                                          (canvas, border markers, ink gauge, colour swatches,
                                          clear and OK, the preview camera and its stroke
                                          templates) and the sword catalogue (40 entries on two
                                          pages, random unlock, coins for a video)
  assets/Weapons/DrawnRing.json           the cross-section of a drawn tube
  assets/Weapons/HomeMadeWeaponManager.json  the tube builder the game scene includes
  assets/Materials/Ink/*.json             one material per stroke colour

The drawing lives in a corner of the world far below every level (PREVIEW_ORIGIN), seen by an
overlay camera that draws over the panel. 400 canvas pixels make one world unit there, so what
the player draws is the size the character holds. Run it after changing anything here;
`--check` (the ctest weaponpanelgen_up_to_date) fails when the committed files differ."""

import json
import math
import os

from genfiles import parse_args, ui_element, write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# The preview world: the canvas centre (360, 640) looks at this point of the plane z = -1.
PREVIEW_ORIGIN = (0.0, -2000.0, 0.0)
PIXELS_PER_UNIT = 400.0
# A narrow lens from far away: the strokes (depth -1) and the tubes built from them (depth 0)
# line up on the page as they will in the hand.
FOV = 2.0
# Where the grip is drawn on the canvas, and how far along the blade the hand's holder (the
# drawn weapon's edge) sits: the builder stands that far right of the grip (tools/playergen.py).
GRIP_CANVAS = (110.0, 690.0)
DRAWN_EDGE_CENTRE = 0.8
# The drawing area, canvas pixels: centre and size.
AREA_CENTRE = (360.0, 690.0)
AREA_SIZE = (660.0, 560.0)
RING_CHILDREN = 8
RING_RADIUS = 0.04
LINE_WIDTH = 0.08
# Stroke colours; the canvas starts with the eighth.
INKS = [("Red", "#E53935"), ("Orange", "#FB8C00"), ("Gold", "#FDD835"), ("Lime", "#7CB342"),
        ("Cyan", "#00ACC1"), ("Blue", "#1E88E5"), ("Purple", "#8E24AA"), ("Steel", "#B0BEC5"),
        ("Pink", "#EC407A"), ("Black", "#37474F")]
SWORDS = 40
PAGES = [list(range(0, 24)), list(range(24, 40))]
COLUMNS = 4
ENTRY = 140
STEP_X, STEP_Y = 160, 165
TOP_MARGIN = 85


def rect(centre=None, size=(100, 100), anchor_min=(0, 0), anchor_max=None, pivot=None, pos=None):
    """A RectTransform: by default placed at a canvas-pixel centre inside a full-screen parent."""
    fields = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
              "anchoredPosition": [round(v, 3) for v in (pos if pos is not None else centre)],
              "sizeDelta": list(size)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def stretch():
    return rect(pos=(0, 0), size=(0, 0), anchor_min=(0, 0), anchor_max=(1, 1))


def image(sprite=None, color=None, raycast=True, **extra):
    fields = {}
    if sprite:
        fields["sprite"] = sprite
    if color:
        fields["color"] = color
    if not raycast:
        fields["raycastTarget"] = False
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(label, size=34, align="MiddleCenter", color=None):
    fields = {"text": label, "fontSize": size, "alignment": align}
    if color:
        fields["color"] = color
    return {"type": "Text", "fields": fields}


ui = ui_element


def label(name, words, size=34, color=None, align="MiddleCenter"):
    return ui(name, [stretch(), text(words, size, align, color)])


def button(name, centre, words, size=(240, 90), sprite="UI/Button", font=34):
    return ui(name, [rect(centre, size), image(sprite), {"type": "Button"}], [label("Text", words, font)])


def world_of(canvas):
    """The preview world point under a canvas pixel, on the canvas plane."""
    return ((canvas[0] - 360.0) / PIXELS_PER_UNIT, (canvas[1] - 640.0) / PIXELS_PER_UNIT)


def drawing_page():
    ax, ay = AREA_CENTRE
    w, h = AREA_SIZE
    grip_local = (GRIP_CANVAS[0] - ax, GRIP_CANVAS[1] - ay)

    def marker(name, anchor):
        # Border markers carry no picture: only their place on the canvas counts.
        return ui(name, [rect(pos=(0, 0), size=(4, 4), anchor_min=anchor)])

    area = ui("Area", [rect((ax, ay), (w, h)), image("UI/Panel", "#F3EEDF", type="Sliced"),
                       {"type": "DrawingArea", "fields": {
                           "_areaRect": "PanelDraw/Area",
                           "_areaRectTop": "PanelDraw/Area/Top", "_areaRectBottom": "PanelDraw/Area/Bottom",
                           "_areaRectLeft": "PanelDraw/Area/Left", "_areaRectRight": "PanelDraw/Area/Right",
                           "inkPot": "PanelDraw/InkGauge/Fill", "inkText": "PanelDraw/InkText",
                           "_clearBtn": "PanelDraw/BtnClear", "_okBtn": "PanelDraw/BtnOk",
                           "_drawPreview": "PanelDraw/DrawPreview",
                           "_drawPreviewCamera": "PanelDraw/DrawPreview/PreviewCamera",
                           "listLineColor": ["PanelDraw/DrawPreview/Inks/%s" % n for n, _ in INKS]}}], [
        marker("Top", (0.5, 1)), marker("Bottom", (0.5, 0)), marker("Left", (0, 0.5)), marker("Right", (1, 0.5)),
        # Where the hand holds the drawing, and which way the blade goes.
        ui("Grip", [rect(pos=grip_local, size=(46, 46), anchor_min=(0.5, 0.5)),
                    image("shape:circle", "#BCAAA4", raycast=False)]),
        ui("GripLabel", [rect(pos=(grip_local[0] + 8, grip_local[1] - 54), size=(140, 40), anchor_min=(0.5, 0.5)),
                         text("握柄", 24, "MiddleCenter", "#8D6E63")]),
        ui("Hint", [rect(pos=(0, h / 2 - 34), size=(w - 40, 44), anchor_min=(0.5, 0.5)),
                    text("从握柄向右画出你的武器", 26, "MiddleCenter", "#9E9582")]),
    ])

    swatches = []
    n = len(INKS)
    gap = 64
    x0 = 360 - gap * (n - 1) / 2
    for i, (name, colour) in enumerate(INKS):
        swatches.append(ui("Ink%d" % i, [rect((x0 + gap * i, 1040), (64, 64)), image("shape:circle", "#FFFFFF00"),
                                         {"type": "Button"},
                                         {"type": "LineColorButton", "fields": {
                                             "drawingArea": "PanelDraw/Area", "value": i,
                                             "mark": "PanelDraw/Swatches/Ink%d/Mark" % i}}], [
            ui("Mark", [rect(pos=(0, 0), size=(64, 64), anchor_min=(0.5, 0.5)),
                        image("UI/Ring", "#FFFFFF", raycast=False)], active=False),
            ui("Colour", [rect(pos=(0, 0), size=(48, 48), anchor_min=(0.5, 0.5)),
                          image("shape:circle", colour, raycast=False)]),
        ]))

    cam_x, cam_y = world_of((360, 640))
    distance = (640.0 / PIXELS_PER_UNIT) / math.tan(math.radians(FOV / 2))
    inks = []
    for name, _ in INKS:
        inks.append({"name": name, "layer": "DrawnWeapon", "components": [
            {"type": "LineRenderer", "fields": {"startWidth": LINE_WIDTH, "endWidth": LINE_WIDTH,
                                                "material": "Materials/Ink/%s" % name}}]})
    preview = {"name": "DrawPreview", "layer": "DrawnWeapon", "position": list(PREVIEW_ORIGIN), "children": [
        {"name": "PreviewCamera", "layer": "DrawnWeapon",
         "position": [cam_x, cam_y, round(-1 - distance, 4)],
         "components": [{"type": "Camera", "fields": {
             "fieldOfView": FOV, "nearClipPlane": round(distance - 10, 2), "farClipPlane": round(distance + 10, 2), "overlay": True,
             "cullingMask": ["DrawnWeapon"]}}]},
        {"name": "Inks", "layer": "DrawnWeapon", "children": inks},
    ]}

    gauge = ui("InkGauge", [rect((260, 360), (360, 30)), image("UI/Panel", "#FFFFFF33", raycast=False, type="Sliced")], [
        ui("Fill", [stretch(), image("UI/Panel", "#4FC3F7", raycast=False, type="Filled", fillMethod="Horizontal")])])
    return ui("PanelDraw", [stretch()], [
        ui("Swatches", [stretch()], swatches),
        area,
        gauge,
        ui("InkText", [rect((580, 360), (220, 50)), text("墨水值：100%", 28, "MiddleLeft")]),
        button("BtnClear", (200, 230), "清除"),
        button("BtnOk", (520, 230), "完成", sprite="UI/ButtonVideo"),
        preview,
    ])


def entry(index):
    if index < 24:
        locked = "未解锁"
    elif index < 39:
        locked = "兑换码"
    else:
        locked = "游戏中心"
    return [
        # First child: the lock mark; second: the in-use mark (the entry's defaults).
        ui("Lock", [stretch(), image("UI/Panel", "#000000AA", raycast=False, type="Sliced")],
           [label("Text", locked, 24, "#FFFFFFCC")]),
        ui("InUse", [rect(pos=(0, -52), size=(110, 34), anchor_min=(0.5, 0.5)),
                     image("UI/Panel", "#43A047", raycast=False, type="Sliced")],
           [label("Text", "使用中", 22)], active=False),
        ui("Icon", [rect(pos=(0, 6), size=(112, 112), anchor_min=(0.5, 0.5)),
                    image(None, raycast=False, preserveAspect=True)]),
        ui("Number", [rect(pos=(-44, 48), size=(44, 32), anchor_min=(0.5, 0.5)),
                      text(str(index), 22, "MiddleCenter", "#FFFFFFAA")]),
    ]


def catalogue_page():
    rows = math.ceil(max(len(p) for p in PAGES) / COLUMNS)
    content_height = TOP_MARGIN * 2 + STEP_Y * (rows - 1)
    pages = []
    for p, indices in enumerate(PAGES):
        entries = []
        for k, index in enumerate(indices):
            col, row = k % COLUMNS, k // COLUMNS
            x = 90 + STEP_X * col
            y = -(TOP_MARGIN + STEP_Y * row)
            entries.append(ui("Sword%d" % index,
                              [rect(pos=(x, y), size=(ENTRY, ENTRY), anchor_min=(0, 1)),
                               image("UI/Panel", "#2E3B55", type="Sliced"), {"type": "Button"},
                               {"type": "ShopWeaponItem", "fields": {
                                   "weaponIndex": index, "icon": "PanelSword/SwordScroll/Content/SwordPage%d/Sword%d/Icon" % (p, index)}}],
                              entry(index)))
        pages.append(ui("SwordPage%d" % p, [stretch()], entries, active=p == 0))
    scroll = ui("SwordScroll", [rect((360, 720), (680, 720)), image("UI/Panel", "#FFFFFF14", type="Sliced"),
                                {"type": "ScrollView", "fields": {"content": "PanelSword/SwordScroll/Content"}}], [
        ui("Content", [rect(pos=(0, 0), size=(0, content_height), anchor_min=(0, 1), anchor_max=(1, 1),
                            pivot=(0.5, 1))], pages)])
    page_buttons = [button("Page%d" % i, (300 + 120 * i, 320), str(i + 1), size=(90, 64), font=30)
                    for i in range(len(PAGES))]
    return ui("PanelSword", [stretch()], [
        scroll,
        ui("PageButtons", [stretch()], page_buttons),
        ui("BtnUnlock", [rect((200, 200), (280, 96)), image("UI/Button"), {"type": "Button"}],
           [label("Text", "随机解锁 1000", 32)]),
        ui("BtnVideo", [rect((520, 200), (280, 96)), image("UI/ButtonVideo"), {"type": "Button"}],
           [label("Text", "免费金币 +150", 32)]),
    ], active=False)


def panel():
    return ui("DrawingPanel", [stretch(), image(None, "#101826F5"),
                               {"type": "DrawingPanel", "fields": {
                                   "drawingArea": "PanelDraw/Area", "panelSword": "PanelSword", "panelDraw": "PanelDraw",
                                   "swordShop": ["PanelSword/SwordScroll/Content/SwordPage%d/Sword%d" % (p, i)
                                                 for p, idx in enumerate(PAGES) for i in idx],
                                   "swordScrollView": "PanelSword/SwordScroll",
                                   "unLockShopButton": "PanelSword/BtnUnlock", "getCoinShoButton": "PanelSword/BtnVideo",
                                   "btnClose": "BtnClose", "btnShowDraw": "Tabs/TabDraw", "btnShowSword": "Tabs/TabSword",
                                   "pageButtons": ["PanelSword/PageButtons/Page%d" % i for i in range(len(PAGES))],
                                   "coinsText": "Coins/Text"}}], [
        ui("Tabs", [stretch()], [button("TabDraw", (250, 1160), "画武器"), button("TabSword", (510, 1160), "选剑")]),
        drawing_page(),
        catalogue_page(),
        button("BtnClose", (655, 1235), "关闭", size=(110, 64), font=28),
        ui("Coins", [rect((150, 1235), (220, 64)), image("UI/Panel", "#00000066", raycast=False, type="Sliced")], [
            ui("Icon", [rect(pos=(34, 0), size=(44, 44), anchor_min=(0, 0.5)), image("UI/Coin", raycast=False)]),
            ui("Text", [rect(pos=(24, 0), size=(-64, 0), anchor_min=(0, 0), anchor_max=(1, 1)),
                        text("0", 32, "MiddleCenter", "#FFD700")])]),
    ], active=False)


def ring():
    children = []
    for i in range(RING_CHILDREN):
        a = 2 * math.pi * i / RING_CHILDREN
        # Counter-clockwise across the ring's forward axis: the tube's faces point outwards.
        children.append({"name": "V%d" % i,
                         "position": [round(RING_RADIUS * math.cos(a), 5), round(RING_RADIUS * math.sin(a), 5), 0]})
    return {"name": "DrawnRing", "children": children}


def builder():
    gx, gy = world_of(GRIP_CANVAS)
    pos = [PREVIEW_ORIGIN[0] + gx + DRAWN_EDGE_CENTRE, PREVIEW_ORIGIN[1] + gy, 0]
    return {"name": "HomeMadeWeaponManager", "layer": "DrawnWeapon", "position": [round(v, 4) for v in pos],
            "components": [{"type": "RopeSolver", "fields": {"ringTemplate": "Weapons/DrawnRing",
                                                              "parentNode": "Rings"}}],
            "children": [{"name": "Rings", "layer": "DrawnWeapon"}]}


def dump(obj):
    return json.dumps(obj, indent=1, ensure_ascii=False) + "\n"


def main():
    args = parse_args(__doc__)
    out = {
        os.path.join(ASSETS, "UI", "WeaponPanel.json"): dump(panel()),
        os.path.join(ASSETS, "Weapons", "DrawnRing.json"): dump(ring()),
        os.path.join(ASSETS, "Weapons", "HomeMadeWeaponManager.json"): dump(builder()),
    }
    for name, colour in INKS:
        out[os.path.join(ASSETS, "Materials", "Ink", name + ".json")] = dump({"name": "Ink" + name, "color": colour})
    return write_or_check(out, args.check, "weaponpanelgen.py")


if __name__ == "__main__":
    raise SystemExit(main())
