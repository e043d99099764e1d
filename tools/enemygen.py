#!/usr/bin/env python3
"""Builds the enemy templates assets/Enemies/*.json and the projectiles and effects they use.

Every enemy shares one humanoid: a root that the controller moves (kinematic body, capsule, the
limb slicer's LimbSliceable and LimbRagdoll), bones laid out as the enemy animator expects (Body,
Body/Head, Body/ArmL, Body/ArmR/HandR, LegL, LegR), each with a kinematic body and a collider so
that it falls as a ragdoll, and the meshes (the limb slicer's parts) on children of the bones so
that a bone's own scale stays 1 and the animator's turns never shear.
A held weapon is a child of the root that follows a socket under the right hand: it carries
its own mesh, so that it can drop as debris on its own when the enemy is cut apart.

    tools/enemygen.py            write every file
    tools/enemygen.py --check    exit 1 when a committed file differs from what would be written
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402
from genfiles import comp, entity  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


def mesh(name, shape, material, position, scale, rotation=None, **extra):
    extra.setdefault("layer", "Enemy")
    return entity(name, position, rotation, scale,
                  [comp("MeshFilter", mesh=shape), comp("MeshRenderer", materials=[material])], **extra)


def kinematic_body():
    return comp("Rigidbody", isKinematic=True, useGravity=True)


def bone(name, position, collider, meshes, children=()):
    return entity(name, position, components=[kinematic_body(), collider],
                  children=list(meshes) + list(children), layer="Enemy")


def part(name, shape, material, position, scale):
    """A mesh the limb slicer turns into (part of) a piece."""
    m = mesh(name, shape, material, position, scale)
    m["components"].append(comp("LimbPart"))
    return m


def humanoid(skin, body_mat, hand_children=(), head_children=()):
    """The bones. The torso turns about its middle, so that a cut through the waist crosses the
    torso and both arms; the arms and legs hang along -Y from their pivots."""
    arm_collider = comp("BoxCollider", center=[0, -0.33, 0], size=[0.16, 0.64, 0.16])
    leg_collider = comp("BoxCollider", center=[0, -0.47, 0], size=[0.2, 0.9, 0.22])
    head = bone("Head", [0, 0.45, 0], comp("SphereCollider", center=[0, 0.28, 0], radius=0.25),
                [part("HeadMesh", "sphere", skin, [0, 0.28, 0], [0.5, 0.55, 0.5])], head_children)
    arm_l = bone("ArmL", [-0.4, 0.4, 0], arm_collider,
                 [part("ArmLMesh", "cube", body_mat, [0, -0.33, 0], [0.18, 0.68, 0.18])])
    hand = entity("HandR", [0, -0.7, 0], children=list(hand_children))
    arm_r = bone("ArmR", [0.4, 0.4, 0], arm_collider,
                 [part("ArmRMesh", "cube", body_mat, [0, -0.33, 0], [0.18, 0.68, 0.18])], [hand])
    body = bone("Body", [0, 1.35, 0], comp("BoxCollider", size=[0.56, 0.76, 0.36]),
                [part("Torso", "cube", body_mat, [0, 0, 0], [0.6, 0.8, 0.4])], [head, arm_l, arm_r])
    legs = [bone(n, [x, 0.95, 0], leg_collider,
                 [part(n + "Mesh", "cube", body_mat, [0, -0.47, 0], [0.22, 0.94, 0.25])])
            for n, x in (("LegL", -0.18), ("LegR", 0.18))]
    return [body] + legs


MUZZLE_FLASH = comp(
    "ParticleSystem", playOnAwake=False, looping=False, duration=0.1, startLifetime=0.15, startSpeed=4,
    startSize=0.3, startColor="#FFF176", endColor="#FF6F0000", rateOverTime=0, burstCount=14, coneAngle=20,
    simulationSpace="World", additive=True)


# How a blade sits in the hand: its long axis (the weapon's +Z) as a turn of the hand, and the
# direction from the hand to the blade's middle. The arms hang along -Y from the shoulders.
GRIPS = {
    # along the arm: pointing down at rest, straight ahead when the strike raises the arm
    "down": ([90, 0, 0], (0, -1, 0)),
    # out to the right, sweeping a circle while the enemy spins
    "side": ([0, 90, 0], (1, 0, 0)),
}


def sword(power, length=1.0, grip="down"):
    """The trigger box is the blade; the socket under the hand sits at the blade's middle."""
    rotation, d = GRIPS[grip]
    half = length / 2 + 0.05
    socket = entity("SwordSocket", [round(d[0] * half, 3), round(d[1] * half, 3), round(d[2] * half, 3)],
                    rotation=rotation)
    weapon = mesh("Sword", "cube", "Materials/Sword", [0, 1.2, 0.5], [0.08, 0.1, length])
    weapon["components"] += [comp("BoxCollider", isTrigger=True),
                             comp("WeaponFollowPosAndRot", target="Body/ArmR/HandR/SwordSocket", power=power)]
    return socket, weapon


def gun():
    """Points where the arm points when the enemy aims (the hand's -Y); the muzzle at its end."""
    # A little below the hand when aiming (the hand's -Z then points down): shots fly at chest height.
    socket = entity("GunSocket", [0, -0.15, -0.2], rotation=[90, 0, 0])
    weapon = mesh("Gun", "cube", "Materials/Gun", [0, 1.2, 0.5], [0.12, 0.18, 0.55])
    # No collider while held: a gun hurts by what it fires, never by touch. It gets one when it drops.
    weapon["components"] += [comp("WeaponFollowPosAndRot", target="Body/ArmR/HandR/GunSocket", power=3)]
    weapon["children"] = [entity("Muzzle", [0, 0, 0.6], components=[MUZZLE_FLASH])]
    return socket, weapon


