#!/usr/bin/env python3
"""Writes the crash-mode assets: block templates, broken-block templates, break effects, the
ragdoll figures (skinned body mesh, materials, animation clips and controller), and the
helpers generate_layouts.py builds the layouts "Entities/Prefabs/CrashLevel/LevelN" with.
Run by hand; the output is committed and the build never runs this.

    python3 tools/crashlayouts/make_crash_assets.py [--root REPO]

Units: metres, kilograms, seconds; contact impulses in N·s (mass x velocity change).

Why these masses. The blocks break on contact impulses above 350 N·s (sturdy ones above 400,
into dust above 900) and the figures die at 30 N·s on the body (more than 50 on a limb).
  * Blocks are a light "game wood" of 120 kg/m3: a pillar weighs 60 kg, a platform 173 kg.
    A block that drops half a metre onto another (3.1 m/s) lands with about 350-550 N·s and
    breaks into chips; a platform falling a whole storey breaks into dust when it lands.
    Resting loads stay far below the thresholds: the heaviest base contact of a layout
    carries well under 800 kg, i.e. < 160 N·s in the 0.02 s step in which it begins, so a
    tower stands still until tapped.
  * A figure weighs 30 kg (body 14, head 4, legs 4 each, arms 2 each). The balance pulls
    (100 N on the head and 100 N on the left hand) lift 200 N of its 294 N weight from
    above its centre of mass, so a standing figure rights itself, while the feet keep
    their grip. Its body dies when it meets anything at 2.1 m/s or more (30 N·s / 14 kg):
    a figure riding a platform that settles a little survives; one that topples over and
    lands on its body, or is hit by a block, dies; touching the floor kills at once.
Meshes are written as text; crumble-meshpack packs them into the .mesh files the game loads.
"""

import argparse
import json
import math
import os

DENSITY = 120.0  # kg per cubic metre of block
# Sturdy kinds carry KeepBlockCrashCheck (400 N·s, chips only, never breaks the other body).
STURDY = {"Square"}
KIND_ORDER = ["Pillar", "Platform", "Roof", "Square", "Triangle"]
KIND_COLORS = {
    "Pillar": [0.80, 0.58, 0.36, 1],
    "Platform": [0.62, 0.42, 0.27, 1],
    "Roof": [0.86, 0.36, 0.30, 1],
    "Square": [0.96, 0.78, 0.32, 1],
    "Triangle": [0.45, 0.74, 0.46, 1],
}
BLOCK_FRICTION = 1.0
# Damping (1/s) of whole blocks: a stack of tall pillars otherwise rocks and creeps.
BLOCK_ANGULAR_DRAG = 2.0
BLOCK_DRAG = 0.1
CHIP_FRICTION = 0.7

FIGURE_MASS = {"body": 14.0, "head": 4.0, "arm": 2.0, "leg": 4.0}
# Angular damping (1/s) of the figure's bodies: calms the puppet sway of a standing figure.
FIGURE_ANGULAR_DRAG = 3.0
FIGURE_LAYER = "Figure"
# What a figure can stand on. Not the floor: a figure that reaches the floor, even on its
# feet, loses its balance pull and goes down (its body touching the floor kills it).
GROUND_LAYERS = ["Default", "Removable", "Chip"]


def r5(x):
    return round(float(x) + 0.0, 5)


def v3(v):
    return [r5(c) for c in v]


