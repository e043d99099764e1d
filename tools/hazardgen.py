#!/usr/bin/env python3
"""Builds the hazard, button and platform templates assets/Hazards/*.json, the picture of the patch
a fire leaves on the floor (assets/Effects/Scorch.png, made from value noise like the smoke), the finish-line hint
assets/Finish/FinishLineHint.json (with its pulsing marker), the effects the floor buttons spawn,
the jetpack pickup assets/Pickups/Jetpack.json and the crane that holds a hostage's cage by a rope,
assets/Props/CageCrane.json.

Everything stands on the ground's top (y 0) at its own origin; levels place them with includes
and set what differs (a trap's offset, the trap a button sets off, a portal's destination, a
finish line's width) with overrides.

    tools/hazardgen.py            write every file
    tools/hazardgen.py --check    exit 1 when a committed file differs from what would be written
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402
from genfiles import comp, entity  # noqa: E402
import smokegen  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# Seconds a fire breather's patch burns (levels that lay fire floors of their own set longer).
FIRE_PATCH_SECONDS = 3


def mesh(name, shape, material, position, scale, rotation=None, **extra):
    return entity(name, position, rotation, scale,
                  [comp("MeshFilter", mesh=shape), comp("MeshRenderer", materials=[material])], **extra)


def palette(name):
    return "Materials/Palette/" + name


def flames(rate=30, radius=0.6):
    # Upward: the particles leave along the entity's forward.
    return entity("Flames", [0, 0.05, 0], rotation=[-90, 0, 0], components=[comp(
        "ParticleSystem", looping=True, startLifetime=0.7, startSpeed=1.8, startSize=0.55,
        sizeOverLifetime=[[0, 1], [1, 0.25]], startColor="#FFC400", endColor="#D8431500",
        rateOverTime=rate, coneAngle=18, shapeRadius=radius, simulationSpace="World", additive=True)])


# Hazards sit on a layer of their own that the player's weapons do not touch: a blade held over
# the fire does not burn the one holding it; the body does.
HAZARD_LAYER = "Hazard"


# The patch a fire leaves: soot and ash with a ragged edge, flat on the floor. A round red pad is
# what a trap button looks like; a spent fire must not pass for one, so the patch has no rim, no
# height and no round edge, and its colours are the greys and blacks of something burnt out.
SCORCH_PICTURE = "Effects/Scorch"
SCORCH_SIZE = 128
SCORCH_MATERIAL = "Materials/Scorch"


def scorch_picture():
    """The raw RGBA scanlines of the scorch: black soot in the middle, ash grey towards a ragged
    rim, flecks of pale ash, and the alpha falling to nothing over the rim."""
    rows = []
    for y in range(SCORCH_SIZE):
        row = bytearray([0])  # PNG filter: none
        for x in range(SCORCH_SIZE):
            u, v = (x + 0.5) / SCORCH_SIZE * 2 - 1, (y + 0.5) / SCORCH_SIZE * 2 - 1
            r = math.hypot(u, v)
            angle = math.atan2(v, u)
            # The rim's reach wanders with the angle (a noise loop round the centre) and with
            # finer noise over the picture, so no part of the edge is a circle's.
            wander = smokegen.noise(math.cos(angle) * 1.6 + 11, math.sin(angle) * 1.6 + 5, 5)
            grain = sum(smokegen.noise(u * 6 * 2 ** o + 3, v * 6 * 2 ** o + 9, 6 + o) / 2 ** o for o in range(3)) / 1.75
            reach = 0.62 + 0.3 * wander + 0.12 * (grain - 0.5)
            edge = min(1.0, max(0.0, (reach - r) / 0.12))
            alpha = edge * edge * (3 - 2 * edge)
            # Soot to ash from the middle out; the grain breaks the bands into blotches.
            burnt = min(1.0, max(0.0, r / reach * 1.15 - 0.35 + 0.5 * (grain - 0.5)))
            soot, ash = (22, 19, 17), (108, 102, 95)
            colour = [int(round(s + (a - s) * burnt)) for s, a in zip(soot, ash)]
            # Pale flecks of ash, sparse, mostly towards the rim.
            fleck = smokegen.noise(u * 22 + 1, v * 22 + 2, 9)
            if fleck > 0.93 - 0.08 * burnt:
                colour = [176, 170, 160]
            row += bytes(colour + [int(round(255 * alpha * 0.92))])
        rows.append(bytes(row))
    return b"".join(rows)


def fire_floor():
    # The floor keeps its scorch when the fire goes out; its embers and flames stop with it.
    embers = entity("Embers", [0, 0.03, 0], rotation=[-90, 0, 0], components=[comp(
        "ParticleSystem", looping=True, startLifetime=0.9, startSpeed=0.25, startSize=0.22,
        sizeOverLifetime=[[0, 1], [1, 0.4]], startColor="#FF7A1AFF", endColor="#B0200000",
        rateOverTime=26, coneAngle=60, shapeRadius=0.45, simulationSpace="World", additive=True)])
    return entity("FireFloor", scale=[0.2, 0.2, 0.2], layer=HAZARD_LAYER, components=[
        comp("FireFloor", timeFire=FIRE_PATCH_SECONDS),
        comp("BoxCollider", isTrigger=True, center=[0, 0.3, 0], size=[1.1, 0.6, 1.1]),
    ], children=[
        # The plane is 10 across: the patch spans 1.3, its ragged rim inside that.
        mesh("Scorch", "plane", SCORCH_MATERIAL, [0, 0.012, 0], [0.13, 1, 0.13]),
        embers,
        flames(24, 0.4),
    ])


def kill_zone():
    # No mesh: it lies out of sight below the ground; levels scale it to reach past every edge.
    return entity("KillZone", layer=HAZARD_LAYER, components=[comp("KillZon"), comp("BoxCollider", isTrigger=True)])


def spike_trap():
    spikes = []
    for i in range(3):
        for j in range(3):
            spikes.append(mesh("Spike%d" % (i * 3 + j), "cylinder", palette("Steel"),
                               [(i - 1) * 0.6, 0.35, (j - 1) * 0.6], [0.12, 0.3, 0.12]))
    return entity("SpikeTrap", components=[
        comp("Trap", spikeTrap=True, speedToMove=1.2),
        comp("BoxCollider", isTrigger=True, center=[0, 0.45, 0], size=[1.9, 0.9, 1.9]),
    ], children=[mesh("Base", "cube", palette("Grey"), [0, 0.05, 0], [1.9, 0.1, 1.9])] + spikes)


def spike_ball():
    spikes = [mesh("Spike%d" % k, "cylinder", palette("Steel"), [0, 0.8, 0], [0.14, 0.85, 0.14], rotation=r)
              for k, r in enumerate(([0, 0, 0], [90, 0, 0], [0, 0, 90], [45, 45, 0], [-45, 45, 0]))]
    return entity("SpikeBall", components=[
        comp("Trap", spikeBall=True, speedToMove=1.5),
        comp("SphereCollider", isTrigger=True, center=[0, 0.8, 0], radius=0.85),
    ], children=[mesh("Ball", "sphere", palette("Grey"), [0, 0.8, 0], [1.1, 1.1, 1.1])] + spikes)


def button(name, color, ring, fields, glow=None):
    """A round pad flush with the floor; its trigger reaches up to the player's body."""
    children = [
        mesh("Ring", "cylinder", palette(ring), [0, 0.02, 0], [1.5, 0.02, 1.5]),
        mesh("Pad", "cylinder", palette(color), [0, 0.06, 0], [1.1, 0.05, 1.1]),
        entity("FloorFX", components=[comp("PunchFloorFX")]),
    ]
    if glow:
        children.append(entity("Glow", [0, 0.1, 0], rotation=[-90, 0, 0], components=[comp(
            "ParticleSystem", looping=True, startLifetime=0.6, startSpeed=1.2, startSize=0.25,
            startColor=glow, endColor=glow[:7] + "00", rateOverTime=14, coneAngle=10, shapeRadius=0.5,
            simulationSpace="World", additive=True)]))
    return entity(name, components=[
        comp("ButtonActivate", forcePunchScaleTouch=0.3, **fields),
        comp("BoxCollider", isTrigger=True, center=[0, 0.5, 0], size=[1.3, 1, 1.3]),
    ], children=children)


