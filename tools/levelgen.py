#!/usr/bin/env python3
"""Builds the level templates assets/Levels/Level<N>.json from building blocks.

Deterministic: the same seed and the same code give the same files, byte for byte, so the output
is committed and `tools/levelgen.py --check` tells whether the committed files are up to date.
Levels listed in tools/levels/hand/ (Level<N>.json) are hand-made and copied as they are, with a
kill zone added below their ground: today levels 1-12, the opening every new player sees
(docs/autoplay.md says what each teaches), and level 13 as it was generated before the layouts (a
recorded walk plays on it). The layouts and the threat budget are in tools/levellayout.py
(docs/levels.md).

    tools/levelgen.py            write every level
    tools/levelgen.py --check    exit 1 when a committed level differs from what would be written
"""

import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402
import levellayout  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "assets", "Levels")
HAND = os.path.join(ROOT, "tools", "levels", "hand")
SEED = 20261222
COUNT = 188

# Level indices (0-based) with a fixed role in the game: the hint of index 3 promises a boss.
BOSS_EVERY = 8          # a giant-enemy boss every few levels after the first one
FIRST_BOSS = 3
BONUS_EVERY = 10
MISSION_EVERY = 7

# Enemy kinds join the mix as the levels go on: (first level index, template).
ENEMY_TEMPLATES = [
    (0, "Enemies/SwordRunner"), (0, "Enemies/Gunner"), (5, "Enemies/Watcher"), (8, "Enemies/HomingGunner"),
    (10, "Enemies/Ninja"), (14, "Enemies/Thrower"), (18, "Enemies/SpinTop"),
]
# Each generated level's layout, by index, for the checks after it is built.
LAYOUTS = {}
ENEMY_ROOM = 1.8        # enemies of a group stand at least this far apart
ENEMY_EDGE = 2.6        # and this far inside the ground's edges, where there is room for it
START_LANE = 1.8        # the start lane: |x| under this, up to START_LANE_END ahead of the start
START_LANE_END = 12
BILLET_FIRE_FIRST = 80  # the billet fire breather among the second family from here
BILLET_FIRE_EVERY = 13
PROP_TEMPLATES = ["Props/Crate", "Props/Barrel", "Props/Pillar", "Props/Fence", "Props/Grass01"]


def _attack_times():
    out = {}
    for t in ("Enemies/Gunner", "Enemies/HomingGunner", "Enemies/Thrower", "Enemies/Ninja"):
        with open(os.path.join(ROOT, "assets", t + ".json"), encoding="utf-8") as f:
            for c in json.load(f).get("components", []):
                if c["type"] == "EnnemyController" and "timeBetweenAttack" in c.get("fields", {}):
                    out[t] = c["fields"]["timeBetweenAttack"]
    return out


ATTACK_TIMES = _attack_times()


def r3(v):
    return [round(x, 2) for x in v]


def ground(length, width):
    return {
        "name": "Ground", "tag": "Ground", "layer": "Default",
        "position": [0, -0.5, length / 2 - 4], "scale": [width, 1, length],
        "components": [
            {"type": "MeshFilter", "fields": {"mesh": "cube"}},
            {"type": "MeshRenderer", "fields": {"materials": ["Materials/Ground"]}},
            {"type": "BoxCollider"},
        ],
    }


def rest_height(template):
    """The height a prop template stands at on the ground (its own position's y)."""
    with open(os.path.join(ROOT, "assets", template + ".json"), encoding="utf-8") as f:
        return json.load(f).get("position", [0, 0, 0])[1]


def place(template, name, pos, yaw=0.0, active=True):
    e = {"include": template, "name": name, "position": r3(pos)}
    if yaw:
        e["rotation"] = [0, round(yaw, 1), 0]
    if not active:
        e["active"] = False
    return e


def level_length(doc):
    """From the ground's near edge (z -4) to its far one, whatever boxes it is made of."""
    return max(c["position"][2] + c["scale"][2] / 2 for c in doc["children"]
               if c.get("tag") == "Ground") + 4


def walls_of(lay):
    """The layout's walls and cover blocks as props, and rails along the outer edges."""
    out = []
    for k, (x, z, sx, sz) in enumerate(lay.walls):
        w = place("Props/ArenaWall", "Wall%d" % k, (x, 0.6, z))
        w["scale"] = [sx, 1.2, sz]
        out.append(w)
    for k, (x, z, sx, sz) in enumerate(lay.blocks):
        w = place("Props/ArenaWall", "Block%d" % k, (x, 0.9, z))
        w["scale"] = [sx, 1.8, sz]
        out.append(w)
    return out


def grounds(lay):
    out = []
    for k, (x0, x1, z0, z1) in enumerate(lay.boxes):
        g = ground(z1 - z0, x1 - x0)
        g["name"] = "Ground" if k == 0 else "Ground%d" % k
        g["position"] = [round((x0 + x1) / 2, 2), -0.5, round((z0 + z1) / 2, 2)]
        g["scale"] = [round(x1 - x0, 2), 1, round(z1 - z0, 2)]
        out.append(g)
    return out


def enemy_pool(index, bonus=False):
    if bonus:  # many weak enemies, for the coins each kill brings on a bonus level
        return ["Enemies/Watcher", "Enemies/SwordRunner"] + (["Enemies/Gunner"] if index >= 40 else [])
    pool = [t for first, t in ENEMY_TEMPLATES if index >= first]
    if index >= BREATHER_FIRST:
        pool.append("Enemies/FireBreather")
    return pool


def spend(rng, pool, money, factor, cap_count, index, late_caps=True):
    """Enemies drawn for a wave until its share of the budget is spent: the dangerous kinds drawn
    less often and at most once a wave (twice late on, but never among a boss's escorts)."""
    picks = []
    caps = {t: c + (late_caps and index >= 110) for t, c in levellayout.CAPS.items()}
    caps["Enemies/FireBreather"] = 1
    while len(picks) < cap_count:
        choices = [t for t in pool if picks.count(t) < caps.get(t, 99) and levellayout.COST[t] * factor <= money + 0.3]
        if not choices:
            break
        t = rng.choices(choices, [levellayout.WEIGHT.get(c, 1.0) for c in choices])[0]
        picks.append(t)
        money -= levellayout.COST[t] * factor
    return picks or [min(pool, key=lambda t: levellayout.COST[t])]


def enemy_spot(lay, rng, z0, z1, taken, side=0, room=ENEMY_ROOM):
    """A free spot on the layout's ground between z0 and z1 (on `side` of the lane when asked)."""
    w = lay.width
    for attempt in range(80):
        lo, hi = -w / 2 - 4, w / 2 + 4
        if side and attempt < 50:
            lo, hi = (0.5, hi) if side > 0 else (lo, -0.5)
        x, z = rng.uniform(lo, hi), rng.uniform(z0, z1)
        # Fights are fought away from the ground's edges (ENEMY_EDGE): a step aside there is a fall.
        if lay.free(x, z, ENEMY_EDGE if attempt < 60 else levellayout.MARGIN) and all(
                levellayout.distance((x, z), t) >= room for t in taken):
            taken.append((x, z))
            return round(x, 2), round(z, 2)
    return None