def write_json(root, rel, doc, compact=False):
    path = os.path.join(root, "assets", "Resources", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            json.dump(doc, f, separators=(",", ":"))
        else:
            json.dump(doc, f, indent=1)
        f.write("\n")


# ---- blocks ---------------------------------------------------------------------------


def block_collider(kind):
    shape = kind["shape"]
    if shape == "box":
        return {"type": "BoxCollider", "size": v3(kind["size"]), "friction": BLOCK_FRICTION}
    return {"type": "MeshCollider", "mesh": kind["mesh"], "convex": True, "friction": BLOCK_FRICTION}


def block_template(kind):
    name = kind["kind"]
    mass = r5(kind["volume"] * DENSITY)
    check = "KeepBlockCrashCheck" if name in STURDY else "CrashCheck"
    return {
        "comment": f"{name} block, {mass} kg ({DENSITY} kg/m3). Made by "
        "tools/crashlayouts/make_crash_assets.py; do not edit.",
        "objects": [{
            "id": 1, "name": name, "layer": "Removable",
            "components": [
                {"type": "MeshRenderer", "mesh": kind["mesh"], "color": KIND_COLORS[name],
                 "smoothness": 0.3, "specular": 0.15},
                block_collider(kind),
                {"type": "Rigidbody", "mass": mass, "angularDrag": BLOCK_ANGULAR_DRAG, "drag": BLOCK_DRAG},
                {"type": "ItemBase", "itemName": name},
                {"type": check},
            ],
        }],
    }


def break_template(kind):
    name = kind["kind"]
    sets = []
    for s in kind["sets"]:
        chips = []
        for c in s["chips"]:
            mass = r5(max(c["volume"] * DENSITY, 0.5))
            chips.append({
                "name": c["name"], "layer": "Chip", "tag": "ChipBlock",
                "position": v3(c["position"]),
                "components": [
                    {"type": "MeshRenderer", "mesh": c["mesh"], "color": KIND_COLORS[name],
                     "smoothness": 0.3, "specular": 0.15},
                    {"type": "MeshCollider", "mesh": c["mesh"], "convex": True,
                     "friction": CHIP_FRICTION},
                    {"type": "Rigidbody", "mass": mass, "angularDrag": 0.2},
                ],
            })
        sets.append({"name": s["name"], "active": False, "children": chips})
    return {
        "comment": f"{name} broken into chips: {len(sets)} alternative chip sets. Made by "
        "tools/crashlayouts/make_crash_assets.py; do not edit.",
        "objects": [{
            "id": 1, "name": f"{name}_Break",
            "components": [{"type": "BreakItem", "force": 500}],
            "children": sets,
        }],
    }


def dust_template(kind):
    name = kind["kind"]
    size = kind["size"]
    color = KIND_COLORS[name]
    light = [min(1.0, c * 1.25 + 0.08) for c in color[:3]] + [1]
    volume = size[0] * size[1] * size[2]
    count = int(min(60, max(24, volume * 40)))
    return {
        "comment": f"Dust and splinters of a tapped {name}. Made by "
        "tools/crashlayouts/make_crash_assets.py; do not edit.",
        "objects": [{
            "id": 1, "name": f"BreakParticle_{name}",
            "components": [
                {"type": "ParticleSystem", "duration": 1.5, "looping": False,
                 "startLifetime": [0.6, 1.3], "startSpeed": [1.5, 4.5],
                 "startSize": [0.07, 0.2], "startRotation": [0, 360],
                 "angularVelocity": [-360, 360], "startColor": color, "startColor2": light,
                 "randomColor": True, "gravityModifier": 1.0, "drag": 1.2,
                 "simulationSpace": "World", "maxParticles": 200, "playOnCreate": True,
                 "rateOverTime": 0, "bursts": [{"time": 0, "count": [count, count + 12]}],
                 "shape": "Box", "shapeBox": v3(size), "randomDirection": 1,
                 "sizeOverLifetime": [[0, 1], [0.7, 0.8], [1, 0]],
                 "renderMode": "Mesh", "renderMesh": "Builtin/Cube",
                 "material": "Materials/CrashParticle"},
                {"type": "DelayDestory", "destroyTime": 3},
            ],
        }],
    }


# ---- figure mesh ----------------------------------------------------------------------

# Rest pose, figure frame: y up, facing +z. The origin lies SOLE below the soles: the
# ground probe looks from 0.1 above the origin down to the origin, so a standing figure's
# origin must sit a little below the surface it stands on.
SOLE = 0.04
BONES = [
    # name, joint position (bone origin)
    ("Figure", (0.0, 0.0, 0.0)),
    ("Head", (0.0, SOLE + 1.12, 0.0)),
    ("ArmL", (-0.12, SOLE + 0.96, 0.0)),
    ("ArmR", (0.2, SOLE + 0.9, 0.0)),
    ("LegL", (-0.12, SOLE + 0.46, 0.0)),
    ("LegR", (0.12, SOLE + 0.46, 0.0)),
]


def add_capsule(mesh, bone, center, radius, half, colors_at, rings=8, segs=14):
    """A capsule along y around `center` (figure frame); colors_at(y_rel) gives a colour."""
    base = len(mesh["pos"]) // 3
    cx, cy, cz = center
    rows = []
    # hemisphere bottom, cylinder, hemisphere top: latitude rows
    for i in range(rings + 1):
        a = -math.pi / 2 + (math.pi / 2) * i / rings
        rows.append((math.sin(a) * radius - half, math.cos(a) * radius, math.sin(a)))
    for i in range(rings + 1):
        a = (math.pi / 2) * i / rings
        rows.append((math.sin(a) * radius + half, math.cos(a) * radius, math.sin(a)))
    for (y, r, ny) in rows:
        for s in range(segs + 1):
            t = 2 * math.pi * s / segs
            nx, nz = math.cos(t), math.sin(t)
            nl = math.sqrt(max(0.0, 1 - ny * ny))
            mesh["pos"] += [cx + nx * r, cy + y, cz + nz * r]
            mesh["nrm"] += [nx * nl, ny, nz * nl]
            col = colors_at(y)
            mesh["col"] += list(col)
            mesh["bi"] += [bone, 0, 0, 0]
            mesh["bw"] += [1, 0, 0, 0]
    n_rows = len(rows)
    for row in range(n_rows - 1):
        for s in range(segs):
            a = base + row * (segs + 1) + s
            b = a + segs + 1
            mesh["idx"] += [a, a + 1, b, a + 1, b + 1, b]


def figure_mesh(shirt, trousers, skin):
    mesh = {"pos": [], "nrm": [], "col": [], "bi": [], "bw": [], "idx": []}
    shoe = [0.25, 0.2, 0.2, 1]
    # body (bone 0): shirt with a belt of trousers at the bottom
    add_capsule(mesh, 0, (0, SOLE + 0.70, 0), 0.17, 0.09,
                lambda y: trousers + [1] if y < -0.1 else shirt + [1])
    # head (bone 1)
    add_capsule(mesh, 1, (0, SOLE + 1.12, 0), 0.16, 0.005, lambda y: skin + [1], rings=8, segs=16)
    # arms (bones 2, 3): sleeves, then hands
    # the left arm is held up (the balance pulls its hand up), the right one hangs
    add_capsule(mesh, 2, (-0.12, SOLE + 0.96 + 0.19, 0), 0.06, 0.16,
                lambda y: skin + [1] if y > 0.1 else shirt + [1], rings=5, segs=10)
    add_capsule(mesh, 3, (0.2, SOLE + 0.9 - 0.19, 0), 0.06, 0.16,
                lambda y: skin + [1] if y < -0.1 else shirt + [1], rings=5, segs=10)
    # legs (bones 4, 5): trousers, then shoes
    for bone, x in ((4, -0.12), (5, 0.12)):
        add_capsule(mesh, bone, (x, SOLE + 0.46 - 0.23, 0), 0.08, 0.15,
                    lambda y: shoe if y < -0.14 else trousers + [1], rings=5, segs=10)
    bind = []
    for _, (x, y, z) in BONES:
        # inverse of a pure translation, column-major
        bind.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, r5(-x), r5(-y), r5(-z), 1])
    return {
        "positions": [r5(c) for c in mesh["pos"]],
        "normals": [r5(c) for c in mesh["nrm"]],
        "colors": [r5(c) for c in mesh["col"]],
        "indices": mesh["idx"],
        "boneIndices": mesh["bi"],
        "boneWeights": mesh["bw"],
        "bindPoses": bind,
    }