def moving_platform():
    # A plate in a channel of the floor, its top just above the ground: the player walks on and is
    # carried. The body is kinematic so the plate's contacts reach the platform's own entity.
    # Only the plate moves: the channel is cut in the floor and stays where the level put it.
    deck = mesh("Deck", "cube", palette("Orange"), [0, -0.07, 0], [3, 0.24, 3])
    deck["components"].append(comp("BoxCollider"))
    plate = entity("Plate", components=[
        comp("MovingPlatform", posToGo=[0, 0, 6], timeToGo=3),
        comp("Rigidbody", isKinematic=True, useGravity=False),
    ], children=[deck])
    return entity("MovingPlatform", children=[
        mesh("Channel", "cube", palette("Black"), [0, 0.005, 3], [3.4, 0.01, 9.4]),
        plate,
    ])


def finish_line():
    return entity("FinishLine", components=[
        comp("FinishLine"),
        comp("BoxCollider", isTrigger=True, center=[0, 1.5, 0], size=[16, 3, 1]),
    ])


def finish_hint():
    """A checkered band across a 16-wide ground, two posts and a banner."""
    tiles = []
    for row in range(2):
        for col in range(16):
            color = "Black" if (row + col) % 2 else "White"
            tiles.append(mesh("Tile%d_%d" % (row, col), "cube", palette(color),
                              [col - 7.5, 0.015, (row - 0.5) * 0.8], [1, 0.03, 0.8]))
    posts = [mesh("Post" + side, "cylinder", palette("Grey"), [x, 1.6, 0], [0.25, 1.6, 0.25])
             for side, x in (("L", -7.6), ("R", 7.6))]
    banner = mesh("Banner", "cube", palette("Red"), [0, 3.1, 0], [15.4, 0.7, 0.12])
    stripes = [mesh("Check%d" % k, "cube", palette("White" if k % 2 else "Black"), [k * 1.4 - 7, 3.1, -0.07],
                    [0.7, 0.35, 0.02]) for k in range(11)]
    # A gold chevron over the banner's middle, pointing down at the line; it breathes in real time,
    # so it still calls while the level stands frozen.
    bars = [mesh("Bar" + side, "cube", palette("Gold"), [x * 0.3, 0.3, 0], [0.22, 0.95, 0.22], rotation=[0, 0, angle])
            for side, x, angle in (("L", -1, 45), ("R", 1, -45))]
    marker = entity("Marker", [0, 3.95, 0], components=[
        comp("ScaleTo", scaleTo=[1.3, 1.3, 1.3], time=0.55)], children=bars)
    return entity("FinishLineHint", children=tiles + posts + [banner] + stripes + [marker])


