#!/usr/bin/env python3
"""Builds the level templates assets/Levels/Level<N>.json from building blocks.

Deterministic: the same seed and the same code give the same files, byte for byte, so the output
is committed and `tools/levelgen.py --check` tells whether the committed files are up to date.
Levels listed in tools/levels/hand/ (Level<N>.json) are hand-made and copied as they are, with a
kill zone added below their ground: today levels 1-12, the opening every new player sees
(docs/autoplay.md says what each teaches).

    tools/levelgen.py            write every level
    tools/levelgen.py --check    exit 1 when a committed level differs from what would be written
"""

import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402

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
PROP_TEMPLATES = ["Props/Crate", "Props/Barrel", "Props/Pillar", "Props/Fence", "Props/Grass01"]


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


def difficulty(index):
    """Enemies per group grow slowly with the level index, with a little saw-tooth."""
    return 1 + min(5, index // 12) + (index % 4 == 3)


def enemy_pool(index):
    if index < 3:
        return ["Enemies/Gunner"]  # the first levels teach dodging bullets; their gunners reach the start
    return [t for first, t in ENEMY_TEMPLATES if index >= first]


def build_level(index, rng):
    number = index + 1
    is_boss = index == FIRST_BOSS or (index > FIRST_BOSS and index % BOSS_EVERY == FIRST_BOSS)
    is_bonus = not is_boss and index >= 5 and index % BONUS_EVERY == 9
    is_mission = not is_boss and not is_bonus and index >= 6 and index % MISSION_EVERY == 6
    # A level that is neither a boss fight nor a course is won by clearing its three waves.
    is_course = is_course_level(index, is_boss)
    is_wave = not is_boss and not is_course
    length = 40 + min(40, index // 4 * 2)
    width = 16
    children = [ground(length, width)]
    manager = {
        "isBossLvl": is_boss, "isMissionLvl": is_mission, "isBonusLvl": is_bonus,
        "isWaveLevel": is_wave,
        # The cut face's colour tells the level's kind.
        "colorMatCutInThisLvl": ("Materials/CutRed" if is_boss else "Materials/CutPink" if is_bonus
                                 else "Materials/CutGreen" if is_mission else "Materials/CutOrange"),
    }

    # Props scattered along the arena, never on the start.
    props = []
    for k in range(6 + index % 7 + (12 if is_bonus else 0)):
        t = rng.choice(PROP_TEMPLATES)
        x = rng.uniform(-width / 2 + 1.5, width / 2 - 1.5)
        z = rng.uniform(5, length - 8)
        props.append(place(t, "Prop%d" % k, (x, rest_height(t), z), rng.uniform(0, 360)))
    children.append({"name": "Props", "children": props})

    # Enemies face the player's start (-Z), in groups further and further along the level.
    def group(name, count, z0, active=True):
        members = []
        pool = enemy_pool(index)
        for k in range(count):
            t = pool[0] if len(pool) == 1 else rng.choice(pool)
            x = rng.uniform(-width / 2 + 2, width / 2 - 2)
            z = z0 + rng.uniform(0, 6)
            members.append(place(t, "%s_%d" % (name, k), (x, 0, z), 180, active))
        return {"name": name, "children": members}

    n = difficulty(index)
    if is_wave:
        # The first levels stay short: one enemy a wave, then the difficulty curve takes over.
        children.append(group("Wave1", n, 10))
        children.append(group("Wave2", n if index < 8 else n + 1, 14, active=False))
        children.append(group("Wave3", n + 1, 18, active=False))
        manager["wave1"] = ["Wave1/%s" % m["name"] for m in children[-3]["children"]]
        manager["wave2"] = ["Wave2/%s" % m["name"] for m in children[-2]["children"]]
        manager["finalWave"] = ["Wave3/%s" % m["name"] for m in children[-1]["children"]]
    elif is_course:
        children += course_groups(group, index, n, length)
    else:
        for g in range(1 + (index >= 8)):
            children.append(group("Group%d" % g, n, 10 + g * 14))

    children.extend(second_family(index, length, width, is_boss))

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

    children.append(hazards(index, length, width, is_course, children))
    fire_breathers(index, length, width, children, manager, is_course)
    if is_course:
        if index >= PATROL_FIRST and index % (2 * COURSE_EVERY) == COURSE_FIRST % (2 * COURSE_EVERY):
            children.append(patrol(index, length, width))
        children.append(finish(length))
    children.append(kill_zone(length, width))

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
LAID_FIRE_SECONDS = 600  # a fire floor of a level burns for the whole run


def is_course_level(index, is_boss):
    """Neither a wave level nor a boss level: the finish line is its only win."""
    return not is_boss and index >= COURSE_FIRST and index % COURSE_EVERY == COURSE_FIRST % COURSE_EVERY


def kill_zone(length, width):
    """Below the whole ground and well past its edges: whoever falls off dies there."""
    return {"include": "Hazards/KillZone", "name": "KillZone", "position": [0, -6, length / 2 - 4],
            "scale": [width + 80, 2, length + 80]}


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


def spot(rng, width, z0, z1, taken, room=2.5):
    """A free spot on the ground between z0 and z1, away from what is already placed."""
    for _ in range(40):
        x = rng.uniform(-width / 2 + 2, width / 2 - 2)
        z = rng.uniform(z0, z1)
        if all((x - a) ** 2 + (z - b) ** 2 >= room * room for a, b in taken):
            taken.append((x, z))
            return x, z
    return None


def laid_fire(name, x, z):
    e = place("Hazards/FireFloor", name, (x, 0, z))
    e["overrides"] = {"FireFloor": {"timeFire": LAID_FIRE_SECONDS}}
    return e


def trap_pair(k, rng, width, z, kind):
    """A trap beside the lane with the button that sends it across."""
    side = rng.choice((-1, 1))
    tx = side * (width / 2 - 1.5)
    trap = place("Hazards/" + kind, "Trap%d" % k, (tx, 0, z))
    trap["overrides"] = {"Trap": {"posToGo": [round(-tx * 2 * 0.8, 2), 0, 0]}}
    button = place("Hazards/TrapButton", "TrapButton%d" % k, (round(side * 2.0, 2), 0, round(z - 3, 2)))
    button["overrides"] = {"ButtonActivate": {"trapToActivate": "Hazards/Trap%d" % k}}
    return [trap, button]


def hazards(index, length, width, course, children=()):
    """The hazards of a level, more and more of them along the difficulty curve. Fire is laid
    away from the start and from where enemies stand: a fight is not fought on a burning floor."""
    rng = random.Random(SEED * HAZARD_SEED + index)
    out, taken = [], [(0.0, 0.0), (0.0, 3.0)]
    for g in children:
        for m in g.get("children", []) if g.get("name", "").startswith(("Wave", "Group")) else []:
            taken.append((m["position"][0], m["position"][2]))
    far = length - 12
    if index >= FIRE_FIRST:
        for k in range(min(4, 1 + (index - FIRE_FIRST) // 30 + course)):
            p = spot(rng, width, 7, far, taken, 3.5)
            if p:
                out.append(laid_fire("FireFloor%d" % k, *p))
    if index >= TRAP_FIRST:
        for k in range(1 + (index >= 90)):
            z = rng.uniform(12, far)
            out += trap_pair(k, rng, width, round(z, 2), "SpikeTrap")
            taken += [(0.0, z), (0.0, z - 3)]
    if index >= BALL_FIRST and index % 5 == 2:
        out += trap_pair(5, rng, width, round(rng.uniform(12, far), 2), "SpikeBall")
    if index >= FEVER_FIRST and index % 3 == 0:
        p = spot(rng, width, 5, 10, taken)
        if p:
            out.append(place("Hazards/FeverButton", "FeverButton", (p[0], 0, p[1])))
    if index >= SONIC_FIRST and index % 4 == 1:
        p = spot(rng, width, 5, 12, taken)
        if p:
            out.append(place("Hazards/SonicButton", "SonicButton", (p[0], 0, p[1])))
    if course and index >= PLATFORM_FIRST:
        x = rng.choice((-1, 1)) * (width / 2 - 2.5)
        out.append(place("Hazards/MovingPlatform", "MovingPlatform", (round(x, 2), 0, 8)))
    return {"name": "Hazards", "children": out}


def fire_breathers(index, length, width, rng_children, manager, course):
    """From BREATHER_FIRST on a fire breather joins the last wave (or stands on the course)."""
    if index < BREATHER_FIRST or index % 3 == 2:
        return
    rng = random.Random(SEED * HAZARD_SEED * 3 + index)
    x = round(rng.uniform(-width / 2 + 3, width / 2 - 3), 2)
    if course:
        rng_children.append({"name": "Breathers", "children": [
            place("Enemies/FireBreather", "FireBreather", (x, 0, round(rng.uniform(18, length - 16), 2)), 180)]})
        return
    for group in rng_children:
        if group.get("name") == "Wave3":
            group["children"].append(place("Enemies/FireBreather", "FireBreather", (x, 0, 22), 180, False))
            manager["finalWave"].append("Wave3/FireBreather")
            return


def course_groups(group, index, n, length):
    """A course's enemies stand in groups along the way, all there from the start. They are drawn
    as a wave level's three waves are, so the levels after a course draw what they always drew."""
    sizes = (n, n if index < 8 else n + 1, n + 1)
    starts = (10, length * 0.42, length * 0.66)
    groups = [group("Group%d" % g, size, round(z0, 2)) for g, (size, z0) in enumerate(zip(sizes, starts))]
    # Half of each, kept: a course is a run past enemies, not three waves at once.
    for g in groups:
        g["children"] = g["children"][:max(1, (len(g["children"]) + 1) // 2)]
    return groups


def patrol(index, length, width):
    """A gunner carried round a loop of four waypoints across the middle of a course."""
    rng = random.Random(SEED * HAZARD_SEED * 5 + index)
    z0 = round(length * 0.5 + rng.uniform(-3, 3), 2)
    half = width / 2 - 3
    corners = [(-half, z0), (half, z0), (half, z0 + 6), (-half, z0 + 6)]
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
# Levels kept as they were: their hand-played records (tools/levels/played/) replay on them.
SECOND_FAMILY_SKIP = {128, 173}


def second_family(index, length, width, is_boss):
    """Turrets, billet enemies, shuriken throwers and bases, beyond the waves (none of them holds a
    wave open), with side walls for the shurikens to ricochet off."""
    if index < SECOND_FAMILY[0][0] or is_boss or index in SECOND_FAMILY_SKIP:
        return []
    rng = random.Random(SEED * 1000 + index)
    pool = [(t, kind) for first, t, kind in SECOND_FAMILY if index >= first]
    # The newest kind comes first on the level it joins, then any mix of what is known.
    count = 1 + (index >= 60) + (index >= 120 and index % 3 == 0)
    picks = [pool[-1]] if index == max(first for first, _, _ in SECOND_FAMILY if index >= first) else []
    while len(picks) < count:
        pick = rng.choice(pool)
        if pick[1] == "base" and any(k == "base" for _, k in picks):
            continue
        picks.append(pick)
    members = []
    lanes = [-width / 2 + 3, 0, width / 2 - 3]
    rng.shuffle(lanes)
    for k, (t, kind) in enumerate(picks):
        z = rng.uniform(26, max(27, length - 9))
        if kind == "base":
            x, z = rng.uniform(-2, 2), length - 6
        else:
            x = lanes[k % len(lanes)] + rng.uniform(-1, 1)
        members.append(place(t, "Extra%d" % k, (x, rest_height(t), z), 180))
    out = [{"name": "Extras", "children": members}]
    if any(kind == "shuriken" for _, kind in picks):
        walls = []
        for side, x in (("L", -width / 2 - 0.25), ("R", width / 2 + 0.25)):
            wall = place("Props/ArenaWall", "Wall" + side, (x, rest_height("Props/ArenaWall"), length / 2 - 4))
            wall["scale"] = [0.5, 1.2, length]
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


def is_hostage_level(index, doc):
    manager = doc["components"][0]["fields"]
    if manager.get("isBossLvl") or is_robot_level(index):
        return False
    return index == FIRST_HOSTAGE or (index >= 22 and (index - 22) % HOSTAGE_EVERY == 0)


def make_robot_level(doc, index):
    """Turns a generated wave level into a robot-boss level: the first wave stays as the robot's
    escort, the later waves go, and the robot stands at the far end. Its own random draws, so the
    levels after it do not change."""
    rng = random.Random(SEED * 31 + index)
    manager = doc["components"][0]["fields"]
    length = doc["children"][0]["scale"][2]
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
    length = doc["children"][0]["scale"][2]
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


def add_jetpack(doc, index):
    if index < JETPACK_FIRST or (index - JETPACK_FIRST) % JETPACK_EVERY:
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
ARRIVAL_AHEAD = 2.2     # where a portal sets the player down: ahead of the other one, off its pad


def free_spot(rng, taken, xs, zs, room=2.5):
    for _ in range(60):
        x, z = rng.uniform(*xs), rng.uniform(*zs)
        if all((x - a) ** 2 + (z - b) ** 2 >= room * room for a, b in taken):
            return round(x, 2), round(z, 2)
    return None


def add_pads_and_portals(doc, index):
    manager = doc["components"][0]["fields"]
    length = doc["children"][0]["scale"][2]
    rng = random.Random(SEED * 67 + index)
    taken = placed_spots(doc) + [(0.0, 0.0), (0.0, 3.0)]
    side = rng.choice((-1, 1))
    group = []
    if manager.get("isWaveLevel") and index >= PAD_FIRST and (index - PAD_FIRST) % PAD_EVERY == 0:
        p = free_spot(rng, taken, sorted((side * 2.5, side * 4.5)), (4, 7))
        if p:
            group.append(place("Hazards/JumpPad", "JumpPad", (p[0], 0, p[1])))
    if (is_course_level(index, False) and index >= PORTAL_FIRST and (index - PORTAL_FIRST) % PORTAL_EVERY == 0):
        a = free_spot(rng, taken, sorted((side * 3.5, side * 5.5)), (5, 8), 3)
        b = free_spot(rng, taken, sorted((side * 3.5, side * 5.5)), (length - 18, length - 14), 3)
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
    """Moves every hazard that reaches someone's starting spot along the lane to a free one (a
    trap with its button), or takes it away when there is none. Its own random draws: a level
    without such a hazard stays as it was."""
    rng = random.Random(SEED * 59 + index)
    length = doc["children"][0]["scale"][2]
    for _ in range(8):
        conflicts = reach_conflicts(doc)
        if not conflicts:
            return
        hazard = conflicts[0][0]
        group = next(c for c in doc["children"] if c.get("name") == "Hazards")
        button = next((b for b in group["children"]
                       if b.get("overrides", {}).get("ButtonActivate", {}).get("trapToActivate") == "Hazards/" + hazard["name"]), None)
        start = list(hazard["position"])
        for _ in range(60):
            dz = rng.uniform(7, length - 12) - start[2]
            dx = 0.0 if button else rng.uniform(-5, 5) - start[0]
            hazard["position"] = r3((start[0] + dx, start[1], start[2] + dz))
            if not any(h is hazard for h, _ in reach_conflicts(doc)):
                break
        else:
            group["children"] = [c for c in group["children"] if c is not hazard and c is not button]
            continue
        if button:
            button["position"] = r3((button["position"][0], button["position"][1], button["position"][2] + dz))


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    rng = random.Random(SEED)
    out, faults = {}, []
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
        faults += ["Level%d: %s" % (number, fault) for fault in clearance_faults(doc)]
        out[os.path.join(LEVELS, "Level%d.json" % number)] = render(doc)
    # Whatever the generator or a hand-made file holds: nobody starts inside a hazard's reach, no
    # prop stands on a platform's track, nothing stands in the robot's way.
    if faults:
        print("a level breaks a placement rule:", *faults, sep="\n  ", file=sys.stderr)
        return 1
    return genfiles.write_or_check(out, args.check, "levelgen.py")


if __name__ == "__main__":
    sys.exit(main())