def enemy(name, controller, weapon=None, skin="Materials/EnemySkin", body_mat="Materials/EnemyBody",
          hat=None, hand_extra=(), scale=1.0, loose_pieces=False):
    """A whole enemy. `controller` holds the variant's fields; the common ones are filled here."""
    hand_children = list(hand_extra)
    children = []
    fields = {"anim": "."}
    if weapon:
        socket, held = weapon
        hand_children.append(socket)
        children.append(held)
        fields["weaponMesh"] = held["name"]
        if held["name"] == "Gun":
            fields["launchProj"] = "Gun/Muzzle"
            fields["muzzleFlash"] = "Gun/Muzzle"
    head_children = []
    if hat:
        head_children.append(hat)
        fields["objectsToFall"] = ["Body/Head/" + hat["name"]]
    fields.update(controller)
    root = entity(
        name, scale=[scale] * 3, tag="Enemy", layer="Enemy",
        components=[
            comp("EnnemyController", **fields),
            comp("Animator", controller="Animators/Enemy"),
            comp("Rigidbody", isKinematic=True, useGravity=False),
            comp("CapsuleCollider", center=[0, 1.15, 0], radius=0.35, height=2.3),
            # Cut pieces go to the layer the blade searches again (large cut pieces).
            # What falls below the cut topples away from the blade, so no pair of legs stays
            # standing where the enemy stood.
            comp("LimbSliceable", pieceLayer=9, pieceMass=1, separationSpeed=2.5, toppleSpeed=4),
            comp("LimbRagdoll", ragdollPieces=loose_pieces),
        ],
        children=humanoid(skin, body_mat, hand_children, head_children) + children)
    return root


def helmet(material="Materials/Helmet"):
    return mesh("Helmet", "sphere", material, [0, 0.42, 0], [0.56, 0.3, 0.56], layer="Enemy")


def crown():
    return mesh("Crown", "cylinder", "Materials/Crown", [0, 0.6, 0], [0.4, 0.08, 0.4], layer="Enemy")


def missile(name, component, material, pieces):
    """A projectile on the cuttable layer (the blade can split it); a trigger sphere on a kinematic
    body meets static props as well as bodies. Debris pieces, if any, are its first children."""
    children = []
    for i, z in enumerate(pieces):
        piece = mesh("Piece%d" % i, "cube", material, [0, 0, z], [1, 1, 0.5], active=False, layer="Debris")
        piece["components"] += [comp("Rigidbody", mass=1), comp("BoxCollider")]
        children.append(piece)
    return entity(name, scale=[0.22, 0.22, 0.6], layer="Cuttable", components=[
        comp("MeshFilter", mesh="sphere"),
        comp("MeshRenderer", materials=[material]),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("SphereCollider", isTrigger=True, radius=0.5),
        component,
        # A glowing wake left in the world behind it, so a shot reads at a glance against any
        # ground, frozen in mid-air like the projectile while the thumb is lifted. On the root,
        # since the first children are the debris pieces.
        comp("ParticleSystem", simulationSpace="World", rateOverTime=0, rateOverDistance=14,
             startLifetime=0.45, startSpeed=0, startSize=0.55, sizeOverLifetime=[[0, 1], [1, 0]],
             startColor="#FFF3B0FF", endColor="#FF572200", additive=True, maxParticles=80),
    ], children=children)


def fire_breather(common):
    """Sweeps a flame across the floor in front of it; where the flame meets the ground it leaves
    fire floors (assets/Hazards/FireFloor, tools/hazardgen.py). The nozzle points down and ahead."""
    socket, nozzle = gun()
    nozzle["name"] = "Nozzle"
    nozzle["components"][-1]["fields"]["target"] = "Body/ArmR/HandR/GunSocket"
    flame = comp("ParticleSystem", playOnAwake=False, looping=True, startLifetime=0.45, startSpeed=6,
                 startSize=0.45, sizeOverLifetime=[[0, 0.5], [1, 1.6]], startColor="#FFD54F",
                 endColor="#E6511900", rateOverTime=60, coneAngle=10, simulationSpace="World", additive=True)
    nozzle["children"] = [entity("Flame", [0, 0, 0.6], rotation=[28, 0, 0], components=[flame])]
    return enemy("FireBreather", dict(common, flammeEnnemy=True, rangeDetectPlayer=12, timeBetweenAttack=3,
                                      speedRotation=3, fireFXShoot="Hazards/FireFloor",
                                      timeBetweenInstantiateFire=0.15, directionTurnFireFirst=30,
                                      timeTurnFireFirst=0.6, muzzleFlash="Nozzle/Flame"),
                 (socket, nozzle), body_mat="Materials/Palette/Crimson", hat=helmet())


def smoke(**fields):
    """Smoke after a blast: soft grey puffs (tools/smokegen.py draws the picture), alpha-blended so
    they veil what is behind them without glowing, that swell, drift up and fade out."""
    base = dict(playOnAwake=True, looping=False, duration=0.3, startLifetime=1.5, startSpeed=1.6, startSize=1.1,
                sizeOverLifetime=[[0, 0.45], [0.3, 1.2], [1, 2.2]], startColor="#8A8A8AB0", endColor="#C8C8C800",
                gravityModifier=-0.04, rateOverTime=0, burstCount=12, coneAngle=180, shapeRadius=0.25,
                simulationSpace="World", texture="Effects/Smoke")
    base.update(fields)
    return comp("ParticleSystem", **base)