# ---- figure animation -----------------------------------------------------------------

FACE = "Head/FacePivot"
EYE_L = "Head/FacePivot/Face/EyeL"
EYE_R = "Head/FacePivot/Face/EyeR"
MOUTH = "Head/FacePivot/Face/Mouth"
EYE = [0.055, 0.07, 0.03]
MOUTH_REST = [0.08, 0.022, 0.03]


def face_clip(length, loop, keys):
    """keys: {prop: [(t, values), ...]} for face, eyes (both) and mouth."""
    curves = []
    def add(path, prop, ks, interp="smooth"):
        curves.append({"path": path, "property": prop, "interp": interp,
                       "keys": [[r5(t)] + [r5(x) for x in v] for t, v in ks]})
    add(FACE, "localEulerAngles", keys.get("face", [(0, [0, 0, 0])]))
    eyes = keys.get("eyes", [(0, EYE)])
    add(EYE_L, "localScale", eyes)
    add(EYE_R, "localScale", keys.get("eyeR", eyes))
    add(MOUTH, "localScale", keys.get("mouth", [(0, MOUTH_REST)]))
    if "mouthPos" in keys:
        add(MOUTH, "localPosition", keys["mouthPos"])
    else:
        add(MOUTH, "localPosition", [(0, [0, -0.055, 0])])
    return {"length": length, "loop": loop, "curves": curves}


