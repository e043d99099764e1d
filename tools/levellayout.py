"""Layouts and the threat budget of the generated levels (tools/levelgen.py writes them,
tools/levelplot.py plots the budget).

A layout is the ground a level is fought on, built from the game's own pieces: boxes of ground
(tagged "Ground"), gaps between them, bridges over the gaps, walls, a central pit to go round. Every
layout starts on a full-width start (z -4 to 8) and ends on a full-width arena (the last 12 of the
ground), where the finish line, the bosses and the hostages stand; the families differ in between.
"""

import math
import random

START_END = 8.0         # the start area runs from the ground's near edge (z -4) to here
ARENA = 12.0            # the full-width arena at the far end
MARGIN = 1.5            # how far inside the ground's edge anyone stands


class Layout:
    def __init__(self, family, width, length):
        self.family = family
        self.width = width
        self.length = length
        self.boxes = []     # ground: (x0, x1, z0, z1)
        self.walls = []     # (x, z, size x, size z), standing on the ground
        self.blocks = []    # cover blocks, as walls
        self.gaps = []      # (x0, x1, z0, z1): ground missing, for the pads' jobs
        self.bridges = []   # (x0, x1, z0, z1): narrow ground over a gap

    @property
    def far(self):
        return self.length - 4

    def box(self, x0, x1, z0, z1):
        if x1 - x0 > 0.05 and z1 - z0 > 0.05:
            self.boxes.append((round(x0, 1), round(x1, 1), round(z0, 1), round(z1, 1)))

    def on_ground(self, x, z, margin=MARGIN):
        """Ground all round the spot, `margin` each way (a spot straddling two boxes counts)."""
        for dx, dz in ((0, 0), (margin, 0), (-margin, 0), (0, margin), (0, -margin),
                       (margin * 0.7, margin * 0.7), (-margin * 0.7, margin * 0.7),
                       (margin * 0.7, -margin * 0.7), (-margin * 0.7, -margin * 0.7)):
            px, pz = x + dx, z + dz
            if not any(a <= px <= b and c <= pz <= d for a, b, c, d in self.boxes):
                return False
        return True

    def in_wall(self, x, z, room):
        return any(abs(x - wx) < sx / 2 + room and abs(z - wz) < sz / 2 + room
                   for wx, wz, sx, sz in self.walls + self.blocks)

    def free(self, x, z, room=MARGIN):
        return self.on_ground(x, z, room) and not self.in_wall(x, z, room)

    def extent(self):
        return (min(b[0] for b in self.boxes), max(b[1] for b in self.boxes),
                min(b[2] for b in self.boxes), max(b[3] for b in self.boxes))


def _frame(lay, mid_builder):
    """Start and arena at full width, the family's own middle in between."""
    w, far = lay.width, lay.far
    lay.box(-w / 2, w / 2, -4, START_END)
    mid_builder(START_END, far - ARENA)
    lay.box(-w / 2, w / 2, far - ARENA, far)
    return lay


# ---------------------------------------------------------------- the families
# Each takes (layout, rng, z0, z1) and fills the middle stretch z0..z1. The variations: widths,
# where a bridge or an opening lies, how many pieces.

def open_field(lay, rng, z0, z1):
    lay.box(-lay.width / 2, lay.width / 2, z0, z1)


def narrows(lay, rng, z0, z1):
    """Wide ground narrowing to a neck and widening again."""
    w = lay.width
    neck = rng.uniform(6, 8)
    at = rng.uniform(-1.5, 1.5)
    a = z0 + (z1 - z0) * rng.uniform(0.3, 0.45)
    b = a + rng.uniform(6, 10)
    lay.box(-w / 2, w / 2, z0, a)
    lay.box(at - neck / 2, at + neck / 2, a, b)
    lay.box(-w / 2, w / 2, b, z1)
    lay.bridges.append((at - neck / 2, at + neck / 2, a, b))


def chasm(lay, rng, z0, z1):
    """A gap right across, one or two bridges over it."""
    w = lay.width
    gz = z0 + (z1 - z0) * rng.uniform(0.35, 0.6)
    gap = rng.uniform(3.0, 4.0)
    lay.box(-w / 2, w / 2, z0, gz)
    lay.box(-w / 2, w / 2, gz + gap, z1)
    bw = rng.uniform(4.5, 6)
    bx = rng.uniform(-2, 2)
    lay.box(bx - bw / 2, bx + bw / 2, gz, gz + gap)
    lay.bridges.append((bx - bw / 2, bx + bw / 2, gz, gz + gap))
    lay.gaps.append((-w / 2, w / 2, gz, gz + gap))
    if rng.random() < 0.5:
        side = 1 if bx < 0 else -1
        ox = side * (w / 2 - 2.2)
        lay.box(ox - 1.8, ox + 1.8, gz, gz + gap)
        lay.bridges.append((ox - 1.8, ox + 1.8, gz, gz + gap))