def files():
    out = {}
    explosion = "Effects/Explosion"
    # A short bright fireball, then smoke. The smoke lives longest, so it is the root and removes
    # the whole effect when it is done.
    fire = entity("Fire", components=[comp(
        "ParticleSystem", playOnAwake=True, looping=False, duration=0.2, startLifetime=0.35, startSpeed=5,
        startSize=0.6, sizeOverLifetime=[[0, 0.7], [1, 1.3]], startColor="#FFE082", endColor="#FF6F0000",
        rateOverTime=0, burstCount=30, coneAngle=180, simulationSpace="World", additive=True)])
    out["Effects/Explosion"] = entity("Explosion", components=[smoke(stopAction="Destroy")], children=[fire])
    out["Projectiles/Missile"] = missile(
        "Missile", comp("Missile", speed=7, explodeFX=explosion), "Materials/Missile", (0.25, -0.25))
    out["Projectiles/HomingMissile"] = missile(
        "HomingMissile", comp("FollowerMissile", speed=6, explodeFX=explosion, speedRotation=2.5,
                              waitTimeBeforeFollowMin=0.3, waitTimeBeforeFollowMax=0.8),
        "Materials/HomingMissile", ())
    out["Projectiles/ThrownObject"] = entity("ThrownObject", layer="Cuttable", components=[
        comp("MeshFilter", mesh="sphere"),
        comp("MeshRenderer", materials=["Materials/Rock"]),
        comp("Rigidbody", mass=1, freezePositionX=True, freezePositionY=True, freezePositionZ=True,
             freezeRotationX=True, freezeRotationY=True, freezeRotationZ=True),
        comp("SphereCollider", isTrigger=True, radius=0.5),
        comp("Missile", speed=7, explodeFX=explosion, isThrowingObject=True, dir=[12, 0, 0], speedRot=40,
             timeToFall=1.8),
    ], scale=[0.6, 0.6, 0.6])

    common = {"speedRotation": 5, "timeBetweenAttack": 1.5, "rangeDetectPlayer": 16}
    out["Enemies/SwordRunner"] = enemy("SwordRunner", dict(common, swordEnnemy=True, speedRun=3.5),
                                       sword(6), hat=helmet())
    shooter = dict(common, gunEnnemy=True, speedRotation=3, timeBetweenAttack=2.5, rangeDetectPlayer=30,
                   nbrMissileShootSameTime=1)
    out["Enemies/Gunner"] = enemy("Gunner", dict(shooter, missileShoot="Projectiles/Missile"), gun(),
                                  hat=helmet("Materials/Cap"))
    out["Enemies/HomingGunner"] = enemy(
        "HomingGunner", dict(shooter, missileShoot="Projectiles/HomingMissile", timeBetweenAttack=3),
        gun(), body_mat="Materials/EnemyHoming", hat=helmet("Materials/Cap"))
    out["Enemies/Ninja"] = enemy("Ninja", dict(common, ninjaEnnemy=True, speedRun=2.5, rangeDetectPlayer=22,
                                               timeBetweenAttack=2), sword(6, 1.2),
                                 body_mat="Materials/Ninja")
    # The top's blade is short: the circle it sweeps stays inside the player's reach, so a player who
    # runs straight in cuts the top before its blade comes round.
    out["Enemies/SpinTop"] = enemy("SpinTop", dict(common, spinEnnemy=True, speedRun=2, dirr=[0, 720, 0],
                                                   speeddT=1), sword(8, 0.35, "side"), body_mat="Materials/SpinTop",
                                   hat=helmet())
    rock = mesh("Rock", "sphere", "Materials/Rock", [0, -0.2, 0], [0.35, 0.35, 0.35])
    out["Enemies/Thrower"] = enemy(
        "Thrower", dict(common, throwObject=True, missileShoot="Projectiles/ThrownObject", rangeDetectPlayer=20,
                        timeBetweenAttack=2, speedRotation=3, throwMesh="Body/ArmR/HandR/Rock",
                        launchProj="Body/ArmR/HandR/Rock"),
        None, body_mat="Materials/Thrower", hand_extra=[rock])
    out["Enemies/FireBreather"] = fire_breather(common)
    # A watcher stands guard (over a hostage, on a safe area): cut, it falls apart part by part,
    # since a lower half kept whole would stay on its legs and read as the guard still there.
    out["Enemies/Watcher"] = enemy("Watcher", dict(common, speedRotation=2), sword(5), hat=helmet(),
                                   loose_pieces=True)
    out["Enemies/GiantBoss"] = enemy(
        "GiantBoss", dict(shooter, missileShoot="Projectiles/HomingMissile", nbrMissileShootSameTime=2,
                          isBossFollowMissile=True, timeBetweenAttack=2.5, rangeDetectPlayer=45, speedRotation=2),
        gun(), body_mat="Materials/EnemyBoss", hat=crown(), scale=2.5, loose_pieces=True)
    second_family(out, explosion, common)
    return out


# ---------------------------------------------------------------- the second family
# Shurikens and balls that bounce, enemies with a separate cuttable body (billets), turrets and
# bases. Turrets and billet bodies stand on the cuttable layer: the blade's mesh slicer cuts them,
# and their end is what kills them. None is tagged "Cuttable": their own missiles would explode on
# them as they leave the muzzle.


def shuriken():
    """A free body without gravity, launched by its thrower; the root has no mesh, so a cut that
    finds it cannot make halves: its two blades (two levels down, as the component expects) fly
    apart instead."""
    blades = [mesh("Blade" + k, "cube", "Materials/Shuriken", [0, 0, 0], [1.0, 0.06, 0.22], rotation=[0, yaw, 0],
                   layer="Debris") for k, yaw in (("A", 45), ("B", -45))]
    hub = mesh("Hub", "cylinder", "Materials/ShurikenHub", [0, 0, 0], [0.22, 0.05, 0.22], layer="Debris")
    spinner = entity("Blades", children=blades + [hub], layer="Cuttable")
    model = entity("Model", components=[comp("SimpleRotation", speed=900, dir=[0, 1, 0])], children=[spinner],
                   layer="Cuttable")
    return entity("Shuriken", layer="Cuttable", components=[
        comp("Rigidbody", mass=0.2, useGravity=False, drag=0, angularDrag=0, freezeRotationX=True,
             freezeRotationY=True, freezeRotationZ=True),
        comp("SphereCollider", radius=0.35),
        comp("BouncyMissile", minVelocity=9, explodeFX="Effects/Explosion", colliderShuriken="."),
    ], children=[model])