def jetpack():
    """The jetpack pickup: the model floats and spins over a pad until taken, then rides on the
    wearer's back (the player's JetpackAnchor: +Z ahead, so the tanks sit toward -Z). The floor,
    off until then, is a plate just under the ground's top that follows the wearer: over the
    ground it carries nothing, past an edge it carries the wearer through the air."""
    tanks = []
    for side, x in (("L", -0.14), ("R", 0.14)):
        tanks += [
            mesh("Tank" + side, "cylinder", palette("Red"), [x, 0, -0.1], [0.21, 0.24, 0.21]),
            mesh("Cap" + side, "sphere", palette("Red"), [x, 0.24, -0.1], [0.21, 0.16, 0.21]),
            mesh("Band" + side, "cylinder", palette("Gold"), [x, 0.1, -0.1], [0.225, 0.025, 0.225]),
            mesh("Nozzle" + side, "cylinder", palette("Black"), [x, -0.28, -0.1], [0.13, 0.05, 0.13]),
            entity("Jet" + side, [x, -0.33, -0.1], rotation=[90, 0, 0], components=[comp(
                "ParticleSystem", looping=True, startLifetime=0.3, startSpeed=2.4, startSize=0.22,
                sizeOverLifetime=[[0, 1], [1, 0.2]], startColor="#FFD54F", endColor="#FF570000",
                rateOverTime=55, coneAngle=8, shapeRadius=0.04, simulationSpace="World", additive=True)]),
        ]
    model = entity("Jetpack", [0, 1.25, 0], scale=[1.5, 1.5, 1.5], components=[
        comp("Hover", RotateSpeed=[0, 90, 0], WobbleAmount=[0, 0.35, 0], WobbleSpeed=[0.6, 0.6, 0.6],
             canWobble=True),
    ], children=[
        mesh("Harness", "cube", palette("Steel"), [0, 0, 0.04], [0.44, 0.5, 0.06]),
        mesh("StrapL", "cube", palette("Black"), [-0.17, 0.02, 0.08], [0.05, 0.46, 0.03]),
        mesh("StrapR", "cube", palette("Black"), [0.17, 0.02, 0.08], [0.05, 0.46, 0.03]),
        mesh("Bridge", "cube", palette("Grey"), [0, 0.12, -0.1], [0.12, 0.08, 0.12]),
    ] + tanks)
    pad = [
        mesh("PadRing", "cylinder", palette("Orange"), [0, 0.02, 0], [1.5, 0.02, 1.5]),
        mesh("Pad", "cylinder", palette("Navy"), [0, 0.05, 0], [1.15, 0.03, 1.15]),
    ]
    floor = entity("Floor", [0, -0.12, 0], tag="Ground", layer="Default", active=False,
                   components=[comp("BoxCollider", size=[2.6, 0.2, 2.6])])
    return entity("JetpackPickup", layer=HAZARD_LAYER, components=[
        comp("FlyManager", flyObject="Jetpack", floorToMoveWithPlayer="Floor"),
        comp("BoxCollider", isTrigger=True, center=[0, 1, 0], size=[1.4, 2, 1.4]),
    ], children=pad + [model, floor])