def islands(lay, rng, z0, z1):
    """Two or three islands in a row, each joined to the next by a bridge."""
    w = lay.width
    count = rng.choice((2, 3))
    gap = rng.uniform(2.5, 3.5)
    span = (z1 - z0 - gap * count) / count
    z = z0
    for k in range(count):
        bx = rng.uniform(-2, 2)
        bw = rng.uniform(4.5, 6)
        lay.box(bx - bw / 2, bx + bw / 2, z, z + gap)
        lay.bridges.append((bx - bw / 2, bx + bw / 2, z, z + gap))
        lay.gaps.append((-w / 2, w / 2, z, z + gap))
        iw = w - rng.uniform(0, 4)
        lay.box(-iw / 2, iw / 2, z + gap, z + gap + span)
        z += gap + span


def side_pits(lay, rng, z0, z1):
    """A spine down the middle, pits cut into the sides in turn."""
    w = lay.width
    spine = rng.uniform(7, 9)
    lay.box(-spine / 2, spine / 2, z0, z1)
    z, side = z0, rng.choice((-1, 1))
    while z < z1:
        run = min(z1 - z, rng.uniform(5, 9))
        pit = min(z1 - z, rng.uniform(3, 5))
        # The side away from the pit keeps its ground, the pit's side only after the pit.
        for s in (-1, 1):
            x0, x1 = (spine / 2, w / 2) if s > 0 else (-w / 2, -spine / 2)
            if s == side:
                lay.box(x0, x1, z + pit, z + pit + run)
                lay.gaps.append((x0, x1, z, z + pit))
            else:
                lay.box(x0, x1, z, z + pit + run)
        z += pit + run
        side = -side


def ring(lay, rng, z0, z1):
    """An arena with a hole in its middle: the way goes round it."""
    w = lay.width
    hw = rng.uniform(3.5, 5)
    hx = rng.uniform(-1.5, 1.5)
    a = z0 + (z1 - z0) * rng.uniform(0.25, 0.4)
    b = min(z1 - 4, a + rng.uniform(8, 12))
    lay.box(-w / 2, w / 2, z0, a)
    lay.box(-w / 2, hx - hw / 2, a, b)
    lay.box(hx + hw / 2, w / 2, a, b)
    lay.box(-w / 2, w / 2, b, z1)
    lay.gaps.append((hx - hw / 2, hx + hw / 2, a, b))


def fork(lay, rng, z0, z1):
    """The way splits round a long pit and joins again."""
    w = lay.width
    pw = rng.uniform(2.5, 3.5)
    px = rng.uniform(-1, 1)
    a = z0 + rng.uniform(3, 6)
    b = min(z1 - rng.uniform(3, 6), a + rng.uniform(16, 24))
    lay.box(-w / 2, w / 2, z0, a)
    lay.box(-w / 2, px - pw / 2, a, b)
    lay.box(px + pw / 2, w / 2, a, b)
    lay.box(-w / 2, w / 2, b, z1)
    lay.gaps.append((px - pw / 2, px + pw / 2, a, b))


def zigzag(lay, rng, z0, z1):
    """Pieces of ground set off to one side and the other, each overlapping the last."""
    w = lay.width
    pieces = rng.choice((3, 4))
    span = (z1 - z0) / pieces
    side = rng.choice((-1, 1))
    pw = w * rng.uniform(0.65, 0.75)
    for k in range(pieces):
        off = side * (w - pw) / 2
        lay.box(off - pw / 2, off + pw / 2, z0 + k * span - (0 if k == 0 else 1), z0 + (k + 1) * span)
        side = -side


def lanes(lay, rng, z0, z1):
    """Walls along the way split it into lanes, broken by openings to cross over."""
    w = lay.width
    lay.box(-w / 2, w / 2, z0, z1)
    xs = [rng.uniform(-w / 2 + 4, -2), rng.uniform(2, w / 2 - 4)] if rng.random() < 0.6 else [rng.uniform(-1.5, 1.5)]
    for x in xs:
        z = z0 + rng.uniform(1, 3)
        while z < z1 - 3:
            run = min(z1 - z, rng.uniform(5, 9))
            lay.walls.append((round(x, 2), round(z + run / 2, 2), 0.5, round(run, 2)))
            z += run + rng.uniform(4, 6)


def yard(lay, rng, z0, z1):
    """Walls across the way with a gate in each, the gates never in line."""
    w = lay.width
    lay.box(-w / 2, w / 2, z0, z1)
    count = 1 if z1 - z0 < 26 else 2
    gx = rng.uniform(-2.5, 2.5)
    for k in range(count):
        z = z0 + (z1 - z0) * (k + 1) / (count + 1)
        gate = rng.uniform(5, 6.5)
        left = (-w / 2 + 1.5, gx - gate / 2)
        right = (gx + gate / 2, w / 2 - 1.5)
        for a, b in (left, right):
            if b - a > 0.8:
                lay.walls.append((round((a + b) / 2, 2), round(z, 2), round(b - a, 2), 0.5))
        gx = -gx if abs(gx) > 1 else gx + rng.choice((-2, 2))