def ball():
    """A heavy rolling ball that leaves burning floor patches along its path."""
    return entity("Ball", layer="Cuttable", scale=[0.8, 0.8, 0.8], components=[
        comp("MeshFilter", mesh="sphere"),
        comp("MeshRenderer", materials=["Materials/Ball"]),
        comp("Rigidbody", mass=1, drag=0.1, angularDrag=0.2),
        comp("SphereCollider", radius=0.5),
        comp("BounceBall", letFireFloor=True, fireFx="Hazards/FireFloor", timeBetweenInstantiateFire=0.3),
    ], children=[mesh("Band", "cylinder", "Materials/BallBand", [0, 0, 0], [1.02, 0.12, 1.02], layer="Cuttable")])


def turret_body(name, component, material, size, parts, layer="Cuttable"):
    """A turret: a kinematic box body on the cuttable layer that the blade cuts (the root's own
    mesh, of `size`), with the moving parts as children. Parts are given in world units about the
    root's centre and are turned into the root's local units here; none is turned, so the root's
    uneven scale never shears them."""
    def local(e):
        # Groups below the root keep scale 1, so at every depth offsets and sizes are in the
        # root's scaled frame: each is divided by the root's scale.
        e = dict(e)
        if "position" in e:
            e["position"] = [round(v / k, 4) for v, k in zip(e["position"], size)]
        if "scale" in e:
            e["scale"] = [round(v / k, 4) for v, k in zip(e["scale"], size)]
        if "children" in e:
            e["children"] = [local(c) for c in e["children"]]
        return e

    return entity(name, tag="Enemy", layer=layer, components=[
        comp("MeshFilter", mesh="cube"),
        comp("MeshRenderer", materials=[material]),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider"),
        component,
    ], scale=size, children=[local(p) for p in parts])


def barrel(material, length, at, thickness, muzzle_children=()):
    """A square barrel along +Z from `at`; the muzzle at its far end. The barrel group is what
    recoils (the muzzle's parent). World units about the turret's centre."""
    muzzle = entity("Muzzle", [0, 0, length + 0.1], components=[MUZZLE_FLASH], children=list(muzzle_children))
    return entity("Barrel", at, children=[
        mesh("Tube", "cube", material, [0, 0, length / 2], [thickness, thickness, length], layer="Cuttable"),
        muzzle,
    ])


def billet(name, controller, weapon_kind, body_mat, log_mat="Materials/Billet"):
    """A billet enemy: a figure the enemy animator poses (bones without bodies: nothing touches
    it) beside a log that follows its torso and is what the blade cuts. The head, arms and legs
    drop as loose debris when the log is cut."""
    def limb(n, pos, shape, scale):
        return mesh(n + "Mesh", shape, body_mat, pos, scale)
    head = entity("Head", [0, 0.75, 0], children=[mesh("HeadMesh", "sphere", "Materials/EnemySkin", [0, 0.22, 0],
                                                       [0.5, 0.55, 0.5])])
    arm_l = entity("ArmL", [-0.52, 0.35, 0], children=[limb("ArmL", [0, -0.33, 0], "cube", [0.18, 0.68, 0.18])])
    hand = entity("HandR", [0, -0.7, 0])
    arm_r = entity("ArmR", [0.52, 0.35, 0], children=[limb("ArmR", [0, -0.33, 0], "cube", [0.18, 0.68, 0.18]),
                                                      hand])
    body = entity("Body", [0, 1.35, 0], children=[head, arm_l, arm_r])
    legs = [entity(n, [x, 0.95, 0], children=[limb(n, [0, -0.47, 0], "cube", [0.22, 0.94, 0.25])])
            for n, x in (("LegL", -0.2), ("LegR", 0.2))]
    fields = {"anim": "Enemy", "objectsToFall": ["Enemy/Body/Head/HeadMesh", "Enemy/Body/ArmL/ArmLMesh",
                                                 "Enemy/Body/ArmR/ArmRMesh", "Enemy/LegL/LegLMesh",
                                                 "Enemy/LegR/LegRMesh"]}
    children = []
    if weapon_kind == "gun":
        hand["children"] = [entity("GunSocket", [0, -0.15, -0.2], rotation=[90, 0, 0])]
        held = mesh("Gun", "cube", "Materials/Gun", [0, 1.2, 0.5], [0.12, 0.18, 0.55])
        held["components"] += [comp("WeaponFollowPosAndRot", target="Enemy/Body/ArmR/HandR/GunSocket", power=3)]
        held["children"] = [entity("Muzzle", [0, 0, 0.6], components=[MUZZLE_FLASH])]
        children.append(held)
        fields.update(weaponMesh="Enemy/Gun", launchProj="Enemy/Gun/Muzzle", muzzleFlash="Enemy/Gun/Muzzle")
    elif weapon_kind == "hand":
        # Throws from its open hand, in front of the log (a shuriken must not start inside it).
        hand["children"] = [entity("Throw", [0, -0.1, 0.55], components=[MUZZLE_FLASH])]
        fields.update(launchProj="Enemy/Body/ArmR/HandR/Throw", muzzleFlash="Enemy/Body/ArmR/HandR/Throw")
    elif weapon_kind == "flame":
        flame = comp("ParticleSystem", playOnAwake=False, looping=True, duration=1, startLifetime=0.5, startSpeed=9,
                     startSize=0.5, sizeOverLifetime=[[0, 0.4], [1, 1.6]], startColor="#FFCA28",
                     endColor="#D84315", rateOverTime=60, burstCount=0, coneAngle=12, simulationSpace="World",
                     additive=True)
        head["children"].append(entity("Flame", [0, 0.15, 0.3], rotation=[12, 0, 0], components=[flame]))
        fields.update(launchProj="Enemy/Body/Head/Flame", muzzleFlash="Enemy/Body/Head/Flame")
    fields.update(controller)
    figure = entity("Enemy", tag="Enemy", layer="Enemy", components=[
        comp("BilletEnnemy", **fields),
        comp("Animator", controller="Animators/Enemy"),
    ], children=[body] + legs + children)
    log = entity("Billet", [0, 1.35, 0], scale=[0.78, 0.62, 0.62], layer="Cuttable", tag="Enemy", components=[
        comp("MeshFilter", mesh="cylinder"),
        comp("MeshRenderer", materials=[log_mat]),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", size=[1, 2, 1]),
        comp("SetMaterialWhenCut", matCut="Materials/CutWood"),
        comp("BilletFollow", billetTransformToFollow="Enemy/Body"),
    ])
    return entity(name, children=[figure, log])