def scale(v, sx=1, sy=1, sz=1):
    return [v[0] * sx, v[1] * sy, v[2] * sz]


def figure_clips():
    blink = [(0, EYE), (0.9, EYE), (1.0, scale(EYE, 1.1, 0.1)), (1.1, EYE), (1.6, EYE)]
    clips = {
        # the plain stand: a slow breath of the face
        "Idle1": face_clip(1.6, False, {"face": [(0, [0, 0, 0]), (0.8, [-4, 0, 0]), (1.6, [0, 0, 0])]}),
        # blink twice
        "Idle2": face_clip(1.6, False, {"eyes": [(0, EYE), (0.3, scale(EYE, 1.1, 0.1)), (0.4, EYE),
                                                 (0.7, scale(EYE, 1.1, 0.1)), (0.8, EYE), (1.6, EYE)]}),
        # look left and right
        "Idle3": face_clip(2.0, False, {"face": [(0, [0, 0, 0]), (0.5, [0, -35, 0]), (1.0, [0, -35, 0]),
                                                 (1.4, [0, 30, 0]), (2.0, [0, 0, 0])],
                                        "eyes": blink}),
        # a big grin, looking up
        "Idle4": face_clip(1.8, False, {"face": [(0, [0, 0, 0]), (0.4, [-15, 0, 0]), (1.4, [-15, 0, 0]),
                                                 (1.8, [0, 0, 0])],
                                        "mouth": [(0, MOUTH_REST), (0.4, scale(MOUTH_REST, 1.5, 1.6)),
                                                  (1.4, scale(MOUTH_REST, 1.5, 1.6)), (1.8, MOUTH_REST)]}),
        # surprised: wide eyes and a round mouth, a little shake
        "Idle5": face_clip(1.6, False, {"eyes": [(0, EYE), (0.3, scale(EYE, 1.35, 1.35)),
                                                 (1.2, scale(EYE, 1.35, 1.35)), (1.6, EYE)],
                                        "mouth": [(0, MOUTH_REST), (0.3, [0.05, 0.06, 0.03]),
                                                  (1.2, [0.05, 0.06, 0.03]), (1.6, MOUTH_REST)],
                                        "face": [(0, [0, 0, 0]), (0.5, [0, 0, 12]), (0.8, [0, 0, -12]),
                                                 (1.1, [0, 0, 0])]}),
        # falling: screaming, looking up
        "Fall1": face_clip(0.5, True, {"face": [(0, [-25, -8, 0]), (0.25, [-25, 8, 0]), (0.5, [-25, -8, 0])],
                                       "eyes": [(0, scale(EYE, 1.4, 1.4))],
                                       "mouth": [(0, [0.07, 0.09, 0.03]), (0.25, [0.06, 0.11, 0.03]),
                                                 (0.5, [0.07, 0.09, 0.03])]}),
        # falling: eyes squeezed shut
        "Fall2": face_clip(0.4, True, {"eyes": [(0, scale(EYE, 1.3, 0.15))],
                                       "mouth": [(0, [0.11, 0.03, 0.03]), (0.2, [0.12, 0.05, 0.03]),
                                                 (0.4, [0.11, 0.03, 0.03])],
                                       "face": [(0, [0, 0, -10]), (0.2, [0, 0, 10]), (0.4, [0, 0, -10])]}),
        # dead: eyes shut, mouth a flat line, head dropped
        "Die1": face_clip(0.6, False, {"eyes": [(0, EYE), (0.3, scale(EYE, 1.3, 0.08))],
                                       "mouth": [(0, MOUTH_REST), (0.3, [0.1, 0.01, 0.03])],
                                       "face": [(0, [0, 0, 0]), (0.6, [25, 0, 0])]}),
        # dead: crossed eyes (flat and wide), a small round mouth, head tilted
        "Die2": face_clip(0.6, False, {"eyes": [(0, EYE), (0.3, [0.09, 0.02, 0.03])],
                                       "mouth": [(0, MOUTH_REST), (0.3, [0.035, 0.035, 0.03])],
                                       "face": [(0, [0, 0, 0]), (0.6, [10, 0, 28])]}),
    }
    return clips


