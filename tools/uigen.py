#!/usr/bin/env python3
"""Builds the in-play HUD banners, the shop, settings and exchange-code panel templates and the shop's character
preview under assets/UI/ from a few layout helpers, so their many entries stay consistent (the canvas,
assets/UI/GameCanvas.json, includes them).

    tools/uigen.py            write the panels
    tools/uigen.py --check    exit 1 when a committed panel differs from what would be written
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UI = os.path.join(ROOT, "assets", "UI")

SKINS = 40
FIRST_CODE_SKIN = 24
GAME_CENTRE_SKIN = 39
COLUMNS = 5
CELL = (132, 150)
PAGE_TOP = 70          # room for the page's caption above its first row
CONTENT_HEIGHT = 1000  # the tallest page and room for its last row to come into view
# The channel's banner takes the bottom of the screen (AdOverlaySystem::kBannerHeight, in
# reference canvas pixels): nothing a player taps may sit in it, and a little air above it.
BANNER_STRIP = 110
BANNER_CLEARANCE = 20


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
              "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def fill():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def image(color=None, sprite=None, raycast=True, **more):
    fields = {}
    if sprite:
        fields["sprite"] = sprite
    if color:
        fields["color"] = color
    if not raycast:
        fields["raycastTarget"] = False
    fields.update(more)
    return {"type": "Image", "fields": fields}


def text(value, size=30, align="MiddleCenter", color=None, style=None, raycast=False):
    fields = {"text": value, "fontSize": size, "alignment": align}
    if raycast:
        fields["raycastTarget"] = True
    if color:
        fields["color"] = color
    if style:
        fields["fontStyle"] = style
    return {"type": "Text", "fields": fields}


entity = genfiles.ui_element


def label(name, value, pos=(0, 0), size=(200, 60), anchor=(0.5, 0.5), font=30, align="MiddleCenter",
          color=None, style=None):
    return entity(name, [rect(pos, size, anchor), text(value, font, align, color, style)])


def button(name, caption, pos, size, anchor=(0.5, 0.5), sprite="UI/Button", font=32, color=None, children=(),
           active=True):
    kids = [entity("Text", [fill(), text(caption, font)])] + list(children)
    return entity(name, [rect(pos, size, anchor), image(color, sprite), {"type": "Button"}], kids, active)


# ---- the HUD banners (wave number, kill praise, fever mode, hostage saved)

# During play the camera looks ahead from behind the player: the player stands at about two thirds
# of the height, the ground the enemies come over fills the screen above, and new waves grow in
# from 20 to 35 % of the height down from the top. A banner there would hide what is coming. The
# banners share one strip at the very top edge instead, where only the far end of the ground shows,
# clear of the hint line below it (anchored at 0.85 of the height, 60 high) and of every button: none
# shows at the top during play.
BANNER_TOP_MARGIN = 12
BANNER_SIZE = (460, 140)
HINT_ANCHOR_Y = 0.85
HINT_HEIGHT = 60


def hud():
    w, h = BANNER_SIZE
    assert 1280 - BANNER_TOP_MARGIN - h >= 1280 * HINT_ANCHOR_Y + HINT_HEIGHT / 2, "the banners would cover the hint"
    kids = [
        entity("BonusImage", [rect((0, 0), (360, 110)), image(None, "UI/Bonus/Great", raycast=False)]),
        entity("HostageSaved", [rect((0, 0), (420, 110)), image(None, "UI/HostageSaved", raycast=False)]),
        entity("FeverModeText", [fill(), text("狂暴模式！", 64, color="#FF3D00", style="Bold")], active=False),
        entity("WavePanel", [rect((0, 0), (400, 110)), image("#00000088", "UI/Panel", raycast=False)], [
            entity("Text", [fill(), text("", 52, color="#FFFFFF", style="Bold")]),
        ], active=False),
    ]
    # Both pictures start hidden: only a banner call shows one.
    for k in kids[:2]:
        k["components"][1]["enabled"] = False
    # Pivot at the top: the banner grows down from the edge when its animation swells it.
    banner = entity("Banner", [rect((0, -BANNER_TOP_MARGIN), (w, h), (0.5, 1), pivot=(0.5, 1))], kids)
    return entity("HUD", [fill()], [banner])


# ---- the skin shop

def skin_entry(index, position_in_page, page_number):
    col, row = position_in_page % COLUMNS, position_in_page // COLUMNS
    x = -((COLUMNS - 1) * CELL[0]) / 2 + col * CELL[0]
    y = -(PAGE_TOP + CELL[1] / 2 + row * CELL[1])
    inner = (CELL[0] - 14, CELL[1] - 14)
    frame = entity("Button", [fill(), image("#4C5E94", "shape:roundedRect"), {"type": "Button"}], [
        entity("Icon", [rect((0, 8), (inner[0] - 16, inner[1] - 34)),
                        image(None, "Icons/Skin%d" % index, raycast=False, preserveAspect=True)]),
        label("Num", str(index), (0, -inner[1] / 2 + 16), (inner[0], 30), font=22, color="#FFFFFFCC"),
        entity("Lock", [fill(), image("#0E1220B8", "shape:roundedRect", raycast=False)], [
            label("Text", "未解锁", (0, 0), (inner[0], 40), font=24, color="#E8E8E8"),
        ]),
        entity("Use", [rect((0, -inner[1] / 2 + 16), (inner[0] - 10, 32)),
                       image("#38C172", "shape:roundedRect", raycast=False)], [
            label("Text", "使用中", (0, 0), (inner[0], 32), font=22),
        ], active=False),
    ])
    # References start at the template's root.
    at = "Sheet/Scroll/Content/Page%d/Skin%d/Button" % (page_number, index)
    item = {"type": "ShopSkinItem", "fields": {
        "btn_item": at, "lockImage": at + "/Lock", "useFlag": at + "/Use", "skinIndex": index}}
    return entity("Skin%d" % index, [rect((x, y), inner, (0.5, 1)), image("#2B3553", "shape:roundedRect",
                                                                           raycast=False),
                                     item], [frame])


def page(number, caption, indices, active):
    entries = [skin_entry(i, k, number) for k, i in enumerate(indices)]
    cap = label("Caption", caption, (0, -PAGE_TOP / 2), (640, 50), (0.5, 1), font=26, color="#C9D3EE")
    return entity("Page%d" % number, [rect((0, 0), (0, 0), (0, 0), (1, 1))], [cap] + entries, active)


def shop_panel():
    pages = [
        page(0, "1000金币随机解锁一款皮肤", list(range(0, FIRST_CODE_SKIN)), True),
        page(1, "在Boss关卡尽头领取兑换码，凭码兑换", list(range(FIRST_CODE_SKIN, GAME_CENTRE_SKIN)), False),
        page(2, "从vivo游戏中心启动游戏即可领取", [GAME_CENTRE_SKIN], False),
    ]
    content = entity("Content", [rect((0, 0), (0, CONTENT_HEIGHT), (0, 1), (1, 1), pivot=(0.5, 1))], pages)
    # The sheet reaches down to the bottom edge (under the banner, its plain background); its
    # buttons stand above the banner's strip and the list fills the room up to the tabs.
    sheet_bottom = -380
    buttons_y = BANNER_STRIP + BANNER_CLEARANCE + 45 + sheet_bottom
    scroll_bottom, scroll_top = buttons_y + 45 + 10, 315 - 35 - 10
    scroll = entity("Scroll", [rect((0, (scroll_bottom + scroll_top) / 2), (680, scroll_top - scroll_bottom)),
                               image("#00000001"),
                               {"type": "ScrollView", "fields": {"content": "Sheet/Scroll/Content"}}], [content])
    tabs = entity("Tabs", [rect((0, 315), (680, 70))], [
        button("Tab%d" % i, name, (-226 + 226 * i, 0), (214, 64), font=28, color=color)
        for i, (name, color) in enumerate([("金币皮肤", "#FFFFFF"), ("兑换皮肤", "#D9E4FF"), ("活动皮肤", "#D9E4FF")])
    ])
    coin = entity("Coin", [rect((-120, 0), (40, 40)), image(None, "UI/Coin", raycast=False)])
    unlock = button("BtnUnlock", "随机解锁  1000", (-170, buttons_y), (310, 90), sprite="UI/Button", font=30,
                    children=[coin])
    video = button("BtnVideo", "免费金币 +150", (170, buttons_y), (310, 90), sprite="UI/ButtonVideo", font=30)
    sheet = entity("Sheet", [rect((0, 380), (720, 760), (0.5, 0)), image("#1B2238", "UI/Panel")],
                   [tabs, scroll, unlock, video])
    title = label("Title", "皮肤", (0, -60), (300, 70), (0.5, 1), font=46, style="Bold")
    close = button("BtnClose", "关闭", (-80, -150), (130, 70), (1, 1), font=30)
    fields = {
        "panelSkin": ".", "panelShop": ".",
        "skinShop": ["Sheet/Scroll/Content/Page%d/Skin%d" % (0 if i < FIRST_CODE_SKIN else 1 if i < GAME_CENTRE_SKIN
                                                            else 2, i) for i in range(SKINS)],
        "skinScrollView": "Sheet/Scroll",
        "getCoinShoButton": "Sheet/BtnVideo",
        "unLockShopButton": "Sheet/BtnUnlock",
    }
    return entity("ShopPanel", [fill(), image("#00000000"), {"type": "ShopPanel", "fields": fields}],
                  [title, close, sheet], active=False)


# ---- settings

def settings_panel():
    rows = [
        ("BtnPrivacy", "隐私政策"), ("BtnAgreement", "用户协议"), ("BtnMoreGame", "更多游戏"),
        ("BtnKfQQ", "联系客服"), ("BtnExchage", "兑换码"),
    ]
    # Rows from the top; the sound switch's row comes below the last.
    # 380 wide: the cross-promotion view on the home panel's left edge must not reach them.
    buttons = [button(name, caption, (0, 250 - 90 * k), (380, 76), font=32) for k, (name, caption) in
               enumerate(rows)]
    # The sound switch is a row of its own under the buttons: its picture is the toggle.
    sound = entity("SoundRow", [rect((0, 250 - 90 * len(rows)), (380, 76)), image("#FFFFFF1F", "UI/Panel", raycast=False)], [
        label("Text", "声音", (-60, 0), (200, 60), font=32),
        {"include": "UI/SoundToggle", "overrides": {"RectTransform": {
            "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "anchoredPosition": [-48, 0], "sizeDelta": [68, 68]}}},
    ])
    links = entity("Links", [rect((0, -290), (560, 50))], [
        entity("Publisher", [rect((-140, 0), (260, 50)), text("发行商隐私政策", 24, color="#9FC3FF", raycast=True),
                             {"type": "Button"}]),
        entity("Partners", [rect((140, 0), (260, 50)), text("广告合作伙伴", 24, color="#9FC3FF", raycast=True),
                            {"type": "VlPartnersHyperlink"}]),
    ])
    debug = entity("Debug", [rect((0, -510), (560, 90))], [
        entity("InputLevel", [rect((-110, 0), (300, 80)), image("#FFFFFF", "shape:roundedRect"), {
            "type": "InputField", "fields": {"textComponent": "Debug/InputLevel/Text", "placeholder": "Debug/InputLevel/Placeholder",
                                             "characterLimit": 3}}], [
            label("Placeholder", "关卡 1-188", (0, 0), (280, 70), font=28, color="#8A8A8A"),
            label("Text", "", (0, 0), (280, 70), font=30, color="#202020"),
        ]),
        button("BtnSkipLevel", "跳关", (150, 0), (200, 80), font=30),
    ], active=False)
    box = entity("Box", [rect((0, 60), (600, 780)), image("#2A3350", "UI/Panel")], [
        label("Title", "设置", (0, -60), (400, 70), (0.5, 1), font=44, style="Bold"),
    ] + buttons + [sound, links])
    close = button("BtnClose", "关闭", (0, -400), (220, 80), font=32)
    # Opened and closed by a vertical-scale tween; it starts folded.
    panel = entity("PanelSet", [fill(), image("#000000A0")], [box, close, debug])
    panel["scale"] = [1, 0, 1]
    return panel


# ---- exchange codes

def exchange_panels():
    entry = entity("ExchagePanel", [fill(), image("#000000A0")], [
        entity("Box", [rect((0, 40), (600, 560)), image("#2A3350", "UI/Panel")], [
            label("Title", "兑换码", (0, -60), (400, 70), (0.5, 1), font=44, style="Bold"),
            label("Hint", "输入在Boss关卡领取的五位兑换码", (0, -130), (560, 50), (0.5, 1), font=26,
                  color="#C9D3EE"),
        ]),
        entity("Input", [rect((0, 90), (380, 90)), image("#FFFFFF", "shape:roundedRect"), {
            "type": "InputField", "fields": {"textComponent": "Input/Text", "placeholder": "Input/Placeholder",
                                             "characterLimit": 5, "trimWhitespace": True}}], [
            label("Placeholder", "请输入兑换码", (0, 0), (360, 80), font=32, color="#8A8A8A"),
            label("Text", "", (0, 0), (360, 80), font=40, color="#202020"),
        ]),
        button("BtnPaste", "粘贴", (-120, -40), (200, 80), font=32),
        button("BtnOk", "兑换", (120, -40), (200, 80), sprite="UI/ButtonVideo", font=32),
        button("BtnClose", "关闭", (0, -160), (200, 76), font=30),
    ], active=False)
    shown = entity("ExchageCodePanel", [fill(), image("#000000A0")], [
        entity("Box", [rect((0, 40), (600, 600)), image("#2A3350", "UI/Panel")], [
            label("Title", "谢谢你救了我！", (0, -60), (560, 70), (0.5, 1), font=42, style="Bold"),
            label("Hint", "这是送给你的兑换码，在设置里兑换", (0, -130), (560, 50), (0.5, 1), font=26,
                  color="#C9D3EE"),
        ]),
        entity("CodeBox", [rect((0, 110), (380, 110)), image("#10131C", "shape:roundedRect", raycast=False)]),
        label("Code", "", (0, 110), (380, 110), font=64, color="#FFD54A", style="Bold"),
        button("BtnCopy", "复制", (-120, -60), (200, 84), font=32),
        button("BtnThakes", "谢谢", (120, -60), (200, 84), sprite="UI/ButtonVideo", font=32),
    ], active=False)
    return entry, shown


# ---- the shop's character preview (3D, a child of the main camera: its position is in the
# camera's frame, x right, y up, z ahead)

def mesh(name, mesh_name, material, pos, scale):
    return {"name": name, "position": list(pos), "scale": list(scale), "components": [
        {"type": "MeshFilter", "fields": {"mesh": mesh_name}},
        {"type": "MeshRenderer", "fields": {"materials": [material]}},
    ]}


def shop_preview():
    # The hidden skins are deferred, as the player's are: each is built the first time the shop shows
    # it (UIPlayer switches its colliders off before it wakes), so the camera does not carry 39
    # skins of 40 swords each that the shop may never show.
    skins = [{"include": "Player/Skins/Skin%d" % i, "name": "Skin%d" % i} if i == 0 else
             {"include": "Player/Skins/Skin%d" % i, "active": False, "deferred": True} for i in range(SKINS)]
    model = {"name": "Model", "position": [0, 0.72, 8], "rotation": [0, 160, 0], "scale": [0.9, 0.9, 0.9],
             "children": skins}
    stage = {"name": "Stage", "active": False, "children": [
        mesh("Backdrop", "cube", "Materials/ShopStage", (0, 3.0, 12), (9, 5.8, 0.1)),
        mesh("Floor", "cylinder", "Materials/ShopFloor", (0, 0.66, 8), (2.2, 0.05, 2.2)),
        model,
    ]}
    return {"name": "ShopPreview", "components": [{"type": "UIPlayer", "fields": {
        "skinChose": ["Stage/Model/Skin%d" % i for i in range(SKINS)], "stage": "Stage"}}],
        "children": [stage]}


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    entry, shown = exchange_panels()
    out = {
        os.path.join(UI, "Hud.json"): render(hud()),
        os.path.join(UI, "ShopPanel.json"): render(shop_panel()),
        os.path.join(UI, "SettingsPanel.json"): render(settings_panel()),
        os.path.join(UI, "ExchagePanel.json"): render(entry),
        os.path.join(UI, "ExchageCodePanel.json"): render(shown),
        os.path.join(UI, "ShopPreview.json"): render(shop_preview()),
    }
    return genfiles.write_or_check(out, args.check, "uigen.py")


if __name__ == "__main__":
    sys.exit(main())
