#!/usr/bin/env python3
"""Builds the player character's templates from a few building blocks.

    assets/Weapons/Sword<N>.json       the 40 catalogue sword models (0..39)
    assets/Player/Skins/Skin<N>.json   the 40 character skins (0..39), each holding every sword in
                                       its right hand (sword 0 alone active) plus the holder of
                                       the drawn weapon
    assets/Player/Player.json          the player character: controller, body, every skin (the hidden
                                       ones deferred), trail, lightning effect and jetpack anchor
    assets/Materials/Palette/*.json    the plain colours these use

Deterministic, like tools/levelgen.py: the output is committed and `--check` says whether it is
up to date.

    tools/playergen.py            write every file
    tools/playergen.py --check    exit 1 when a committed file differs from what would be written
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
COUNT = 40  # skins and swords alike: the progress store selects 0..39

PALETTE = {
    "White": "#F2F2F2", "Black": "#26262B", "Grey": "#8A8F99", "Steel": "#C9D1D9",
    "Gold": "#E8B923", "Bronze": "#B0703A", "Red": "#D93A3A", "Crimson": "#8E1B2E",
    "Orange": "#F28C28", "Yellow": "#F5D63D", "Lime": "#8BD346", "Green": "#2E9E4F",
    "Teal": "#1FA6A0", "Cyan": "#40C8F0", "Blue": "#2F80ED", "Navy": "#1F3A7A",
    "Purple": "#8A4FD8", "Violet": "#C06BE0", "Pink": "#F279B4", "Brown": "#6E4B2E",
    "Mint": "#9FE8C8", "Ice": "#BDE8FF", "Lava": "#FF5A1F", "Jade": "#3FB68B",
}
SKIN_TONES = ["#F1C9A5", "#E0AC80", "#B87B54", "#7A4E32"]


def mat(name):
    return "Materials/Palette/" + name


def part(name, mesh, material, pos=(0, 0, 0), scale=(1, 1, 1), rot=None):
    e = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshFilter", "fields": {"mesh": mesh}},
                        {"type": "MeshRenderer", "fields": {"materials": [material]}}]}
    if rot:
        e["rotation"] = list(rot)
    return e


# ---------------------------------------------------------------- swords

BLADE_COLOURS = ["Steel", "Gold", "Red", "Cyan", "Purple", "Lime", "Black", "Orange", "Ice", "Pink",
                 "Jade", "Lava", "Blue", "Bronze", "White", "Violet", "Teal", "Crimson", "Yellow", "Navy"]
GUARD_COLOURS = ["Bronze", "Black", "Gold", "Grey", "Brown", "Navy", "Crimson", "Steel"]
# (blade mesh, length, width, thickness): flat blades, round rods, rounded clubs
BLADES = [("cube", 1.2, 0.12, 0.04), ("cube", 1.5, 0.08, 0.03), ("cube", 0.95, 0.2, 0.05),
          ("cylinder", 1.3, 0.09, 0.09), ("capsule", 1.1, 0.16, 0.16), ("cube", 1.7, 0.1, 0.03),
          ("cylinder", 1.0, 0.14, 0.14), ("cube", 1.35, 0.16, 0.04)]
GUARDS = ["bar", "disc", "ball", "wide", "none"]


def edge(centre, length):
    """The cutting edge along a blade that points along +Z: a thin trigger over the blade, turned so
    its +X runs along the blade and its up axis (the cut plane's normal) stays the blade's up. It
    cuts props (SliceDetection) and enemy characters (LimbSliceEdge) alike."""
    return {"name": "Edge", "layer": "Weapon", "position": [0, 0, round(centre, 3)], "rotation": [0, -90, 0],
            "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [round(length, 3), 0.1, 0.3]}},
                {"type": "SliceDetection", "fields": {"swordNumber": 0}},
                {"type": "LimbSliceEdge", "fields": {"cutMaterial": "Materials/CutDefault"}}]}


# Where the drawn weapon's grip meets the hand: the holder sits this far along the blade, like a
# catalogue sword's edge, and the drawing page puts its builder the same distance right of the grip.
DRAWN_EDGE_CENTRE = 0.8


def drawn_weapon_holder():
    """The drawn weapon replaces the holder's children, so the holder itself is the edge. A drawing
    lies in the holder's XY plane with its depth along Z: the holder is turned so the drawing's +X
    (from the grip to the right on the page) runs along the blade (+Z), its depth points down the
    hand (the picture faces the camera above) and its +Y, the cut plane's normal, to the hand's -X.
    Its trigger covers the reach of a drawn blade, as a catalogue edge does."""
    return {"name": "HomeMadeWeapon", "layer": "Weapon", "active": False,
            "position": [0, 0, DRAWN_EDGE_CENTRE], "rotation": [0.5, -0.5, 0.5, 0.5], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.6, 0.1, 0.3]}},
        {"type": "SliceDetection", "fields": {"swordNumber": 0}},
        {"type": "LimbSliceEdge", "fields": {"cutMaterial": "Materials/CutDefault"}}]}


def sword(index):
    """Sword 0 is the plain starting blade; the others vary shape and colour together."""
    blade = BLADES[index % len(BLADES)]
    guard = GUARDS[(index // len(BLADES) + index) % len(GUARDS)]
    colour = BLADE_COLOURS[index % len(BLADE_COLOURS)] if index else "Steel"
    if index >= 20:  # the second twenty take the colours in another order
        colour = BLADE_COLOURS[(index * 7 + 3) % len(BLADE_COLOURS)]
    guard_colour = GUARD_COLOURS[(index * 3) % len(GUARD_COLOURS)]
    if index == 39:  # the game-centre reward
        blade, guard, colour, guard_colour = ("cube", 1.6, 0.18, 0.05), "wide", "Gold", "Crimson"
    mesh, length, width, thick = blade
    # Blades point along +Z from the hand; the grip sits in the hand at the model's origin.
    start = 0.12
    if mesh == "cube":
        b = part("Blade", "cube", mat(colour), (0, 0, start + length / 2), (width, thick, length))
    else:  # cylinders and capsules are 2 long along Y: lay them along Z
        b = part("Blade", mesh, mat(colour), (0, 0, start + length / 2), (width, length / 2, thick), (90, 0, 0))
    children = [b]
    g = {"bar": ("cube", (0.34, 0.06, 0.06), None),
         "wide": ("cube", (0.5, 0.1, 0.08), None),
         "disc": ("cylinder", (0.3, 0.02, 0.3), (90, 0, 0)),
         "ball": ("sphere", (0.16, 0.16, 0.16), None)}.get(guard)
    if g:
        children.append(part("Guard", g[0], mat(guard_colour), (0, 0, start), g[1], g[2]))
    else:
        children.append(part("Pommel", "sphere", mat(guard_colour), (0, 0, -0.1), (0.09, 0.09, 0.09)))
    children.append(edge(start + length / 2, length))
    return {"name": "Sword%d" % index, "layer": "Weapon", "children": children}


# ---------------------------------------------------------------- skins

BODY_COLOURS = ["Blue", "Red", "Green", "Orange", "Purple", "Teal", "Yellow", "Pink", "Black", "White",
                "Navy", "Crimson", "Lime", "Cyan", "Brown", "Violet", "Grey", "Mint", "Gold", "Jade"]
LIMB_COLOURS = ["Navy", "Black", "Brown", "Grey", "White", "Crimson", "Green", "Bronze"]
BODY_SHAPES = [("cube", (0.6, 0.75, 0.36)), ("capsule", (0.62, 0.42, 0.42)),
               ("cylinder", (0.6, 0.38, 0.4)), ("cube", (0.75, 0.7, 0.42))]
HEADS = [("sphere", (0.5, 0.5, 0.5)), ("cube", (0.44, 0.44, 0.44)), ("sphere", (0.46, 0.56, 0.46)),
         ("capsule", (0.44, 0.3, 0.44))]
HATS = ["none", "cap", "tophat", "cone", "crown", "horns", "helmet", "band", "antenna", "halo"]


def hat(kind, colour, top):
    """Parts above a head whose top is at `top` (in the head bone's space)."""
    c = mat(colour)
    if kind == "cap":
        return [part("Cap", "sphere", c, (0, top - 0.06, 0), (0.5, 0.26, 0.5)),
                part("Visor", "cube", c, (0, top - 0.12, 0.26), (0.36, 0.03, 0.22))]
    if kind == "tophat":
        return [part("Brim", "cylinder", mat("Black"), (0, top, 0), (0.56, 0.015, 0.56)),
                part("Crown", "cylinder", mat("Black"), (0, top + 0.18, 0), (0.36, 0.18, 0.36)),
                part("Ribbon", "cylinder", c, (0, top + 0.05, 0), (0.37, 0.03, 0.37))]
    if kind == "cone":
        return [part("Cone", "capsule", c, (0, top + 0.2, 0), (0.2, 0.28, 0.2))]
    if kind == "crown":
        return [part("Ring", "cylinder", mat("Gold"), (0, top + 0.02, 0), (0.42, 0.06, 0.42))] + [
            part("Spike%d" % k, "cube", mat("Gold"), (0.15 * x, top + 0.12, 0.15 * z), (0.07, 0.14, 0.07))
            for k, (x, z) in enumerate([(1, 0), (-1, 0), (0, 1), (0, -1)])]
    if kind == "horns":
        return [part("HornL", "capsule", c, (-0.2, top, 0), (0.09, 0.16, 0.09), (0, 0, 30)),
                part("HornR", "capsule", c, (0.2, top, 0), (0.09, 0.16, 0.09), (0, 0, -30))]
    if kind == "helmet":
        return [part("Dome", "sphere", c, (0, top - 0.15, 0), (0.58, 0.5, 0.58)),
                part("Crest", "cube", mat("Red"), (0, top + 0.08, -0.02), (0.05, 0.16, 0.46))]
    if kind == "band":
        return [part("Band", "cylinder", c, (0, top - 0.14, 0), (0.52, 0.04, 0.52)),
                part("Tail", "cube", c, (0.08, top - 0.2, -0.3), (0.05, 0.2, 0.04), (30, 0, 0))]
    if kind == "antenna":
        return [part("Stalk", "cylinder", mat("Grey"), (0, top + 0.14, 0), (0.03, 0.14, 0.03)),
                part("Bulb", "sphere", c, (0, top + 0.3, 0), (0.12, 0.12, 0.12))]
    if kind == "halo":
        return [part("Halo", "cylinder", mat("Yellow"), (0, top + 0.16, 0), (0.44, 0.012, 0.44))]
    return []


def skin(index):
    """A character on the shared bone layout (docs/animation.md). Skin 0 is the plain blue one."""
    body_colour = BODY_COLOURS[index % len(BODY_COLOURS)]
    if index >= 20:
        body_colour = BODY_COLOURS[(index * 9 + 5) % len(BODY_COLOURS)]
    limb_colour = LIMB_COLOURS[(index // 2 + index) % len(LIMB_COLOURS)]
    tone = SKIN_TONES[(index * 5) % len(SKIN_TONES)]
    body_mesh, body_scale = BODY_SHAPES[(index // 5) % len(BODY_SHAPES)]
    head_mesh, head_scale = HEADS[(index // 3) % len(HEADS)]
    hat_kind = HATS[index % len(HATS)] if index else "none"
    hat_colour = BODY_COLOURS[(index * 7 + 2) % len(BODY_COLOURS)]
    tone_name = "Tone%d" % SKIN_TONES.index(tone)
    extras = []
    if index % 6 == 5:  # a cape
        extras.append(part("Cape", "cube", mat(hat_colour), (0, 0.25, -0.22), (0.56, 0.8, 0.03), (8, 0, 0)))
    if index % 7 == 3:  # a backpack
        extras.append(part("Pack", "cube", mat("Brown"), (0, 0.4, -0.26), (0.4, 0.44, 0.18)))
    if index >= 24 and index <= 38:  # exchange-code skins wear a badge
        extras.append(part("Badge", "sphere", mat("Gold"), (0.16, 0.55, 0.2), (0.1, 0.1, 0.04)))

    head_top = head_scale[1] if head_mesh == "capsule" else head_scale[1] / 2  # capsules are 2 tall
    head = {"name": "Head", "position": [0, 0.85, 0], "children":
            [part("HeadMesh", head_mesh, mat(tone_name), (0, 0.22, 0), head_scale)] +
            hat(hat_kind, hat_colour, 0.22 + head_top)}

    def arm(side, x):
        e = {"name": "Arm" + side, "position": [x, 0.8, 0], "children": [
            part("Arm%sMesh" % side, "capsule", mat(body_colour), (0, -0.3, 0), (0.16, 0.3, 0.16)),
            part("Hand%sMesh" % side, "sphere", mat(tone_name), (0, -0.62, 0), (0.14, 0.14, 0.14))]}
        return e

    arm_r = arm("R", 0.42)
    swords = ["Body/ArmR/HandR/Sword%d" % w for w in range(COUNT)]
    arm_r["children"].append({
        "name": "HandR", "layer": "Weapon", "position": [0, -0.62, 0],
        "components": [{"type": "SwordMesh", "fields": {
            "swordsMesh": swords, "homeMadeWeapon": "Body/ArmR/HandR/HomeMadeWeapon"}}],
        # Only one sword is ever in the hand: sword 0 until the hand's SwordMesh shows the one
        # selected. Every model active would put all forty blades (and edges) in one hand.
        "children": [{"include": "Weapons/Sword%d" % w, "active": w == 0} for w in range(COUNT)] +
                    [drawn_weapon_holder()],
    })

    def leg(side, x):
        return {"name": "Leg" + side, "position": [x, 0.82, 0], "children": [
            part("Leg%sMesh" % side, "capsule", mat(limb_colour), (0, -0.4, 0), (0.2, 0.4, 0.2)),
            part("Foot%sMesh" % side, "cube", mat("Black"), (0, -0.78, 0.05), (0.2, 0.08, 0.3))]}

    body = {"name": "Body", "position": [0, 0.85, 0], "children":
            [part("BodyMesh", body_mesh, mat(body_colour), (0, 0.42, 0), body_scale)] + extras +
            [head, arm("L", -0.42), arm_r]}
    return {
        "name": "Skin%d" % index, "layer": "Player",
        "components": [{"type": "Animator", "fields": {"controller": "Animators/Character"}}],
        "children": [body, leg("L", -0.16), leg("R", 0.16)],
    }


# ---------------------------------------------------------------- the player

def player():
    # The hidden skins are deferred: each is built the first time it is shown (docs/templates.md), so a
    # level's world does not carry 39 skins of 40 swords each that it never shows.
    skins = [{"include": "Player/Skins/Skin%d" % s, "active": False, "deferred": True} if s else
             {"include": "Player/Skins/Skin%d" % s, "active": True} for s in range(COUNT)]
    trail = {"name": "Trail", "position": [0, 0.3, 0], "components": [{"type": "ParticleSystem", "fields": {
        "simulationSpace": "World", "rateOverTime": 0, "rateOverDistance": 0, "startLifetime": 0.6,
        "startSpeed": 0, "startSize": 0.35, "sizeOverLifetime": [[0, 1], [1, 0]],
        "startColor": "#BDE8FFCC", "endColor": "#2F80ED00", "additive": True, "maxParticles": 200}}]}
    lightning = {"name": "Lightning", "active": False, "position": [0, 1, 0],
                 "components": [{"type": "ParticleSystem", "fields": {
                     "rateOverTime": 40, "startLifetime": 0.25, "startSpeed": 4, "startSize": 0.25,
                     "coneAngle": 180, "shapeRadius": 0.6, "startColor": "#E6F4FFFF",
                     "endColor": "#40C8F000", "additive": True, "maxParticles": 200}}]}
    # A bright disc at the feet: in a crowd of enemies of every colour, the player is always the
    # one standing on the light. Translucent, so it casts no shadow and hides no shadow.
    marker = part("Marker", "cylinder", "Materials/PlayerMarker", (0, 0.03, 0), (1.5, 0.005, 1.5))
    return {
        "name": "Player", "tag": "Player", "layer": "Player",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 1, "freezeRotationX": True, "freezeRotationY": True,
                                             "freezeRotationZ": True}},
            # Its centre sits just above the entity's origin (the feet) so the grounded ray starts
            # inside the character and sees only the floor.
            {"type": "CapsuleCollider", "fields": {"center": [0, 0.85, 0], "radius": 0.35, "height": 1.8}},
            {"type": "PlayerController", "fields": {
                "speed": 6, "rotationSpeed": 50,
                "cuttableLayer": ["Enemy", "Cuttable", "CutPieces", "Hostage"],
                "cutMaterial": "Materials/CutDefault",
                "rangeCut": [[0.45, 0.45, 0.9]],
                "skinChose": ["Skin%d" % s for s in range(COUNT)],
                "flyFX": "Trail", "jetpackAnchor": "JetpackAnchor",
                "lightningEffect": "Lightning", "cutCalculate": 1.5}},
        ],
        "children": skins + [trail, lightning, {"name": "JetpackAnchor", "position": [0, 1.35, -0.32]}, marker],
    }


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def outputs():
    files = {}
    for name, colour in PALETTE.items():
        files["Materials/Palette/%s.json" % name] = {"name": name, "color": colour}
    for k, tone in enumerate(SKIN_TONES):
        files["Materials/Palette/Tone%d.json" % k] = {"name": "Tone%d" % k, "color": tone}
    for w in range(COUNT):
        files["Weapons/Sword%d.json" % w] = sword(w)
    for s in range(COUNT):
        files["Player/Skins/Skin%d.json" % s] = skin(s)
    files["Player/Player.json"] = player()
    return {path: render(doc) for path, doc in files.items()}


def main():
    args = genfiles.parse_args(__doc__)
    out = {os.path.join(ASSETS, rel): text for rel, text in outputs().items()}
    return genfiles.write_or_check(out, args.check, "playergen.py")


if __name__ == "__main__":
    sys.exit(main())
