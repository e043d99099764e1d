#!/usr/bin/env python3
"""Builds the level templates assets/Levels/Level<N>.json from building blocks.

Deterministic: the same seed and the same code give the same files, byte for byte, so the output
is committed and `tools/levelgen.py --check` tells whether the committed files are up to date.
Levels listed in tools/levels/hand/ (Level<N>.json) are hand-made and copied as they are: today
levels 1-12, the opening every new player sees (docs/autoplay.md says what each teaches).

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
    # Until levels have finish lines, every level that is not a boss fight is won by clearing its
    # three waves: the only win a level without a boss has.
    is_wave = not is_boss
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
    else:
        for g in range(1 + (index >= 8)):
            children.append(group("Group%d" % g, n, 10 + g * 14))

    if is_boss:
        children.append(place("Enemies/GiantBoss", "Boss", (0, 0, length - 12), 180))
        children.append({
            "name": "BossCam", "position": [0, 4, length - 22], "rotation": [10, 0, 0],
            "components": [{"type": "VirtualCamera", "fields": {
                "priority": 0, "lookAt": "Boss", "cameraDistance": 10, "fieldOfView": 50}}],
        })
        manager["bossOfLvl"] = "Boss"
        manager["vcamBossBegin"] = "BossCam"

    return {
        "name": "Level%d" % number,
        "components": [{"type": "LevelManager", "fields": manager}],
        "children": children,
    }


# Robot-boss levels: the robot at the far end with a few escorts, its intro camera, from index 23
# on every 16 levels (never a giant-boss level). Hostage levels: index 12 first (its hint says
# so), then every 9 levels from 22, skipping boss and robot levels.
FIRST_ROBOT = 23
ROBOT_EVERY = 16
FIRST_HOSTAGE = 12
HOSTAGE_EVERY = 9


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
    doc["children"].append({"name": "Hostages", "children": group})


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    rng = random.Random(SEED)
    out = {}
    for index in range(COUNT):
        number = index + 1
        doc = build_level(index, rng)  # drawn for every level so hand-made ones don't shift the rest
        if is_robot_level(index):
            make_robot_level(doc, index)
        elif is_hostage_level(index, doc):
            add_hostages(doc, index)
        hand = os.path.join(HAND, "Level%d.json" % number)
        if os.path.exists(hand):
            with open(hand, encoding="utf-8") as f:
                text = f.read()
        else:
            text = render(doc)
        out[os.path.join(LEVELS, "Level%d.json" % number)] = text
    return genfiles.write_or_check(out, args.check, "levelgen.py")


if __name__ == "__main__":
    sys.exit(main())