def second_family(out, explosion, common):
    out["Projectiles/Shuriken"] = shuriken()
    out["Projectiles/Ball"] = ball()
    out["Props/ArenaWall"] = entity("ArenaWall", [0, 0.6, 0], scale=[0.5, 1.2, 1], layer="Default", components=[
        comp("MeshFilter", mesh="cube"), comp("MeshRenderer", materials=["Materials/ArenaWall"]),
        comp("BoxCollider")])

    # Shurikens fly level at the thrower's hand height; the volley of three fans out to the walls.
    out["Enemies/ShurikenThrower"] = enemy(
        "ShurikenThrower", dict(common, shurikenMode=True, missileShoot="Projectiles/Shuriken",
                                nbrMissileShootSameTime=3, timeLaunch=0.9, timeBetweenAttack=4.5,
                                rangeDetectPlayer=22, speedRotation=3, launchProj="Body/ArmR/HandR/Throw",
                                muzzleFlash="Body/ArmR/HandR/Throw"),
        None, body_mat="Materials/ShurikenThrower", hat=helmet("Materials/Ninja"),
        hand_extra=[entity("Throw", [0, -0.1, 0.6], components=[MUZZLE_FLASH])])

    flash = {"muzzleFlash": "Barrel/Muzzle", "launchProj": "Barrel/Muzzle"}
    # The tank: a hull on two tracks, a dome and a long barrel.
    tank_parts = [
        mesh("Dome", "sphere", "Materials/TankDark", [0, 0.45, -0.1], [0.9, 0.5, 1.0], layer="Cuttable"),
        barrel("Materials/TankDark", 1.3, [0, 0.5, 0.3], 0.16),
        mesh("TrackL", "cube", "Materials/TankDark", [-0.85, -0.2, 0], [0.32, 0.4, 2.3], layer="Cuttable"),
        mesh("TrackR", "cube", "Materials/TankDark", [0.85, -0.2, 0], [0.32, 0.4, 2.3], layer="Cuttable"),
    ]
    out["Enemies/Tank"] = dict(turret_body("Tank", comp(
        "TankMovement", missileShoot="Projectiles/Missile", timeBetweenAttack=3, rangeDetectPlayer=26,
        nbrMissileShootSameTime=2, speedRotation=1.5, speedRun=1.6, rangeToShoot=13, **flash),
        "Materials/Tank", [1.5, 0.6, 2.1], tank_parts), position=[0, 0.45, 0])

    def loaded(size):
        return [mesh("Loaded", "sphere", "Materials/Missile", [0, 0, 0], size, layer="Cuttable")]
    trap_parts = [
        mesh("Head", "cube", "Materials/TrapDark", [0, 0.6, 0], [0.9, 0.45, 0.9], layer="Cuttable"),
        barrel("Materials/TrapDark", 0.7, [0, 0.6, 0.45], 0.32, loaded([0.22, 0.22, 0.5])),
    ]
    trap = comp("TrapThrowMissile", missileShoot="Projectiles/Missile", timeBetweenAttack=3.2, rangeDetectPlayer=24,
                nbrMissileShootSameTime=1, speedRotation=2, muzzleFlash="Barrel/Muzzle",
                launchProj="Barrel/Muzzle/Loaded")
    out["Enemies/MissileTrap"] = dict(turret_body("MissileTrap", trap, "Materials/Trap", [1.2, 0.8, 1.2],
                                                  trap_parts), position=[0, 0.4, 0])
    rifle_parts = [
        mesh("Head", "cube", "Materials/RifleDark", [0, 0.65, 0], [0.55, 0.35, 0.8], layer="Cuttable"),
        barrel("Materials/RifleDark", 1.2, [0, 0.7, 0.4], 0.1, loaded([0.12, 0.12, 0.3])),
    ]
    rifle = comp("TrapThrowMissile", missileShoot="Projectiles/Missile", timeBetweenAttack=2.4, rangeDetectPlayer=22,
                 nbrMissileShootSameTime=1, speedRotation=2.5, isRifle=True, muzzleFlash="Barrel/Muzzle",
                 launchProj="Barrel/Muzzle/Loaded")
    out["Enemies/RifleTurret"] = dict(turret_body("RifleTurret", rifle, "Materials/Rifle", [0.7, 1.0, 0.7],
                                                  rifle_parts), position=[0, 0.5, 0])

    # The ball thrower: a squat body with a scoop arm; the scoop (its weapon) drops when it is cut.
    arm = entity("Arm", [0, 0.5, 0.4], children=[
        mesh("Scoop", "cube", "Materials/BallThrowerDark", [0, 0, 0.5], [0.4, 0.15, 1.0], layer="Cuttable"),
        entity("Muzzle", [0, 0.3, 1.35], components=[MUZZLE_FLASH])])
    out["Enemies/BallThrower"] = dict(turret_body("BallThrower", comp(
        "BallThrower", missileShoot="Projectiles/Ball", timeBetweenAttack=3.5, rangeDetectPlayer=26,
        nbrMissileShootSameTime=1, speedRotation=2, rangeToShoot=20, forceThrow=5.5, weaponMesh="Arm/Scoop",
        launchProj="Arm/Muzzle", muzzleFlash="Arm/Muzzle"),
        "Materials/BallThrower", [1.3, 0.9, 1.3], [arm]), position=[0, 0.45, 0])

    out["Enemies/BilletGunner"] = billet("BilletGunner", dict(
        common, gunEnnemy=True, missileShoot="Projectiles/Missile", nbrMissileShootSameTime=1, speedRotation=3,
        timeBetweenAttack=2.8, rangeDetectPlayer=28), "gun", "Materials/BilletBody")
    out["Enemies/BilletShuriken"] = billet("BilletShuriken", dict(
        common, shurikenMode=True, missileShoot="Projectiles/Shuriken", nbrMissileShootSameTime=1, timeLaunch=1,
        timeBetweenAttack=4, rangeDetectPlayer=22, speedRotation=3), "hand", "Materials/BilletNinja")
    # Breathes a sweeping flame that leaves burning floor patches where it meets the ground.
    out["Enemies/BilletFireBreather"] = billet("BilletFireBreather", dict(
        common, flammeEnnemy=True, fireFXShoot="Hazards/FireFloor", timeBetweenAttack=4, rangeDetectPlayer=14, speedRotation=2,
        directionTurnFireFirst=30, timeTurnFireFirst=0.6, timeBetweenInstantiateFire=0.25), "flame",
        "Materials/BilletFire")

    # The base: a bunker with a door; sword runners step out of it toward the player.
    door = mesh("Door", "cube", "Materials/BaseDoor", [0, -0.15, 0.5], [0.5, 0.7, 0.05], layer="Default")
    flag = mesh("Flag", "cube", "Materials/BaseFlag", [0.3, 1.1, 0], [0.5, 0.3, 0.03], layer="Default")
    pole = mesh("Pole", "cylinder", "Materials/BaseDoor", [0, 0.85, 0], [0.05, 0.45, 0.05], layer="Default")
    out["Enemies/EnemyBase"] = entity("EnemyBase", [0, 1.1, 0], scale=[3, 2.2, 2.4], layer="Default", components=[
        comp("MeshFilter", mesh="cube"),
        comp("MeshRenderer", materials=["Materials/Base"]),
        comp("BoxCollider"),
        comp("EnemyBase", ennemyToSpawn="Enemies/SwordRunner", spawnPos="SpawnPos", timeBetweenSpawn=4.5,
             rangeDetect=18),
    ], children=[door, flag, pole, entity("SpawnPos", [0, -0.5, 0.95])])