def cage_crane():
    """A post behind a hostage's cage with an arm over it; the rope from the arm's tip is tied to
    the cage's roof (levels set the cage) and snaps back up when the cage is cut. Its arm reaches
    1.7 along its -Z: levels stand it that far from the cage's centre, turned to face away."""
    rope = entity("Rope", [0, 4.05, -1.7], components=[
        comp("LineRenderer", startWidth=0.1, endWidth=0.09, startColor="#E2C48A", endColor="#C9A86A"),
        comp("GrappleEffect", Speed=1.5, DistanceSpeed=2, Gravity=0, Segments=28,
             Magnitude=[0.18, 0.12], Frequency=0.7, Strength=0.12, Scale=0.3,
             Curve=[[0, 0], [0.25, 1], [0.5, 0], [0.75, -1], [1, 0], [1.25, 1], [1.5, 0], [1.75, -1], [2, 0]],
             MagnitudeOverTime=[[0, 1], [1.6, 0]], MagnitudeOverDistance=[[0, 0], [0.5, 1], [1, 1]]),
        comp("GrappleHold", targetOffset=[0, 2.45, 0]),
    ])
    post = mesh("Post", "cylinder", palette("Grey"), [0, 2.18, 0], [0.24, 2.18, 0.24])
    post["components"].append(comp("BoxCollider", size=[1, 2, 1]))
    return entity("CageCrane", children=[
        mesh("Foot", "cube", palette("Black"), [0, 0.08, 0], [0.8, 0.16, 0.8]),
        post,
        mesh("Arm", "cube", palette("Orange"), [0, 4.27, -0.85], [0.18, 0.18, 2.2]),
        mesh("Brace", "cube", palette("Orange"), [0, 3.72, -0.42], [0.1, 0.1, 1.25], rotation=[45, 0, 0]),
        mesh("Pulley", "cylinder", palette("Black"), [0, 4.13, -1.7], [0.22, 0.05, 0.22], rotation=[0, 0, 90]),
        rope,
    ])


def effects():
    out = {}
    out["Effects/LightningStrike"] = entity("LightningStrike", components=[comp(
        "ParticleSystem", playOnAwake=True, looping=False, duration=0.3, startLifetime=0.45, startSpeed=9,
        startSize=0.35, sizeOverLifetime=[[0, 1], [1, 0.2]], startColor="#E6F4FF", endColor="#7FC8FF00",
        rateOverTime=0, burstCount=60, coneAngle=180, shapeRadius=0.3, simulationSpace="World", additive=True,
        stopAction="Destroy")])
    return out


def files():
    platform = moving_platform()
    out = {
        "Hazards/FireFloor": fire_floor(),
        "Hazards/KillZone": kill_zone(),
        "Hazards/SpikeTrap": spike_trap(),
        "Hazards/SpikeBall": spike_ball(),
        "Hazards/TrapButton": button("TrapButton", "Red", "Crimson", {}),
        "Hazards/FeverButton": button("FeverButton", "Gold", "Orange", {"activateFeverMode": True}, "#FFE082FF"),
        "Hazards/JumpPad": button("JumpPad", "Green", "Black", {"jumpPlatform": True, "forceJumpUp": 6,
                                                               "forceJumpFwd": 3}),
        "Hazards/SonicButton": button("SonicButton", "Cyan", "Navy", {"accelerateMode": True}, "#B3E5FCFF"),
        "Hazards/Portal": button("Portal", "Purple", "Violet", {"portalMode": True}, "#D1B3FFFF"),
        "Hazards/MovingPlatform": platform,
        "Hazards/FinishLine": finish_line(),
        "Finish/FinishLineHint": finish_hint(),
        "Pickups/Jetpack": jetpack(),
        "Props/CageCrane": cage_crane(),
    }
    out.update(effects())
    return out


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    out = {path: render(doc) for path, doc in files().items()}
    # The colour's alpha under 1 draws the patch blended, so the picture's own alpha makes its rim.
    out[SCORCH_MATERIAL] = render({"name": "Scorch", "color": "#FFFFFFFE", "texture": SCORCH_PICTURE})
    out = {os.path.join(ASSETS, path + ".json"): text for path, text in out.items()}
    status = genfiles.write_or_check(out, args.check, "hazardgen.py")
    return max(status, write_or_check_picture(os.path.join(ASSETS, SCORCH_PICTURE + ".png"), args.check))


def write_or_check_picture(path, check):
    return smokegen.write_or_check_png(path, SCORCH_SIZE, scorch_picture(), check, "hazardgen.py")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(smokegen.png(SCORCH_SIZE, SCORCH_SIZE, raw))
    return 0


if __name__ == "__main__":
    sys.exit(main())