def figure_controller():
    def to(state, *conds, exit_time=None, duration=0.15):
        t = {"to": state, "conditions": list(conds), "duration": duration}
        if exit_time is not None:
            t["hasExitTime"] = True
            t["exitTime"] = exit_time
        return t

    def cond(param, op, value=None):
        c = {"param": param, "op": op}
        if value is not None:
            c["value"] = value
        return c

    states = [{
        # entering Idle picks the next idle variant (IdleNo 2..5)
        "name": "Idle", "clip": "Animations/Figure/Idle1", "loop": False,
        "behaviours": [{"type": "IdleStateMachine", "m_parametersName": "IdleNo",
                        "m_stateIDArray": [1, 2, 3, 4, 5]}],
        "transitions": [to(f"Idle{n}", cond("IdleNo", "==", n), exit_time=1.0) for n in range(2, 6)],
    }]
    for n in range(2, 6):
        states.append({"name": f"Idle{n}", "clip": f"Animations/Figure/Idle{n}", "loop": False,
                       "transitions": [to("Idle", exit_time=1.0)]})
    for n in (1, 2):
        states.append({"name": f"Fall{n}", "clip": f"Animations/Figure/Fall{n}", "loop": True,
                       "transitions": [to("Idle", cond("Idle", "true"), cond("Fall", "false"))]})
    for n in (1, 2):
        states.append({"name": f"Die{n}", "clip": f"Animations/Figure/Die{n}", "loop": False})
    any_state = []
    for n in (1, 2):
        any_state.append({"to": f"Die{n}", "conditions": [cond("Die", "true"), cond("DieNo", "==", n)],
                          "duration": 0.1, "canTransitionToSelf": False})
    for n in (1, 2):
        any_state.append({"to": f"Fall{n}", "conditions": [cond("Fall", "true"), cond("Die", "false"),
                                                            cond("FallNo", "==", n)],
                          "duration": 0.1, "canTransitionToSelf": False})
    return {
        "comment": "Figure animation: Idle (picks a variant 2..5 on entry), Fall1/2, Die1/2. Made "
        "by tools/crashlayouts/make_crash_assets.py; do not edit.",
        "parameters": [
            {"name": "Idle", "type": "bool"}, {"name": "Fall", "type": "bool"},
            {"name": "FallNo", "type": "int", "default": 1}, {"name": "Die", "type": "bool"},
            {"name": "DieNo", "type": "int", "default": 1},
            {"name": "IdleNo", "type": "int", "default": 1},
        ],
        "defaultState": "Idle",
        "states": states,
        "anyState": any_state,
    }


# ---- figure template ------------------------------------------------------------------

FIGURE_LOOKS = {
    "Figure": {"shirt": [0.25, 0.55, 0.95], "trousers": [0.22, 0.26, 0.42], "skin": [1.0, 0.84, 0.7]},
    "FigureRed": {"shirt": [0.95, 0.33, 0.3], "trousers": [0.3, 0.26, 0.3], "skin": [0.96, 0.78, 0.62]},
    "FigureGreen": {"shirt": [0.35, 0.8, 0.42], "trousers": [0.3, 0.3, 0.36], "skin": [0.85, 0.64, 0.48]},
    "FigureYellow": {"shirt": [0.98, 0.8, 0.25], "trousers": [0.25, 0.35, 0.6], "skin": [0.72, 0.5, 0.36]},
    "FigurePurple": {"shirt": [0.62, 0.4, 0.86], "trousers": [0.2, 0.2, 0.24], "skin": [1.0, 0.86, 0.74]},
}
# The body every rig is built with; ChangeSkin dresses it in the figure's own look.
BASE_LOOK = "Figure"