def hostage():
    """A person to keep alive: the humanoid on the Hostage layer (its kinematic bones fall as a
    ragdoll when it dies), the animator's scared and happy poses, a spinning "!" above its head
    while it still needs rescue, and a speech bubble. Captors, cages and safe areas are placed by
    the levels."""
    root = enemy("Hostage", {}, None, skin="Materials/HostageSkin", body_mat="Materials/HostageShirt")
    hostage_layer(root)
    root["tag"] = "Hostage"
    root["components"] = [
        comp("Hostage", anim=".", speedRotation=4, safeObj="SafeMarker", talkObj="Talk", txt_talk="Talk/Bubble/Label",
             canTalk=True, listTalk=["救命啊！", "快来救我！", "别砍到我！", "我好害怕……", "英雄，救救我！"]),
        comp("Animator", controller="Animators/Hostage"),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("CapsuleCollider", center=[0, 1.15, 0], radius=0.35, height=2.3),
    ]
    marker = entity("SafeMarker", [0, 2.75, 0], components=[comp("SimpleRotation", speed=120, dir=[0, 1, 0])],
                    children=[mesh("Bar", "cube", "Materials/SafeMarker", [0, 0.22, 0], [0.14, 0.4, 0.14], layer="Default"),
                              mesh("Dot", "sphere", "Materials/SafeMarker", [0, -0.12, 0], [0.16, 0.16, 0.16],
                                   layer="Default")])
    # The bubble is drawn by the UI over the hostage's head (a canvas of its own, under the HUD).
    talk = entity("Talk", components=[comp("Canvas", sortingOrder=-1)], children=[
        entity("Bubble", components=[comp("RectTransform", sizeDelta=[230, 52]),
                                     comp("WorldFollowLabel", anchor=".", offset=[0, 5.2, 0]),
                                     comp("Image", color="#FFFFFFE0", raycastTarget=False)],
               children=[entity("Label", components=[
                   comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                   comp("Text", fontSize=26, alignment="MiddleCenter", color="#263238")])])])
    root["children"] += [marker, talk]
    return root


def hostage_layer(e):
    """Hostage layer all through, and no limb-slicer parts: a hostage dies whole."""
    if e.get("layer") == "Enemy":
        e["layer"] = "Hostage"
    e["components"] = [c for c in e.get("components", []) if c["type"] != "LimbPart"]
    if not e["components"]:
        del e["components"]
    for c in e.get("children", []):
        hostage_layer(c)