def faster(template, index):
    """Late levels shorten the shooters' wait between attacks, as the robots' does."""
    f = levellayout.attack_factor(index)
    if f >= 1 or template not in ATTACK_TIMES:
        return None
    return {"EnnemyController": {"timeBetweenAttack": round(ATTACK_TIMES[template] * f, 2)}}


def build_level(index, rng):
    number = index + 1
    is_boss = index == FIRST_BOSS or (index > FIRST_BOSS and index % BOSS_EVERY == FIRST_BOSS)
    is_bonus = not is_boss and index >= 5 and index % BONUS_EVERY == 9
    is_robot = is_robot_level(index)
    hostage = hostage_index(index) and not is_boss and not is_robot
    # A mission is a run to a finish line, or the rescue of the hostages.
    is_mission = not is_boss and not is_bonus and not is_robot and (hostage or (index >= 6 and index % MISSION_EVERY == 6))
    is_course = not is_boss and not is_bonus and not hostage and not is_robot and (
        is_course_level(index, is_boss) or (is_mission and index >= COURSE_FIRST))
    is_wave = not is_boss and not is_course
    length = 40 + min(40, index // 4 * 2) + (4 if is_course else 0)
    lay = levellayout.make_layout(index, length, rng, 16 if is_jetpack_level(index) or is_robot else None)
    LAYOUTS[index] = lay
    width = lay.width
    children = grounds(lay)
    manager = {
        "isBossLvl": is_boss, "isMissionLvl": is_mission, "isBonusLvl": is_bonus,
        "isWaveLevel": is_wave,
        # The cut face's colour tells the level's kind.
        "colorMatCutInThisLvl": ("Materials/CutRed" if is_boss else "Materials/CutPink" if is_bonus
                                 else "Materials/CutGreen" if is_mission else "Materials/CutOrange"),
    }
    walls = walls_of(lay)
    if walls:
        children.append({"name": "Layout", "children": walls})

    money = levellayout.budget(index) * (1.35 if is_bonus else 1.0)
    extras = second_family(index, lay, is_boss, is_course)
    for e in extras[0]["children"] if extras else []:
        money -= levellayout.COST[e["include"]]
    children.extend(extras)
    taken = [(0.0, 0.0), (0.0, 3.0), (0.0, 6.0)] + [
        (e["position"][0], e["position"][2]) for g in extras for e in g["children"]]
    pool = enemy_pool(index, is_bonus)
    cheap = 0.7 if is_bonus else 1.0

    def group(name, picks, z0, z1, side, active=True):
        members = []
        for k, t in enumerate(picks):
            p = enemy_spot(lay, rng, z0, z1, taken, side)
            if not p:
                continue
            e = place(t, "%s_%d" % (name, k), (p[0], 0, p[1]), 180, active)
            fast = faster(t, index)
            if fast:
                e["overrides"] = fast
            members.append(e)
        return {"name": name, "children": members}

    far = lay.far
    span = far - 3 - 10
    side = rng.choice((-1, 1))
    if is_wave:
        # The waves spread along the ground, each further on and on the other side of the lane than
        # the last: a new wave never grows in where the player finished the one before.
        shares = (0.27, 0.33, 0.40)
        bands = ((10, 10 + 0.38 * span), (10 + 0.3 * span, 10 + 0.68 * span), (10 + 0.55 * span, far - 3))
        if hostage:  # the last wave keeps off the cages at the far end: the blade must miss them
            bands = bands[:2] + ((10 + 0.45 * span, far - 12),)
        most = 10 if is_bonus else 7
        names = ("Wave1", "Wave2", "Wave3")
        for k, (share, (z0, z1), name) in enumerate(zip(shares, bands, names)):
            picks = spend(rng, pool, money * share, levellayout.WAVE_FACTOR[k] * cheap, most, index)
            children.append(group(name, picks, z0, z1, side * (1 if k % 2 == 0 else -1) if k < 2 else 0, active=k == 0))
        manager["wave1"] = ["Wave1/%s" % m["name"] for m in children[-3]["children"]]
        manager["wave2"] = ["Wave2/%s" % m["name"] for m in children[-2]["children"]]
        manager["finalWave"] = ["Wave3/%s" % m["name"] for m in children[-1]["children"]]
    elif is_course:
        # A course is a run past enemies: they stand along the way, all there from the start.
        bands = ((10, 10 + 0.35 * span), (10 + 0.35 * span, 10 + 0.68 * span), (10 + 0.68 * span, far - 8))
        for k, (z0, z1) in enumerate(bands):
            picks = spend(rng, pool, money * 0.22, levellayout.WAVE_FACTOR[k], 4, index)
            children.append(group("Group%d" % k, picks, z0, z1, side * (-1) ** k))
    else:
        # The boss's escorts: drawn from the budget left once the boss is paid for, in one or two
        # groups of whatever kinds the level knows.
        money -= levellayout.COST["Enemies/GiantBoss"]
        count = 1 + (index >= 8)
        for g in range(count):
            picks = spend(rng, pool, max(1.0, money) / count, 1.0, 8, index, late_caps=False)
            z0 = 10 + g * 0.4 * span
            children.append(group("Group%d" % g, picks, z0, z0 + 0.35 * span, side * (-1) ** g))

    # Props scattered along the arena, off the start, the bridges and the walls.
    props = []
    for k in range(6 + index % 7 + (12 if is_bonus else 0)):
        t = rng.choice(PROP_TEMPLATES)
        for _ in range(20):
            x = rng.uniform(-width / 2 - 4, width / 2 + 4)
            z = rng.uniform(10, length - 8)
            if (lay.free(x, z, 1.2) and not any(a - 1 <= x <= b + 1 and c - 1 <= z <= d + 1 for a, b, c, d in lay.bridges)
                    and all(levellayout.distance((x, z), t2) >= 1.6 for t2 in taken)):
                props.append(place(t, "Prop%d" % k, (x, rest_height(t), z), rng.uniform(0, 360)))
                break
    children.append({"name": "Props", "children": props})

    if is_boss:
        children.append(place("Enemies/GiantBoss", "Boss", (0, 0, length - 12), 180))
        children.append({
            "name": "BossCam", "position": [0, 4, length - 22], "rotation": [10, 0, 0],
            "components": [{"type": "VirtualCamera", "fields": {
                "priority": 0, "lookAt": "Boss", "cameraDistance": 10, "fieldOfView": 50}}],
        })
        manager["bossOfLvl"] = "Boss"
        manager["vcamBossBegin"] = "BossCam"
        # Past the arena's far edge: the bridge to the waiting character who hands out a code.
        children.append(place("Props/ExchageCodeArea", "ExchageCodeArea", (0, 0, length - 4)))
        manager["exchageCodeArea"] = "ExchageCodeArea"

    children.append(hazards(index, lay, is_course, children, money))
    if is_course:
        if index >= PATROL_FIRST and index % (2 * COURSE_EVERY) == COURSE_FIRST % (2 * COURSE_EVERY):
            p = patrol(index, lay)
            if p:
                children.append(p)
        children.append(finish(length))
    lo_x, hi_x, lo_z, hi_z = lay.extent()
    children.append(kill_zone(hi_z - lo_z + 8, hi_x - lo_x, (lo_x + hi_x) / 2))

    return {
        "name": "Level%d" % number,
        "components": [{"type": "LevelManager", "fields": manager}],
        "children": children,
    }

# ---------------------------------------------------------------- hazards and courses
# Each level draws its hazards from a generator of its own, so they never shift the draws of the
# rest of the level (nor of the other levels).
HAZARD_SEED = 7919
COURSE_FIRST = 16       # course levels (won at a finish line) from this level index on
COURSE_EVERY = 6
FIRE_FIRST = 13         # fire floors laid in levels from here
TRAP_FIRST = 15         # spike traps with their buttons
FEVER_FIRST = 20
SONIC_FIRST = 26
BALL_FIRST = 30
BREATHER_FIRST = 22     # fire breathers join the enemies
PLATFORM_FIRST = 40
PATROL_FIRST = 52       # a gunner carried round a path, on every other course from here
FIRE_ROOM = 2.8         # ground all round a laid fire, and that far from a bridge
LAID_FIRE_SECONDS = 600  # a fire floor of a level burns for the whole run


def is_course_level(index, is_boss):
    """Neither a wave level nor a boss level: the finish line is its only win."""
    return not is_boss and index >= COURSE_FIRST and index % COURSE_EVERY == COURSE_FIRST % COURSE_EVERY


def kill_zone(length, width, x=0.0):
    """Below the whole ground and well past its edges: whoever falls off dies there."""
    return {"include": "Hazards/KillZone", "name": "KillZone", "position": [round(x, 2) if x else 0, -6, length / 2 - 4],
            "scale": [round(width + 80, 2), 2, length + 80]}


def ground_of(doc):
    for c in doc.get("children", []):
        if c.get("name") == "Ground":
            return c["scale"][2], c["scale"][0]
    return None


def with_kill_zone(doc):
    if any(c.get("name") == "KillZone" for c in doc.get("children", [])):
        return doc
    size = ground_of(doc)
    if size:
        doc["children"].append(kill_zone(*size))
    return doc


def laid_fire(name, x, z):
    e = place("Hazards/FireFloor", name, (x, 0, z))
    e["overrides"] = {"FireFloor": {"timeFire": LAID_FIRE_SECONDS}}
    return e


def trap_pair(k, tx, z, kind, lay):
    """A trap at the lane's edge with the button that sends it across."""
    side = 1 if tx > 0 else -1
    trap = place("Hazards/" + kind, "Trap%d" % k, (tx, 0, z))
    trap["overrides"] = {"Trap": {"posToGo": [round(-tx * 2 * 0.8, 2), 0, 0]}}
    button = place("Hazards/TrapButton", "TrapButton%d" % k, (round(side * 2.0, 2), 0, round(z - 3, 2)))
    button["overrides"] = {"ButtonActivate": {"trapToActivate": "Hazards/Trap%d" % k}}
    return [trap, button]


def hazards(index, lay, course, children, money):
    """The hazards of a level, paid from what its budget has left. Fire is laid away from the
    start and from where enemies stand (a fight is not fought on a burning floor); spike traps lie
    where the enemies of a wave walk to the player; pads keep off the start lane."""
    rng = random.Random(SEED * HAZARD_SEED + index)
    width, length = lay.width, lay.length
    out, taken = [], [(0.0, 0.0), (0.0, 3.0), (0.0, 6.0)]
    bands = []
    for g in children:
        members = g.get("children", []) if g.get("name", "").startswith(("Wave", "Group", "Extras", "Layout")) else []
        for m in members:
            taken.append((m["position"][0], m["position"][2]))
        zs = [m["position"][2] for m in members if g.get("name", "").startswith(("Wave", "Group"))]
        if zs:
            bands.append((min(zs), max(zs)))
    for g in children:
        if g.get("name") == "Props":
            taken += [(m["position"][0], m["position"][2]) for m in g["children"]]
    far = length - 12
    left = max(0.0, money * 0.25) + (1.5 if index >= FIRE_FIRST else 0)

    def pay(what):
        nonlocal left
        left -= levellayout.COST[what]

    def ground_spot(z0, z1, room, lane=False, wide=1.0):
        for _ in range(60):
            x, z = rng.uniform(-width / 2 - 4, width / 2 + 4), rng.uniform(z0, z1)
            if lane and abs(x) < START_LANE + 0.8 and z < START_LANE_END:
                continue
            if wide > 1 and any(a - wide < x < b + wide and c - wide < z < d + wide for a, b, c, d in lay.bridges):
                continue
            if lay.free(x, z, wide) and all(levellayout.distance((x, z), t) >= room for t in taken):
                taken.append((x, z))
                return round(x, 2), round(z, 2)
        return None

    if index >= FIRE_FIRST:
        for k in range(min(4, 1 + (index - FIRE_FIRST) // 40 + course)):
            if left < levellayout.COST["fire"] and k:
                break
            # Only where the ground is wide: a fire on a bridge or at a neck would close the way.
            p = ground_spot(12, far, 5.0, wide=FIRE_ROOM)
            if p:
                out.append(laid_fire("FireFloor%d" % k, *p))
                pay("fire")
    if index >= TRAP_FIRST:
        # A trap beside the lane in front of a wave: its enemies walk over it on their way in.
        for k in range(1 + (index >= 90)):
            z0, z1 = bands[k % len(bands)] if bands else (12, far)
            pair = trap_spot(rng, lay, max(12.0, z0 - 3), max(13.0, min(z1, far)), taken)
            if pair:
                out += trap_pair(k, pair[0], pair[1], "SpikeTrap", lay)
                taken += [(pair[0], pair[1]), ((1 if pair[0] > 0 else -1) * 2.0, pair[1] - 3)]
                pay("trap")
    if index >= BALL_FIRST and (index % 5 == 2 or left > 5):
        pair = trap_spot(rng, lay, 12, far, taken)
        if pair:
            out += trap_pair(5, pair[0], pair[1], "SpikeBall", lay)
            taken += [(pair[0], pair[1]), ((1 if pair[0] > 0 else -1) * 2.0, pair[1] - 3)]
            pay("spikeball")
    if index >= FEVER_FIRST and (index % 3 == 0 or left < 0):
        p = ground_spot(5, 12, 2.5, lane=True)
        if p:
            out.append(place("Hazards/FeverButton", "FeverButton", (p[0], 0, p[1])))
            pay("fever")
    if index >= SONIC_FIRST and index % 4 == 1:
        p = ground_spot(5, 14, 2.5, lane=True)
        if p:
            out.append(place("Hazards/SonicButton", "SonicButton", (p[0], 0, p[1])))
            pay("sonic")
    if course and index >= PLATFORM_FIRST:
        p = platform_spot(lay, rng, taken)
        if p:
            out.append(place("Hazards/MovingPlatform", "MovingPlatform", (p[0], 0, p[1])))
    return {"name": "Hazards", "children": out}


def trap_spot(rng, lay, z0, z1, taken):
    """Where a trap can stand at the lane's edge with its button on the way in, both on ground."""
    for _ in range(40):
        side = rng.choice((-1, 1))
        z = rng.uniform(z0, z1)
        edge = trap_edge(lay, side, z)
        if edge is None:
            continue
        bx = side * 2.0
        if (lay.free(bx, z - 3, 0.8) and lay.free(-edge, z, 0.8)
                and all(levellayout.distance((edge, z), t) >= 2.5 for t in taken)
                and all(levellayout.distance((bx, z - 3), t) >= 2.5 for t in taken)):
            return edge, round(z, 2)
    return None


def trap_edge(lay, side, z):
    """The x of the ground's edge on `side` at z, less the trap's room, when the way across is ground."""
    for step in range(int(lay.width) * 2):
        x = side * (lay.width / 2 + 4 - 0.5 * step)
        if abs(x) < 3:
            return None
        if lay.free(x, z, 1.5):
            # The trap sweeps across to the other side: ground all the way.
            if all(lay.on_ground(x - side * d, z, 0.8) for d in range(0, int(abs(x) * 1.6) + 1)):
                return round(x, 2)
            return None
    return None


def platform_spot(lay, rng, taken):
    """A walkway's track: on a bridge where there is one (the plate carries the player over the
    gap's way), else beside the start; ground under the whole of it."""
    tries = [((a + b) / 2, c - 2.5) for a, b, c, d in lay.bridges if b - a >= 4]
    tries += [(s * (lay.width / 2 - 2.5), 8) for s in (rng.choice((-1, 1)),) for s in (s, -s)]
    for x, z in tries:
        if all(lay.on_ground(x + dx, z + dz, 0.2) for dx in (-1.7, 0, 1.7) for dz in (-1.7, 0, 3, 6, 7.7)) \
                and not any(abs(x - a) < 2.5 and z - 2.5 < b < z + 8.5 for a, b in taken):
            taken += [(x, z + d) for d in (0, 3, 6)]
            return round(x, 2), round(z, 2)
    return None

def patrol(index, lay):
    """A gunner carried round a loop of four waypoints across the middle of a course."""
    rng = random.Random(SEED * HAZARD_SEED * 5 + index)
    half = lay.width / 2 - 3
    for _ in range(40):
        z0 = round(lay.length * rng.uniform(0.35, 0.6), 2)
        corners = [(-half, z0), (half, z0), (half, z0 + 6), (-half, z0 + 6)]
        # The loop runs on ground all the way round.
        if all(lay.on_ground(a[0] + (b[0] - a[0]) * t / 8, a[1] + (b[1] - a[1]) * t / 8, 1.0)
               for a, b in zip(corners, corners[1:] + corners[:1]) for t in range(9)):
            break
    else:
        return None
    waypoints = [{"name": "W%d" % k, "position": [round(x, 2), 0, round(z, 2)]} for k, (x, z) in enumerate(corners)]
    path = {"name": "Path", "components": [{"type": "EditorPath", "fields": {
        "path_objs": ["Patrol/Path/W%d" % k for k in range(len(corners))]}}], "children": waypoints}
    follower = {"name": "Follower", "position": [round(corners[0][0], 2), 0, corners[0][1]],
                "components": [{"type": "MoveOnPath", "fields": {
                    "pathToFollow": "Patrol/Path", "speed": 1.5, "reachDistance": 1,
                    "ennemyFollowing": "Patrol/Rider", "pointToFollow": "Patrol/Follower/Seat"}}],
                "children": [{"name": "Seat"}]}
    rider = place("Enemies/Gunner", "Rider", (corners[0][0], 0, corners[0][1]), 180)
    return {"name": "Patrol", "children": [path, follower, rider]}


def finish(length):
    line = place("Hazards/FinishLine", "FinishLine", (0, 0, length - 8))
    return line


# The second family joins from here on: (first level index, template, what it is). Each level past
# the opening draws its share with its own random generator, so the draws above stay as they were.
SECOND_FAMILY = [
    (12, "Enemies/ShurikenThrower", "shuriken"), (20, "Enemies/BallThrower", "turret"),
    (28, "Enemies/MissileTrap", "turret"), (36, "Enemies/Tank", "turret"), (44, "Enemies/RifleTurret", "turret"),
    (52, "Enemies/BilletGunner", "billet"), (60, "Enemies/BilletShuriken", "shuriken"),
    (70, "Enemies/EnemyBase", "base"),
]


def second_family(index, lay, is_boss, course):
    """Turrets, billet enemies, shuriken throwers and bases, beyond the waves (none of them holds a
    wave open), with rails along the outer edges for the shurikens to ricochet off."""
    if index < SECOND_FAMILY[0][0] or is_boss:
        return []
    rng = random.Random(SEED * 1000 + index)
    length = lay.length
    pool = [(t, kind) for first, t, kind in SECOND_FAMILY if index >= first]
    # The newest kind comes first on the level it joins, then any mix of what is known; the billet
    # fire breather comes back every few levels, since a draw alone would leave it rare.
    count = 1 + (index >= 60) + (index >= 120 and index % 3 == 0)
    picks = [pool[-1]] if index == max(first for first, _, _ in SECOND_FAMILY if index >= first) else []
    if index >= BILLET_FIRE_FIRST and index % BILLET_FIRE_EVERY == 0:
        picks.append(("Enemies/BilletFireBreather", "billet"))
    while len(picks) < count:
        pick = rng.choice(pool)
        if pick[1] == "base" and any(k == "base" for _, k in picks):
            continue
        picks.append(pick)
    members = []
    lanes = [-lay.width / 2 + 3, 0, lay.width / 2 - 3]
    rng.shuffle(lanes)
    taken = [(0.0, 0.0)]
    for k, (t, kind) in enumerate(picks):
        if kind == "base":
            # Before a course's finish line, never past it; at the far end of any other level.
            z1 = length - 14 if course else length - 6
            spots = [(rng.uniform(-2, 2), z1 - d) for d in (0, 2, 4, 6)]
        else:
            spots = [(lanes[k % len(lanes)] + rng.uniform(-1, 1), rng.uniform(26, max(27, length - 9))) for _ in range(30)]
        for x, z in spots:
            if lay.free(x, z) and all(levellayout.distance((x, z), p) >= 3 for p in taken):
                taken.append((x, z))
                members.append(place(t, "Extra%d" % k, (x, rest_height(t), z), 180))
                break
    out = [{"name": "Extras", "children": members}]
    if any(kind == "shuriken" for _, kind in picks):
        walls = []
        lo, hi = min(b[0] for b in lay.boxes), max(b[1] for b in lay.boxes)
        for k, (x0, x1, z0, z1) in enumerate(lay.boxes):
            for side, x in (("L", x0 - 0.25), ("R", x1 + 0.25)):
                if (side == "L" and x0 > lo + 0.01) or (side == "R" and x1 < hi - 0.01):
                    continue
                wall = place("Props/ArenaWall", "Wall%s%d" % (side, k), (x, rest_height("Props/ArenaWall"), (z0 + z1) / 2))
                wall["scale"] = [0.5, 1.2, round(z1 - z0, 2)]
                walls.append(wall)
        out.append({"name": "Walls", "children": walls})
    return out

# Robot-boss levels: the robot at the far end with a few escorts, its intro camera, from index 23
# on every 16 levels (never a giant-boss level). Hostage levels: index 12 first (its hint says
# so), then every 9 levels from 22, skipping boss and robot levels.
FIRST_ROBOT = 23
ROBOT_EVERY = 16
FIRST_HOSTAGE = 12
HOSTAGE_EVERY = 9
ROBOT_LANE = 3.5        # half the width of the robot's walk down the middle, with room to spare


def is_robot_level(index):
    return index >= FIRST_ROBOT and (index - FIRST_ROBOT) % ROBOT_EVERY == 0


def hostage_index(index):
    return index == FIRST_HOSTAGE or (index >= 22 and (index - 22) % HOSTAGE_EVERY == 0)


def is_hostage_level(index, doc):
    manager = doc["components"][0]["fields"]
    if manager.get("isBossLvl") or is_robot_level(index):
        return False
    return hostage_index(index)


def make_robot_level(doc, index):
    """Turns a generated wave level into a robot-boss level: the first wave stays as the robot's
    escort, the later waves go, and the robot stands at the far end. Its own random draws, so the
    levels after it do not change."""
    rng = random.Random(SEED * 31 + index)
    manager = doc["components"][0]["fields"]
    length = level_length(doc)
    for key in ("wave1", "wave2", "finalWave"):
        manager.pop(key, None)
    manager.update({"isWaveLevel": False, "isMissionLvl": False, "isBonusLvl": False, "isBossLvlRobot": True,
                    "robotBossOfLvl": "RobotBoss", "vcamBossBegin": "RobotCam",
                    "colorMatCutInThisLvl": "Materials/CutRed"})
    children = [c for c in doc["children"] if c.get("name") not in ("Wave2", "Wave3")]
    for c in children:
        if c.get("name") == "Wave1":
            c["name"] = "Escort"
            c["children"] = c["children"][:1 + min(2, index // 60)]
    robot = {"RobotController": {
        "nbrMissileShootSameTime": 2 if index < 70 else 3,
        "timeBetweenAttack": round(max(1.6, 2.4 - index / 200) + rng.uniform(0, 0.3), 2),
        "missileShoot": "Projectiles/Missile" if index < 120 else "Projectiles/HomingMissile",
    }}
    # The robot walks down the middle at the player and its intro camera looks up that line:
    # nothing of the second family stands in its way (it would walk through it, hidden behind it).
    for c in children:
        if c.get("name") == "Extras":
            for e in c["children"]:
                if abs(e["position"][0]) < ROBOT_LANE:
                    e["position"][0] = round((1 if e["position"][0] >= 0 else -1) * (ROBOT_LANE + 1), 2)
    boss = place("Enemies/RobotBoss", "RobotBoss", (0, 0, length - 12), 180)
    boss["overrides"] = robot
    children.append(boss)
    children.append({
        "name": "RobotCam", "position": [0, 5, length - 23], "rotation": [10, 0, 0],
        "components": [{"type": "VirtualCamera", "fields": {
            "priority": 0, "lookAt": "RobotBoss", "cameraDistance": 11, "fieldOfView": 50}}],
    })
    doc["children"] = children


def add_hostages(doc, index):
    """Hostages at the far end of a wave level, each in a cage on a safe area, guarded by a
    watcher of the first wave that stands over it (its captor: cut it to set the hostage free).
    From index 60 a second hostage waits alone, calling to the player."""
    rng = random.Random(SEED * 17 + index)
    manager = doc["components"][0]["fields"]
    length = level_length(doc)
    group = []
    count = 1 if index < 60 else 2
    side = rng.choice((-1, 1))
    for k in range(count):
        x = side * (4.5 if k == 0 else -4.5)
        z = length - 9 - 3 * k
        name = "Hostage%d" % k
        hostage = place("Hostages/Hostage", name, (x, 0, z), 180)
        overrides = {}
        if k == 0:
            captor = place("Enemies/Watcher", "Captor%d" % k, (x + rng.uniform(-0.5, 0.5), 0, z - 3), 0)
            captor["overrides"] = {"EnnemyController": {"hostage": "Hostages/" + name}}
            group.append(captor)
            overrides["enemyThreaten"] = "Hostages/Captor%d" % k
            manager["wave1"] = manager.get("wave1", []) + ["Hostages/Captor%d" % k]
        else:
            overrides["lookPlayer"] = True
        overrides["jail"] = "Hostages/Cage%d" % k
        hostage["overrides"] = {"Hostage": overrides}
        group.append(hostage)
        group.append(place("Props/Cage", "Cage%d" % k, (x, 0, z)))
        group.append(place("Props/SafeArea", "SafeArea%d" % k, (x, 0, z - 1.5)))
    # No prop inside a cage or a safe area.
    spots = [e["position"] for e in group if e["name"].startswith("Cage")]
    for c in doc["children"]:
        if c.get("name") == "Props":
            c["children"] = [p for p in c["children"]
                             if all((p["position"][0] - q[0]) ** 2 + (p["position"][2] - q[2]) ** 2 > 16 for q in spots)]
        # Nor a turret or shooter of the second family right by one: the blade could not reach it
        # without touching the hostage, and a shooter there would hit it.
        if c.get("name") == "Extras":
            c["children"] = [p for p in c["children"]
                             if all((p["position"][0] - q[0]) ** 2 + (p["position"][2] - q[2]) ** 2 > 64 for q in spots)]
    doc["children"].append({"name": "Hostages", "children": group})


# Small content added on top of what the levels already hold (its own random draws, so nothing
# else shifts): a jetpack pickup near the start of some courses, a crane whose rope holds each
# hostage's cage.
JETPACK_FIRST = 28
JETPACK_EVERY = 36      # every sixth course from JETPACK_FIRST
CRANE_BESIDE = 1.7      # the crane's post stands this far beside its cage


def placed_spots(doc):
    out = []
    for c in doc["children"]:
        for e in [c] + c.get("children", []):
            if "position" in e and e.get("name") not in ("Ground", "KillZone"):
                out.append((e["position"][0], e["position"][2]))
    return out


def is_jetpack_level(index):
    return index >= JETPACK_FIRST and (index - JETPACK_FIRST) % JETPACK_EVERY == 0


def add_jetpack(doc, index):
    if not is_jetpack_level(index):
        return
    rng = random.Random(SEED * 43 + index)
    taken = placed_spots(doc)
    for _ in range(40):
        x, z = rng.uniform(-3.5, 3.5), rng.uniform(4, 7)
        if all((x - a) ** 2 + (z - b) ** 2 >= 2.5 * 2.5 for a, b in taken):
            doc["children"].append({"name": "Pickups", "children": [
                place("Pickups/Jetpack", "JetpackPickup", (x, 0, z))]})
            return


# Jump pads and portals (their own random draws). A pad beside the start of some wave levels
# throws the player up and on toward the first wave, over what lies between; a pair of portals on
# some courses is a shortcut from the start's side to the stretch before the finish, and back.
PAD_FIRST = 30
PAD_EVERY = 12
PORTAL_FIRST = 46       # a course: every other course from here, those without a patrol
PORTAL_EVERY = 12
PORTAL_FAMILIES = ("fork", "zigzag")  # ways long round: a portal pair cuts them short
ARRIVAL_AHEAD = 2.2     # where a portal sets the player down: ahead of the other one, off its pad


def free_spot(rng, taken, xs, zs, room=2.5):
    for _ in range(60):
        x, z = rng.uniform(*xs), rng.uniform(*zs)
        if all((x - a) ** 2 + (z - b) ** 2 >= room * room for a, b in taken):
            return round(x, 2), round(z, 2)
    return None


def add_pads_and_portals(doc, index):
    manager = doc["components"][0]["fields"]
    length = level_length(doc)
    lay = LAYOUTS.get(index)
    rng = random.Random(SEED * 67 + index)
    taken = placed_spots(doc) + [(0.0, 0.0), (0.0, 3.0)]
    side = rng.choice((-1, 1))
    group = []
    # A jump pad at the near edge of a gap, away from its bridges: a throw over it is the short way.
    edges = [g for g in lay.gaps if g[1] - g[0] >= lay.width - 0.1] if lay and index >= PAD_FIRST else []
    for g in edges[:1]:
        for _ in range(40):
            x = rng.uniform(-lay.width / 2 + 1.5, lay.width / 2 - 1.5)
            z = g[2] - 1.2
            if (lay.free(x, z, 1.0) and not any(a - 1.5 < x < b + 1.5 for a, b, _, _ in lay.bridges)
                    and all((x - a) ** 2 + (z - b) ** 2 >= 2.5 * 2.5 for a, b in taken)):
                group.append(place("Hazards/JumpPad", "JumpPad", (round(x, 2), 0, round(z, 2))))
                taken.append((x, z))
                break
    if not group and manager.get("isWaveLevel") and index >= PAD_FIRST and (index - PAD_FIRST) % PAD_EVERY == 0:
        p = free_spot(rng, taken, sorted((side * 2.5, side * 4.5)), (4, 7))
        if p:
            group.append(place("Hazards/JumpPad", "JumpPad", (p[0], 0, p[1])))
            taken.append(p)
    if (is_course_level(index, False) and index >= PORTAL_FIRST and (index - PORTAL_FIRST) % PORTAL_EVERY == 0) or (
            lay and lay.family in PORTAL_FAMILIES and index >= PORTAL_FIRST and not manager.get("isBossLvl")
            and not manager.get("isBossLvlRobot")):
        a = b = None
        for _ in range(20):
            a = free_spot(rng, taken, sorted((side * 3.5, side * 5.5)), (5, 8), 3)
            b = free_spot(rng, taken, sorted((side * 3.5, side * 5.5)), (length - 18, length - 14), 3)
            if a and b and (not lay or (lay.free(a[0], a[1], 1.0) and lay.free(b[0], b[1], 1.0)
                                        and lay.free(a[0], a[1] + ARRIVAL_AHEAD, 0.8)
                                        and lay.free(b[0], b[1] + ARRIVAL_AHEAD, 0.8))):
                break
            a = b = None
        if a and b:
            for name, at, other in (("PortalIn", a, "PortalOut"), ("PortalOut", b, "PortalIn")):
                portal = place("Hazards/Portal", name, (at[0], 0, at[1]))
                portal["children"] = [{"name": "Arrival", "position": [0, 0, ARRIVAL_AHEAD]}]
                portal["overrides"] = {"ButtonActivate": {"posToTp": "Gates/%s/Arrival" % other}}
                group.append(portal)
    if group:
        doc["children"].append({"name": "Gates", "children": group})


def add_cranes(doc):
    for c in doc["children"]:
        if c.get("name") != "Hostages":
            continue
        cranes = []
        for e in c["children"]:
            if e["name"].startswith("Cage"):
                x, y, z = e["position"]
                # Beside the cage on the side of the nearer edge, its arm reaching in over it.
                side = 1 if x >= 0 else -1
                crane = place("Props/CageCrane", "Crane" + e["name"][4:], (x + side * CRANE_BESIDE, y, z), 90 * side)
                crane["overrides"] = {"Rope:GrappleHold": {"target": "Hostages/" + e["name"]}}
                cranes.append(crane)
        c["children"] += cranes


# ---------------------------------------------------------------- who stands where at load
# A level must not be won, lost or changed before the first move: nobody may start where a hazard
# already reaches (a fire floor at its largest, a trap's spikes, a spike ball), or it burns, is
# impaled or knocked away at load. Enemies of later waves count too: they appear where they stand.
HAZARD_REACH = {"Hazards/FireFloor": 1.1 * 1.7 / 2, "Hazards/SpikeTrap": 1.9 / 2 * 2 ** 0.5,
                "Hazards/SpikeBall": 0.85}
CLEARANCE = 0.5         # room left between a hazard's reach and the body beside it
OCCUPANTS = ("Enemies/", "Hostages/")
_FOOTPRINTS = {}


def footprint(template):
    """How far a template's solid colliders reach from its origin over the ground (flat)."""
    if template not in _FOOTPRINTS:
        with open(os.path.join(ROOT, "assets", template + ".json"), encoding="utf-8") as f:
            root = json.load(f)
        reach = 0.0

        def walk(e, scale, at):
            nonlocal reach
            s = [a * b for a, b in zip(scale, e.get("scale", [1, 1, 1]))]
            p = e.get("position", [0, 0, 0])
            at = [at[0] + p[0] * scale[0], at[2] + p[2] * scale[2]]
            at = [at[0], 0, at[1]]
            for c in e.get("components", []):
                f = c.get("fields", {})
                if "Collider" not in c["type"] or f.get("isTrigger"):
                    continue
                centre = f.get("center", [0, 0, 0])
                cx, cz = at[0] + centre[0] * s[0], at[2] + centre[2] * s[2]
                if "size" in f or c["type"] == "BoxCollider":
                    size = f.get("size", [1, 1, 1])
                    half = (size[0] * s[0] / 2, size[2] * s[2] / 2)
                else:
                    half = (f.get("radius", 0.5) * s[0], f.get("radius", 0.5) * s[2])
                reach = max(reach, (abs(cx) + half[0]) ** 2 + (abs(cz) + half[1]) ** 2)
            for child in e.get("children", []):
                walk(child, s, at)

        walk(root, [1, 1, 1], [0, 0, 0])
        _FOOTPRINTS[template] = reach ** 0.5
    return _FOOTPRINTS[template]


def placed(doc):
    """(include, flat position, entity) of every included template, in level coordinates."""
    out = []

    def walk(e, x, z):
        p = e.get("position", [0, 0, 0])
        x, z = x + p[0], z + p[2]
        if "include" in e:
            out.append((e["include"], (x, z), e))
        for child in e.get("children", []):
            walk(child, x, z)

    for c in doc.get("children", []):
        walk(c, 0.0, 0.0)
    return out


def reach_conflicts(doc):
    """(hazard entity, occupant entity) pairs where someone starts within a hazard's reach."""
    things = placed(doc)
    # Where each one may be before the first move: its spot, or the whole loop of a patrol (the
    # level runs behind the start screen until the player's first move, so a patrol walks).
    ways = {}
    for c in doc.get("children", []):
        if c.get("name") == "Patrol":
            loop = [w["position"] for p in c["children"] if p.get("name") == "Path" for w in p["children"]]
            for e in c["children"]:
                if e.get("include", "").startswith(OCCUPANTS):
                    ways[id(e)] = [((a[0], a[2]), (b[0], b[2])) for a, b in zip(loop, loop[1:] + loop[:1])]
    occupants = [(t, ways.get(id(e), [(p, p)]), e) for t, p, e in things if t.startswith(OCCUPANTS)]
    out = []
    for t, h, hazard in things:
        if t not in HAZARD_REACH:
            continue
        for o, way, who in occupants:
            room = HAZARD_REACH[t] + footprint(o) + CLEARANCE
            if any(flat_distance(h, a, b) < room for a, b in way):
                out.append((hazard, who))
    return out


def flat_distance(p, a, b):
    """From p to the segment a-b, over the ground."""
    ax, az = b[0] - a[0], b[1] - a[1]
    span = ax * ax + az * az
    t = 0.0 if span == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / span))
    return ((p[0] - a[0] - t * ax) ** 2 + (p[1] - a[1] - t * az) ** 2) ** 0.5


# A moving platform's plate runs in a channel from 1.7 before its spot to 7.7 past it (the
# template's, with its 6-unit leg): no prop may stand on the track.
TRACK_HALF_WIDTH, TRACK_BEHIND, TRACK_AHEAD = 1.7, 1.7, 7.7


def on_track(doc):
    """Props standing on a moving platform's track, where the plate would run into them."""
    things = placed(doc)
    out = []
    for t, (px, pz), platform in things:
        if t != "Hazards/MovingPlatform":
            continue
        for o, (x, z), e in things:
            if not o.startswith("Props/"):
                continue
            r = footprint(o)
            if abs(x - px) < TRACK_HALF_WIDTH + r and pz - TRACK_BEHIND - r < z < pz + TRACK_AHEAD + r:
                out.append((platform, e))
    return out


def in_robot_lane(doc):
    """Second-family enemies standing in the robot's walk down the middle, between it and the start."""
    things = placed(doc)
    robots = [p for t, p, _ in things if t == "Enemies/RobotBoss"]
    return [e for c in doc["children"] if c.get("name") == "Extras" for e in c["children"]
            if any(abs(e["position"][0] - rx) < ROBOT_LANE and e["position"][2] < rz + 3 for rx, rz in robots)]


def clearance_faults(doc):
    return (["%s starts within the reach of %s" % (who["name"], hazard["name"]) for hazard, who in reach_conflicts(doc)] +
            ["%s stands on the track of %s" % (e["name"], p["name"]) for p, e in on_track(doc)] +
            ["%s stands in the robot's way" % e["name"] for e in in_robot_lane(doc)])


def clear_tracks(doc):
    """Takes the props off a moving platform's track (they are scenery: there are others)."""
    blocked = [id(e) for _, e in on_track(doc)]
    for c in doc["children"]:
        if c.get("name") == "Props":
            c["children"] = [p for p in c["children"] if id(p) not in blocked]


def clear_hazards(doc, index):
    """Takes away every hazard that reaches someone's starting spot (a trap with its button), and
    every prop or laid fire in the way: a level keeps a clear way from the start to every enemy
    and to its finish line, and nothing stands on laid fire."""
    group = next(c for c in doc["children"] if c.get("name") == "Hazards")

    def drop(hazard):
        button = [b for b in group["children"]
                  if b.get("overrides", {}).get("ButtonActivate", {}).get("trapToActivate") == "Hazards/" + hazard["name"]]
        group["children"] = [c for c in group["children"] if c is not hazard and all(c is not b for b in button)]

    for _ in range(12):
        conflicts = reach_conflicts(doc)
        if not conflicts:
            break
        drop(conflicts[0][0])
    props = next((c for c in doc["children"] if c.get("name") == "Props"), {"children": []})
    for fp, fire in laid_fires(doc):
        for t, p, e in placed(doc):
            if e is fire or t in ("Hazards/KillZone", "Hazards/FinishLine", "Props/ExchageCodeArea") or t == "Props/ArenaWall":
                continue
            if levellayout.distance(fp, p) < HAZARD_REACH["Hazards/FireFloor"] + footprint(t) + CLEARANCE:
                if any(e is q for q in props["children"]):
                    props["children"] = [q for q in props["children"] if q is not e]
                else:
                    drop(fire)
                    break
    # A blocked way: take away the prop or fire nearest to what cannot be reached, on the start's
    # side of it, until the way is clear.
    for _ in range(30):
        things = placed(doc)
        lost = unreachable(doc, things, ground_boxes(doc))
        if not lost:
            return
        target = next(p for t, p, e in things if e["name"] == lost[0])
        blockers = [(p, e) for t, p, e in things if t.startswith("Props/") and t not in NOT_BLOCKING and t != "Props/ArenaWall"
                    and any(e is q for q in props["children"])]
        blockers += [(p, e) for p, e in laid_fires(doc)]
        blockers = [(levellayout.distance(p, target), p, e) for p, e in blockers if p[1] <= target[1] + 1]
        if not blockers:
            return
        _, _, e = min(blockers, key=lambda b: b[0])
        if any(e is q for q in props["children"]):
            props["children"] = [q for q in props["children"] if q is not e]
        else:
            drop(e)


# ---------------------------------------------------------------- placement rules
# Checked on every level, hand-made ones included (tests/game/LevelPlacementTest.cpp checks the
# same rules on the loaded templates).
SPACING = 1.5           # enemies standing together at least this far apart
PAD_APART = 2.5         # pads (trap, fever, sonic, jump buttons, portals) at least this far apart
FINISH_CLEAR = 3.0      # cages and bases at least this far before a finish line
PADS = ("Hazards/TrapButton", "Hazards/FeverButton", "Hazards/SonicButton", "Hazards/JumpPad", "Hazards/Portal")
CELL = 0.5              # the grid the clear path is searched on
BODY = 0.45             # the player's half width, kept off walls, props and fire
NOT_BLOCKING = ("Props/SafeArea", "Props/Grass01", "Props/ExchageCodeArea", "Props/CageCrane")


def ground_boxes(doc):
    return [(c["position"][0] - c["scale"][0] / 2, c["position"][0] + c["scale"][0] / 2,
             c["position"][2] - c["scale"][2] / 2, c["position"][2] + c["scale"][2] / 2)
            for c in doc["children"] if c.get("tag") == "Ground"]


def over_ground(boxes, x, z, margin=0.0):
    """Ground below the spot and `margin` round it (the ground's boxes taken together)."""
    return all(any(a <= px <= b and c <= pz <= d for a, b, c, d in boxes)
               for px, pz in ((x, z), (x + margin, z), (x - margin, z), (x, z + margin), (x, z - margin)))


def laid_fires(doc):
    return [(p, e) for t, p, e in placed(doc)
            if t == "Hazards/FireFloor" and e.get("overrides", {}).get("FireFloor", {}).get("timeFire", 0) > 10]


def placement_faults(doc):
    things = placed(doc)
    boxes = ground_boxes(doc)
    faults = []
    # Enemies of one group (or of the second family, there all along) keep their distance.
    groups = {}
    for c in doc["children"]:
        for t, p, e in placed({"children": [c]}):
            if t.startswith("Enemies/"):
                groups.setdefault(c.get("name"), []).append((p, e))
    extras = groups.get("Extras", [])
    for name, members in groups.items():
        others = members if name == "Extras" else members + extras
        for i, (p, e) in enumerate(members):
            for q, f in others[i + 1:] if name == "Extras" else others[i + 1:]:
                if levellayout.distance(p, q) < SPACING:
                    faults.append("%s stands %.2f from %s" % (e["name"], levellayout.distance(p, q), f["name"]))
    # Nothing stands on laid fire (its largest size, the thing's own reach and half a unit).
    for (fp, fire) in laid_fires(doc):
        for t, p, e in things:
            if e is fire or t in ("Hazards/KillZone", "Hazards/FinishLine", "Props/ExchageCodeArea") or t == "Props/ArenaWall":
                continue
            if levellayout.distance(fp, p) < HAZARD_REACH["Hazards/FireFloor"] + footprint(t) + CLEARANCE:
                faults.append("%s stands on the fire %s" % (e["name"], fire["name"]))
    # Pads keep off the start lane and apart.
    pads = [(p, e) for t, p, e in things if t in PADS]
    for i, (p, e) in enumerate(pads):
        if abs(p[0]) < START_LANE and -4 < p[1] < START_LANE_END:
            faults.append("%s lies on the start lane" % e["name"])
        for q, f in pads[i + 1:]:
            if levellayout.distance(p, q) < PAD_APART:
                faults.append("%s lies %.2f from %s" % (e["name"], levellayout.distance(p, q), f["name"]))
    # Cages and bases stand clear before a finish line.
    lines = [p[1] for t, p, _ in things if t == "Hazards/FinishLine"]
    for t, p, e in things:
        if t in ("Props/Cage", "Enemies/EnemyBase") and any(p[1] > z - FINISH_CLEAR for z in lines):
            faults.append("%s stands by or past the finish line" % e["name"])
    # Whoever stands, stands on ground.
    for t, p, e in things:
        if (t.startswith(("Enemies/", "Hostages/")) or t in PADS or t == "Props/Cage") and not over_ground(boxes, *p):
            faults.append("%s stands off the ground" % e["name"])
    faults += ["no clear way to %s" % name for name in unreachable(doc, things, boxes)]
    return faults


def unreachable(doc, things, boxes):
    """What the player cannot walk to from the start: the grid of ground cells, less walls, props,
    laid fire and the pads the bot keeps off, searched from the start."""
    lo_x = min(b[0] for b in boxes)
    lo_z = min(b[2] for b in boxes)
    nx = int((max(b[1] for b in boxes) - lo_x) / CELL) + 1
    nz = int((max(b[3] for b in boxes) - lo_z) / CELL) + 1
    blocked = []
    for t, p, e in things:
        if t.startswith("Props/") and t not in NOT_BLOCKING:
            if t == "Props/ArenaWall":
                s = e.get("scale", [0.5, 1.2, 1])
                blocked.append(("box", p, s[0] / 2 + BODY, s[2] / 2 + BODY))
            else:
                blocked.append(("disc", p, footprint(t) * 0.8 + BODY))
    for (fp, _) in laid_fires(doc):
        blocked.append(("disc", fp, HAZARD_REACH["Hazards/FireFloor"] + BODY))
    for t, p, _ in things:
        if t in ("Hazards/JumpPad", "Hazards/Portal"):
            blocked.append(("disc", p, 0.92 + BODY))

    def free(i, k):
        x, z = lo_x + (i + 0.5) * CELL, lo_z + (k + 0.5) * CELL
        if not over_ground(boxes, x, z, 0.3):
            return False
        for b in blocked:
            if b[0] == "disc" and (x - b[1][0]) ** 2 + (z - b[1][1]) ** 2 < b[2] ** 2:
                return False
            if b[0] == "box" and abs(x - b[1][0]) < b[2] and abs(z - b[1][1]) < b[3]:
                return False
        return True

    start = (int((0 - lo_x) / CELL), int((0 - lo_z) / CELL))
    seen = {start}
    todo = [start]
    while todo:
        i, k = todo.pop()
        for di, dk in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c = (i + di, k + dk)
            if c not in seen and 0 <= c[0] < nx and 0 <= c[1] < nz and free(*c):
                seen.add(c)
                todo.append(c)

    def near(p, r):
        ci, ck = int((p[0] - lo_x) / CELL), int((p[1] - lo_z) / CELL)
        n = int(r / CELL) + 1
        return any((ci + a, ck + b) in seen for a in range(-n, n + 1) for b in range(-n, n + 1)
                   if (a * CELL) ** 2 + (b * CELL) ** 2 <= r * r)

    out = []
    for t, p, e in things:
        if t == "Hazards/FinishLine":
            if not any(lo_z + (k + 0.5) * CELL > p[1] for _, k in seen):
                out.append(e["name"])
        elif t.startswith("Enemies/") and not near(p, 1.6 + footprint(t)):
            out.append(e["name"])
    return out


def signature(doc, index):
    """What tells two levels apart: layout, kind, group sizes, hazards."""
    manager = doc["components"][0]["fields"]
    kind = tuple(k for k in ("isBossLvl", "isBossLvlRobot", "isWaveLevel", "isMissionLvl", "isBonusLvl") if manager.get(k))
    groups = tuple(len(c.get("children", [])) for c in doc["children"] if c.get("name", "").startswith(("Wave", "Group", "Escort", "Extras")))
    hazards = tuple(sorted(t for t, _, _ in placed(doc) if t.startswith("Hazards/") and t != "Hazards/KillZone"))
    return (LAYOUTS[index].family if index in LAYOUTS else "hand", kind, groups, hazards)


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    rng = random.Random(SEED)
    out, faults, signatures = {}, [], {}
    for index in range(COUNT):
        number = index + 1
        doc = build_level(index, rng)  # drawn for every level so hand-made ones don't shift the rest
        if is_robot_level(index):
            make_robot_level(doc, index)
        elif is_hostage_level(index, doc):
            add_hostages(doc, index)
            add_cranes(doc)
        add_jetpack(doc, index)
        add_pads_and_portals(doc, index)
        clear_hazards(doc, index)
        clear_tracks(doc)
        hand = os.path.join(HAND, "Level%d.json" % number)
        if os.path.exists(hand):
            with open(hand, encoding="utf-8") as f:
                doc = with_kill_zone(json.loads(f.read()))
        faults += ["Level%d: %s" % (number, fault) for fault in clearance_faults(doc) + placement_faults(doc)]
        if not os.path.exists(hand):
            sig = signature(doc, index)
            if sig in signatures:
                faults.append("Level%d: the same layout, kind, groups and hazards as Level%d" % (number, signatures[sig]))
            signatures[sig] = number
        out[os.path.join(LEVELS, "Level%d.json" % number)] = render(doc)
    # Whatever the generator or a hand-made file holds: nobody starts inside a hazard's reach, no
    # prop stands on a platform's track, nothing stands in the robot's way.
    if faults:
        print("a level breaks a placement rule:", *faults, sep="\n  ", file=sys.stderr)
        return 1
    return genfiles.write_or_check(out, args.check, "levelgen.py")


if __name__ == "__main__":
    sys.exit(main())