def crossing(lay, rng, z0, z1):
    """A narrow way with a wide cross arm half way along it."""
    w = lay.width
    lane = max(10.0, w - rng.uniform(2, 4))
    arm = w + rng.uniform(6, 10)
    a = z0 + (z1 - z0) * rng.uniform(0.35, 0.5)
    b = a + rng.uniform(6, 9)
    lay.box(-lane / 2, lane / 2, z0, z1)
    lay.box(-arm / 2, arm / 2, a, b)


def pillars(lay, rng, z0, z1):
    """A wide field of cover blocks, room between them to pass."""
    w = lay.width
    lay.box(-w / 2, w / 2, z0, z1)
    z = z0 + rng.uniform(3, 5)
    while z < z1 - 3:
        for x in (rng.uniform(-w / 2 + 2.5, -2.5), rng.uniform(2.5, w / 2 - 2.5)):
            if rng.random() < 0.7:
                size = rng.uniform(1.2, 2.0)
                lay.blocks.append((round(x, 2), round(z, 2), round(size, 2), round(size, 2)))
        z += rng.uniform(6, 9)


def bays(lay, rng, z0, z1):
    """A lane with bays opening off it, one side then the other."""
    lane = rng.uniform(9, 11)
    lay.box(-lane / 2, lane / 2, z0, z1)
    z, side = z0 + rng.uniform(1, 4), rng.choice((-1, 1))
    while z < z1 - 6:
        deep = rng.uniform(4, 6)
        run = rng.uniform(6, 9)
        x0, x1 = (lane / 2 - 0.5, lane / 2 + deep) if side > 0 else (-lane / 2 - deep, -lane / 2 + 0.5)
        lay.box(x0, x1, z, min(z1, z + run))
        z += run + rng.uniform(3, 6)
        side = -side


FAMILIES = [
    ("open", open_field, (14, 18)), ("narrows", narrows, (14, 18)), ("chasm", chasm, (14, 18)),
    ("islands", islands, (14, 18)), ("side pits", side_pits, (15, 18)), ("ring", ring, (15, 18)),
    ("fork", fork, (14, 18)), ("zigzag", zigzag, (16, 20)), ("lanes", lanes, (15, 18)),
    ("yard", yard, (15, 18)), ("crossing", crossing, (14, 16)), ("pillars", pillars, (18, 22)),
    ("bays", bays, (14, 16)),
]


def family_of(index):
    """Families take turns, shuffled in rounds so that neighbours differ but each keeps coming back."""
    round_no, k = divmod(index, len(FAMILIES))
    order = list(range(len(FAMILIES)))
    random.Random(7717 + round_no).shuffle(order)
    return order[k]


def make_layout(index, length, rng, width=None):
    name, builder, (w0, w1) = FAMILIES[family_of(index)]
    lay = Layout(name, width or round(rng.uniform(w0, w1) / 2) * 2, length)
    return _frame(lay, lambda z0, z1: builder(lay, rng, z0, z1))


# ---------------------------------------------------------------- the threat budget
# What each enemy, piece and hazard is worth to the player's danger. A level spends its budget on
# them; the budget rises along the levels with a rest after each run of hard ones.
COST = {
    "Enemies/Watcher": 0.6, "Enemies/SwordRunner": 1.0, "Enemies/Gunner": 1.2, "Enemies/Thrower": 1.5,
    "Enemies/HomingGunner": 1.8, "Enemies/FireBreather": 2.0, "Enemies/SpinTop": 2.4, "Enemies/Ninja": 2.6,
    "Enemies/ShurikenThrower": 2.0, "Enemies/BallThrower": 2.0, "Enemies/MissileTrap": 2.4,
    "Enemies/Tank": 2.8, "Enemies/RifleTurret": 2.4, "Enemies/BilletGunner": 2.2,
    "Enemies/BilletShuriken": 2.6, "Enemies/BilletFireBreather": 2.4, "Enemies/EnemyBase": 3.5,
    "Enemies/GiantBoss": 6.0, "Enemies/RobotBoss": 8.0,
    "fire": 0.6, "spikeball": 0.3, "sonic": 0.5, "trap": -0.3, "fever": -1.0, "pad": 0.0, "portal": -0.5,
}
# An enemy of a later wave costs more: the player meets it tired and with the floor full.
WAVE_FACTOR = (1.0, 1.1, 1.2)
# Per wave at most this many of the two that kill the bot and careless players most.
CAPS = {"Enemies/Ninja": 1, "Enemies/SpinTop": 1}
WEIGHT = {"Enemies/Ninja": 0.45, "Enemies/SpinTop": 0.5}
REST_CYCLE = (0.92, 1.0, 1.06, 1.12, 1.17, 0.8)   # four levels climbing, a peak, a rest
FAST_FIRST = 120        # from here the shooters' attacks come faster
FAST_MOST = 0.88        # at the last level they wait this much of their time between attacks


def budget(index):
    """The level's threat budget: rising steadily, in cycles of climb, peak and rest."""
    return round((6.5 + 0.16 * index) * REST_CYCLE[index % len(REST_CYCLE)], 2)


def attack_factor(index):
    if index < FAST_FIRST:
        return 1.0
    return round(1 - (1 - FAST_MOST) * (index - FAST_FIRST) / (187 - FAST_FIRST), 3)


def distance(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])