def face(name, mouth, extras=()):
    """An emoji popping up above a hostage: a face turned toward the game camera, which burst of
    sparkles carries it off again (the entity goes when the burst is over)."""
    parts = [mesh("Face", "sphere", "Materials/EmojiFace", [0, 0, 0], [1.2, 1.2, 0.7], layer="Default")]
    for x in (-0.22, 0.22):
        parts.append(mesh("Eye", "sphere", "Materials/EmojiDark", [x, 0.14, -0.33], [0.16, 0.2, 0.06], layer="Default"))
    parts += list(mouth) + list(extras)
    return entity(name, rotation=[50, 0, 0], scale=[0.9, 0.9, 0.9], components=[comp(
        "ParticleSystem", playOnAwake=True, looping=False, duration=1.6, startLifetime=0.8, startSpeed=2.5,
        startSize=0.18, startColor="#FFF59D", endColor="#FFF59D00", rateOverTime=8, burstCount=10, coneAngle=180,
        simulationSpace="World", additive=True, stopAction="Destroy")], children=parts)


def mouth_stroke(x, y, tilt, material="Materials/EmojiDark"):
    return mesh("Mouth", "cube", material, [x, y, -0.33], [0.24, 0.06, 0.05], rotation=[0, 0, tilt], layer="Default")


def emojis():
    frown = [mouth_stroke(-0.1, -0.27, 18), mouth_stroke(0.1, -0.27, -18)]
    smile = [mouth_stroke(-0.1, -0.2, -20), mouth_stroke(0.1, -0.2, 20)]
    tear = mesh("Tear", "sphere", "Materials/EmojiTear", [0.3, -0.02, -0.31], [0.1, 0.16, 0.06], layer="Default")
    brows = [mesh("Brow", "cube", "Materials/EmojiDark", [x, 0.33, -0.31], [0.18, 0.04, 0.04],
                  rotation=[0, 0, 20 if x < 0 else -20], layer="Default") for x in (-0.22, 0.22)]
    cheeks = [mesh("Cheek", "sphere", "Materials/EmojiCheek", [x, -0.08, -0.31], [0.16, 0.1, 0.04], layer="Default")
              for x in (-0.33, 0.33)]
    laugh = [mesh("Mouth", "sphere", "Materials/EmojiMouth", [0, -0.22, -0.32], [0.36, 0.2, 0.06], layer="Default")]
    return {
        "Effects/EmojiSad1": face("EmojiSad1", frown, [tear]),
        "Effects/EmojiSad2": face("EmojiSad2", frown, brows),
        "Effects/EmojiHappy1": face("EmojiHappy1", smile, cheeks),
        "Effects/EmojiHappy2": face("EmojiHappy2", laugh, cheeks),
    }


def robot_boss():
    """The robot: a boxy walker twice a man's height with a launcher on each forearm and a cannon
    on its back (the weapon it drops). Nothing but the blade harms it, so it has no ragdoll: at
    death it bursts into Effects/RobotWreck."""
    def block(name, shape, material, position, scale, **kw):
        return mesh(name, shape, material, position, scale, **kw)

    def launcher(side, x):
        arm = entity("Arm" + side, [x, 0.45, 0], children=[
            block("Upper", "cube", "Materials/RobotDark", [0, -0.35, 0], [0.3, 0.75, 0.3]),
            entity("Launcher" + side, [0, -0.75, 0.25], children=[
                block("Tube", "cylinder", "Materials/RobotLauncher", [0, 0, 0], [0.32, 0.35, 0.32], rotation=[90, 0, 0]),
                entity("Muzzle", [0, 0, 0.75], components=[MUZZLE_FLASH])])])
        return arm

    body = entity("Body", [0, 1.7, 0], children=[
        block("Chest", "cube", "Materials/RobotBody", [0, 0, 0], [1.1, 0.9, 0.7]),
        block("Plate", "cube", "Materials/RobotTrim", [0, 0.05, 0.36], [0.7, 0.4, 0.05]),
        entity("Head", [0, 0.6, 0], children=[
            block("Skull", "cube", "Materials/RobotBody", [0, 0.15, 0], [0.55, 0.4, 0.5]),
            block("Visor", "cube", "Materials/RobotEye", [0, 0.18, 0.26], [0.42, 0.1, 0.04])]),
        launcher("L", -0.72), launcher("R", 0.72)])
    legs = [entity(n, [x, 1.15, 0], children=[
        block("Leg", "cube", "Materials/RobotDark", [0, -0.5, 0], [0.34, 1.0, 0.4]),
        block("Foot", "cube", "Materials/RobotBody", [0, -1.05, 0.1], [0.44, 0.16, 0.62])])
        for n, x in (("LegL", -0.3), ("LegR", 0.3))]
    cannon = mesh("Cannon", "cylinder", "Materials/RobotLauncher", [0, 2.55, -0.35], [0.26, 0.5, 0.26],
                  rotation=[70, 0, 0])
    return entity("RobotBoss", scale=[1.4, 1.4, 1.4], tag="Enemy", layer="Enemy", components=[
        comp("RobotController", anim=".", missileShoot="Projectiles/Missile", timeBetweenAttack=2.2,
             timeBeforeLaunchProj=0.8, timeToCompleteAttack=0.6, rangeDetectPlayer=45, nbrMissileShootSameTime=2,
             speedRotation=2.5, speedMovement=1.6, launchProj="Body/ArmL/LauncherL/Muzzle",
             launchProj2="Body/ArmR/LauncherR/Muzzle", muzzleFlash="Body/ArmL/LauncherL/Muzzle",
             muzzleFlash2="Body/ArmR/LauncherR/Muzzle", weaponMesh="Cannon", rangeToShoot=13,
             objectInstantiateWhenDie="Effects/RobotWreck"),
        comp("Animator", controller="Animators/Robot"),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, 1.45, 0], size=[1.5, 2.9, 0.9]),
    ], children=[body] + legs + [cannon])