def figure_template(look):
    dark = [0.12, 0.1, 0.12, 1]
    def part(kind, center, radius, height):
        return {"type": "CapsuleCollider", "center": v3(center), "radius": radius, "height": height,
                "friction": 0.9}
    # eyes and mouth are a few pixels across: low spheres (a sixth of the triangles)
    def dot(name, pos, s):
        return {"name": name, "layer": FIGURE_LAYER, "position": v3(pos), "scale": v3(s),
                "components": [{"type": "MeshRenderer", "mesh": "Builtin/LowSphere", "color": dark,
                                "smoothness": 0.6, "specular": 0.4, "castShadows": False}]}
    head = {
        "id": 2, "name": "Head", "layer": FIGURE_LAYER, "position": v3(BONES[1][1]),
        "components": [
            {"type": "SphereCollider", "radius": 0.16, "friction": 0.9},
            {"type": "Rigidbody", "mass": FIGURE_MASS["head"], "angularDrag": FIGURE_ANGULAR_DRAG},
            {"type": "CharacterJoint", "connectedBody": {"ref": 1},
             "anchor": [0, -0.14, 0], "axis": [0, 1, 0], "swingAxis": [1, 0, 0],
             "lowTwistLimit": -30, "highTwistLimit": 30, "swing1Limit": 25, "swing2Limit": 25},
            {"type": "PlayerColliderCheck"},
        ],
        "children": [{
            "name": "FacePivot", "layer": FIGURE_LAYER,
            "children": [{
                "name": "Face", "layer": FIGURE_LAYER, "position": [0, 0.01, 0.145],
                "children": [dot("EyeL", [-0.055, 0.03, 0], EYE), dot("EyeR", [0.055, 0.03, 0], EYE),
                             dot("Mouth", [0, -0.055, 0], MOUTH_REST)],
            }],
        }],
    }
    def arm(id_, name, x, up):
        # The left arm stands up: the balance pull on its hand holds it there, high above the
        # centre of mass, which is what keeps a standing figure upright.
        return {
            "id": id_, "name": name, "layer": FIGURE_LAYER,
            "position": [x, SOLE + (0.96 if up else 0.9), 0],
            "components": [
                part("arm", [0, 0.19 if up else -0.19, 0], 0.06, 0.44),
                {"type": "Rigidbody", "mass": FIGURE_MASS["arm"], "angularDrag": FIGURE_ANGULAR_DRAG},
                {"type": "CharacterJoint", "connectedBody": {"ref": 1},
                 "anchor": [0, 0, 0], "axis": [0, 1 if up else -1, 0], "swingAxis": [0, 0, 1],
                 "lowTwistLimit": -10, "highTwistLimit": 10, "swing1Limit": 15, "swing2Limit": 20},
                {"type": "PlayerColliderCheck"},
            ],
        }
    def leg(id_, name, x):
        return {
            "id": id_, "name": name, "layer": FIGURE_LAYER, "position": [x, SOLE + 0.46, 0],
            "components": [
                # a box: flat soles give the figure a footprint (round ones roll)
                {"type": "BoxCollider", "center": [0, -0.23, 0.02], "size": [0.15, 0.46, 0.22],
                 "friction": 0.9},
                {"type": "Rigidbody", "mass": FIGURE_MASS["leg"], "angularDrag": FIGURE_ANGULAR_DRAG},
                {"type": "CharacterJoint", "connectedBody": {"ref": 1},
                 "anchor": [0, 0, 0], "axis": [0, -1, 0], "swingAxis": [0, 0, 1],
                 "lowTwistLimit": -5, "highTwistLimit": 5, "swing1Limit": 5, "swing2Limit": 8},
                {"type": "PlayerColliderCheck"},
            ],
        }
    blood = {
        "id": 8, "name": "Blood", "active": False, "position": [0, SOLE + 0.75, 0],
        "components": [{
            "type": "ParticleSystem", "duration": 1.0, "looping": False,
            "startLifetime": [0.5, 1.1], "startSpeed": [1.0, 3.2], "startSize": [0.04, 0.1],
            "startColor": [0.85, 0.05, 0.06, 1], "startColor2": [0.55, 0.0, 0.02, 1],
            "randomColor": True, "gravityModifier": 1.0, "drag": 0.5,
            "simulationSpace": "World", "maxParticles": 120, "playOnCreate": True,
            "rateOverTime": 0, "bursts": [{"time": 0, "count": [40, 56]}],
            "shape": "Sphere", "shapeRadius": 0.15, "randomDirection": 0.6,
            "sizeOverLifetime": [[0, 1], [1, 0.3]],
            # droplets are a few pixels across: a low sphere costs a sixth of the vertices
            "renderMode": "Mesh", "renderMesh": "Builtin/LowSphere",
            "material": "Materials/CrashParticle"}],
    }
    def skin(id_, name, mesh_look, active):
        # Skinned to the rig's bones (the figure's own objects: bone names are unique in it).
        return {
            "id": id_, "name": name, "layer": FIGURE_LAYER, "active": active,
            "components": [{
                "type": "SkinnedMeshRenderer", "mesh": f"Meshes/Figure/{mesh_look}",
                "material": "Materials/FigureBody",
                "bones": [{"ref": i} for i in range(1, 7)], "rootBone": {"ref": 1},
                "boundsCenter": [0, 0.65, 0], "boundsSize": [1.2, 1.5, 0.8]}],
        }
    return {
        "comment": "A ragdoll figure, 30 kg, 1.28 m tall, origin at the soles. Made by "
        "tools/crashlayouts/make_crash_assets.py; do not edit.",
        "objects": [{
            "id": 1, "name": "Figure", "layer": FIGURE_LAYER,
            "components": [
                part("body", [0, SOLE + 0.70, 0], 0.17, 0.52),
                {"type": "Rigidbody", "mass": FIGURE_MASS["body"], "angularDrag": FIGURE_ANGULAR_DRAG},
                {"type": "Animator", "controller": "Animations/Figure/Controller"},
                # the rig wears its look: the skin of "Skin" moves onto "Body" at start
                {"type": "ChangeSkin", "src": {"ref": 9}, "dest": {"ref": 10}},
                {"type": "Player", "mBloodParticle": {"ref": 8}, "mDeadMat": "Materials/FigureDead",
                 "smr": {"ref": 10},
                 "mHeadRigid": {"ref": 2},
                 "mLeftHandRigid": {"ref": 3},
                 "upForce": 100, "handForce": 100, "m_GroundCheckDistance": 0.1,
                 "layerMask": GROUND_LAYERS},
            ],
            "children": [skin(9, "Skin", look, False), skin(10, "Body", BASE_LOOK, True), head,
                         arm(3, "ArmL", -0.12, True), arm(4, "ArmR", 0.2, False),
                         leg(5, "LegL", -0.12), leg(6, "LegR", 0.12), blood],
        }],
    }


