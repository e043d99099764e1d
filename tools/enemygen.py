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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


def entity(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    e = {"name": name}
    e.update(extra)
    if position is not None:
        e["position"] = position
    if rotation is not None:
        e["rotation"] = rotation
    if scale is not None:
        e["scale"] = scale
    if components:
        e["components"] = components
    if children:
        e["children"] = children
    return e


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
            comp("LimbSliceable", pieceLayer=9, pieceMass=1, separationSpeed=2.5),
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


def files():
    out = {}
    explosion = "Effects/Explosion"
    out["Effects/Explosion"] = entity("Explosion", components=[comp(
        "ParticleSystem", playOnAwake=True, looping=False, duration=0.3, startLifetime=0.6, startSpeed=5,
        startSize=0.6, sizeOverLifetime=[[0, 0.6], [1, 1.4]], startColor="#FFB300", endColor="#5D403700",
        rateOverTime=0, burstCount=40, coneAngle=180, simulationSpace="World", additive=True,
        stopAction="Destroy")])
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
    out["Enemies/Watcher"] = enemy("Watcher", dict(common, speedRotation=2), sword(5), hat=helmet())
    out["Enemies/GiantBoss"] = enemy(
        "GiantBoss", dict(shooter, missileShoot="Projectiles/HomingMissile", nbrMissileShootSameTime=2,
                          isBossFollowMissile=True, timeBetweenAttack=2.5, rangeDetectPlayer=45, speedRotation=2),
        gun(), body_mat="Materials/EnemyBoss", hat=crown(), scale=2.5, loose_pieces=True)
    return out


MATERIALS = {
    "Missile": "#D84315", "HomingMissile": "#8E24AA", "Rock": "#8D8D8D", "Helmet": "#9E9E9E",
    "Cap": "#5D4037", "Crown": "#FFD54F", "EnemyHoming": "#4E5B31", "Ninja": "#1C1C1C", "SpinTop": "#00838F",
    "Thrower": "#7B4B2A",
}


def render(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def main():
    args = genfiles.parse_args(__doc__)
    out = {path: render(doc) for path, doc in files().items()}
    for name, color in MATERIALS.items():
        out["Materials/" + name] = render({"name": name, "color": color})
    out = {os.path.join(ASSETS, path + ".json"): text for path, text in out.items()}
    return genfiles.write_or_check(out, args.check, "enemygen.py")


if __name__ == "__main__":
    sys.exit(main())
