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

    return {
        "name": "Level%d" % number,
        "components": [{"type": "LevelManager", "fields": manager}],
        "children": children,
    }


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


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    rng = random.Random(SEED)
    out = {}
    for index in range(COUNT):
        number = index + 1
        doc = build_level(index, rng)  # drawn for every level so hand-made ones don't shift the rest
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