# ---- layouts --------------------------------------------------------------------------

SIZES = {}


def block(kind, x, y_bottom, z=0.0, rot_y=0.0, name=None):
    """A block standing with its bottom at y_bottom (centre placement from its size)."""
    sy = SIZES[kind][1]
    e = {"template": f"Entities/Prefabs/Blocks/{kind}", "position": v3([x, y_bottom + sy / 2, z])}
    if rot_y:
        e["rotation"] = [0, rot_y, 0]
    if name:
        e["name"] = name
    return e


def figure(x, y, z=0.0, rot_y=180.0, look="Figure", name=None):
    e = {"template": f"Entities/Prefabs/Figures/{look}", "position": v3([x, y - SOLE + 0.005, z]),
         "rotation": [0, rot_y, 0]}
    if name:
        e["name"] = name
    return e


def layout(n, step, blocks, figures, title, turntable=None, hint=None):
    children = []
    for i, b in enumerate(blocks):
        b.setdefault("name", f"{b['template'].split('/')[-1]}{i:02d}")
        children.append(b)
    for i, f in enumerate(figures):
        f.setdefault("name", f"Figure{i + 1}")
    root = {"id": 1, "name": f"Level{n}",
            "components": [{"type": "CrashLevelProperty", "step": step, "peopleCount": len(figures)}]}
    if hint:
        # the home panel's line under the level number (a string-table key)
        root["components"][0]["hint"] = hint
    if turntable:
        # RotateItem on the table; its child rotateX spins: a kinematic disc that carries the
        # tower by friction. The table tilts only a little under the finger (maxRotateXAngle
        # 3): a real tilt would topple the tower before any tap.
        radius, height, speed, tilt = turntable
        children.insert(0, {
            "name": "Turntable",
            "components": [{"type": "RotateItem", "speed": speed, "maxRotateXAngle": tilt,
                            "maxOffSetY": 0.2}],
            "children": [{
                "name": "rotateX", "position": [0, height / 2, 0],
                "components": [
                    {"type": "Rigidbody", "mass": 500, "isKinematic": True},
                ],
                "children": [{
                    # the disc, seen and felt: a flat cylinder of the disc's size
                    "name": "Disc", "scale": [radius * 2, height / 2, radius * 2],
                    "components": [{"type": "MeshRenderer", "mesh": "Builtin/Cylinder",
                                    "color": [0.55, 0.6, 0.72, 1], "smoothness": 0.5},
                                   {"type": "MeshCollider", "mesh": "Meshes/Figure/Disc",
                                    "convex": True, "friction": 1.0}],
                }],
                "scale": [1, 1, 1],
            }],
        })
    root["children"] = children + figures
    return {"comment": f"Crash layout {n}: {title}. {step} taps, {len(figures)} figures. Made by "
            "tools/crashlayouts/make_crash_assets.py; do not edit.", "objects": [root]}