def robot_wreck():
    """What is left of the robot: its blocks as loose debris, each spun by the robot's death."""
    def piece(name, material, position, scale):
        p = mesh(name, "cube", material, position, scale, layer="Debris")
        p["components"] += [comp("Rigidbody", mass=2), comp("BoxCollider")]
        return p
    return entity("RobotWreck", components=[comp(
        "ParticleSystem", playOnAwake=True, looping=False, duration=0.4, startLifetime=1.2, startSpeed=6,
        startSize=0.9, sizeOverLifetime=[[0, 0.8], [1, 2]], startColor="#FF7043", endColor="#FF3D0000",
        rateOverTime=0, burstCount=50, coneAngle=180, simulationSpace="World", additive=True)], children=[
        entity("Smoke", [0, 1.5, 0], components=[smoke(startLifetime=2.2, startSize=1.8, burstCount=18,
                                                       shapeRadius=0.8, startSpeed=2)]),
        piece("Chest", "Materials/RobotBody", [0, 1.7, 0], [1.1, 0.9, 0.7]),
        piece("Skull", "Materials/RobotBody", [0, 2.45, 0], [0.55, 0.4, 0.5]),
        piece("ArmL", "Materials/RobotDark", [-0.72, 1.8, 0], [0.3, 0.75, 0.3]),
        piece("ArmR", "Materials/RobotDark", [0.72, 1.8, 0], [0.3, 0.75, 0.3]),
        piece("LegL", "Materials/RobotDark", [-0.3, 0.65, 0], [0.34, 1.0, 0.4]),
        piece("LegR", "Materials/RobotDark", [0.3, 0.65, 0], [0.34, 1.0, 0.4]),
    ])


def hostage_and_robot_files():
    out = {"Hostages/Hostage": hostage(), "Enemies/RobotBoss": robot_boss(), "Effects/RobotWreck": robot_wreck()}
    out.update(emojis())
    # A cage of bars; its solid box stops what is thrown or shot at the hostage inside.
    bars = [mesh("Bar%d" % k, "cylinder", "Materials/Cage", [round(1.1 * __import__("math").sin(k * 0.785), 3), 1.2,
                                                            round(1.1 * __import__("math").cos(k * 0.785), 3)],
                 [0.08, 1.2, 0.08], layer="Default") for k in range(8)]
    rings = [mesh("Floor", "cylinder", "Materials/Cage", [0, 0.03, 0], [2.35, 0.05, 2.35], layer="Default")]
    rings += [mesh("Roof%d" % k, "cube", "Materials/Cage", [0, 2.42, 0], [2.3, 0.08, 0.08], rotation=[0, 45 * k, 0],
                   layer="Default") for k in range(4)]
    out["Props/Cage"] = entity("Cage", tag="Cuttable", components=[
        comp("Jail"), comp("BoxCollider", center=[0, 1.25, 0], size=[2.3, 2.5, 2.3])], children=rings + bars)
    # The ground around a hostage: its trigger meets only enemies (the layer matrix keeps the
    # player, its blade and everything loose out of it).
    out["Props/SafeArea"] = entity("SafeArea", layer="SafeArea", components=[
        comp("BoxCollider", isTrigger=True, center=[0, 1.5, 0], size=[5, 3, 5]),
        comp("HostageSafeArea", safeMat="Materials/SafeFloor", danger="Materials/DangerFloor", safeMesh="Floor")],
        children=[entity("Floor", [0, 0.02, 0], scale=[5, 0.02, 5], layer="Default", components=[
            comp("MeshFilter", mesh="cylinder"), comp("MeshRenderer", materials=["Materials/SafeFloor"])])])
    return out


# Each enemy's body colour (the material covering most of it) stands apart from the ground of every
# level palette: tools/contrast.py checks it (the ctest contrast_enemies_on_grounds). The browns are
# deep enough to read on the boss levels' tan, the robot is steel blue rather than a grey that
# vanished on a grey floor.
MATERIALS = {
    "Missile": "#D84315", "HomingMissile": "#8E24AA", "Rock": "#8D8D8D", "Helmet": "#9E9E9E",
    "Cap": "#5D4037", "Crown": "#FFD54F", "EnemyHoming": "#4E5B31", "Ninja": "#1C1C1C", "SpinTop": "#00838F",
    "Thrower": "#61341B",
    "Shuriken": "#CFD8DC", "ShurikenHub": "#37474F", "ShurikenThrower": "#283593", "Ball": "#C62828",
    "BallBand": "#212121", "Tank": "#556B2F", "TankDark": "#33401C", "Trap": "#65463D", "TrapDark": "#3E2723",
    "Rifle": "#455A64", "RifleDark": "#263238", "BallThrower": "#AD1457", "BallThrowerDark": "#560027",
    "Billet": "#A1887F", "BilletBody": "#5D4037", "BilletNinja": "#311B92", "BilletFire": "#BF360C",
    "Base": "#6A4741", "BaseDoor": "#3E2723", "BaseFlag": "#D32F2F", "ArenaWall": "#90A4AE",
    "HostageSkin": "#FFCC99", "HostageShirt": "#FF9800", "SafeMarker": "#FFB300", "EmojiFace": "#FFD54F",
    "EmojiDark": "#3E2723", "EmojiTear": "#4FC3F7", "EmojiCheek": "#FF8A80", "EmojiMouth": "#C62828",
    "RobotBody": "#4A697E", "RobotDark": "#263238", "RobotTrim": "#FFB300", "RobotLauncher": "#37474F",
    "RobotEye": "#FF1744", "Cage": "#6D4C41", "SafeFloor": "#66BB6A", "DangerFloor": "#E53935",
}


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    docs = files()
    docs.update(hostage_and_robot_files())
    out = {path: render(doc) for path, doc in docs.items()}
    for name, color in MATERIALS.items():
        out["Materials/" + name] = render({"name": name, "color": color})
    out = {os.path.join(ASSETS, path + ".json"): text for path, text in out.items()}
    return genfiles.write_or_check(out, args.check, "enemygen.py")


if __name__ == "__main__":
    sys.exit(main())