def table(x, y, legs, z=0.0, along_z=False, legs_on=None):
    """A platform on a row of pillars standing at height y: `legs` are the pillars' offsets
    along the platform from its middle (x, z)."""
    P, PL = "Pillar", "Platform"
    hP = SIZES[P][1]
    out = []
    for d in legs:
        out.append(block(P, x, y, z + d) if along_z else block(P, x + d, y, z))
    out.append(block(PL, x, y + hP, z, rot_y=90.0 if along_z else 0.0))
    return out


def write_disc(root, segs=32):
    """A unit cylinder (radius 0.5, height 2 along y, like Builtin/Cylinder) as an OBJ."""
    lines = ["# crumble turntable disc: radius 0.5, height 2 (scaled by its object)"]
    for y in (-1, 1):
        for i in range(segs):
            t = 2 * math.pi * i / segs
            lines.append(f"v {r5(0.5 * math.cos(t))} {y} {r5(0.5 * math.sin(t))}")
    for i in range(segs):
        j = (i + 1) % segs
        lines.append(f"f {i + 1} {j + 1} {segs + j + 1} {segs + i + 1}")
    lines.append("f " + " ".join(str(i + 1) for i in range(segs)))
    lines.append("f " + " ".join(str(segs + i + 1) for i in reversed(range(segs))))
    path = os.path.join(root, "assets", "Resources", "Meshes", "Figure", "Disc.obj")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")))
    args = ap.parse_args()
    root = args.root
    with open(os.path.join(root, "tools", "fracture", "out", "Blocks.json")) as f:
        manifest = json.load(f)
    kinds = {k["kind"]: k for k in manifest["kinds"]}
    for name in KIND_ORDER:
        k = kinds[name]
        SIZES[name] = k["size"]
        write_json(root, f"Entities/Prefabs/Blocks/{name}.json", block_template(k))
        write_json(root, f"Entities/Prefabs/Blocks/{name}_Break.json", break_template(k))
        write_json(root, f"Effect/BreakParticle_{name}.json", dust_template(k))
    for look, c in FIGURE_LOOKS.items():
        write_json(root, f"Meshes/Figure/{look}.json", figure_mesh(c["shirt"], c["trousers"], c["skin"]),
                   compact=True)
        write_json(root, f"Entities/Prefabs/Figures/{look}.json", figure_template(look))
    write_json(root, "Materials/FigureBody.json",
               {"color": [1, 1, 1, 1], "vertexColors": True, "smoothness": 0.45, "specular": 0.25})
    # Particles take their colour per particle (instance colours ride on vertex colours).
    write_json(root, "Materials/CrashParticle.json",
               {"color": [1, 1, 1, 1], "vertexColors": True, "smoothness": 0.3, "specular": 0.1})
    write_json(root, "Materials/FigureDead.json",
               {"color": [0.55, 0.56, 0.58, 1], "vertexColors": False, "smoothness": 0.1,
                "specular": 0.05})
    for name, clip in figure_clips().items():
        write_json(root, f"Animations/Figure/{name}.json", clip)
    write_json(root, "Animations/Figure/Controller.json", figure_controller())
    write_disc(root)
    # The layouts themselves come from generate_layouts.py (ship).


if __name__ == "__main__":
    main()
