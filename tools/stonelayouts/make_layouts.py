#!/usr/bin/env python3
"""Writes the five stone layouts (Entities/Prefabs/StoneLevel/LevelN.json) from the fracture
manifests in tools/fracture/out/. Run by hand after re-running the fracture tool; the output
is committed and the build never runs this.

    python3 tools/stonelayouts/make_layouts.py [--root REPO]

Each layout:
    LevelN                      StoneLevelProperty (item layer, break layer)
      ItemLayer
        Stone                   the whole stone: a golden core in the heart of the sculpture
                                (mesh collider on, box collider off, kinematic body); the
                                player digs down to it, and it drops free when the rest shatters
      BreakLayer
        piece_00 .. piece_NN    one convex piece each: mesh renderer + convex mesh collider on
                                the Removable layer, at the layout origin (meshes are already in
                                the sculpture's frame)
"""

import argparse
import colorsys
import json
import os
import random

# How each sculpture's stone looks; the manifest's per-piece tones are kept and nudged.
LOOK = {
    "Heart": {"smoothness": 0.28, "specular": 0.16, "core": [1.0, 0.74, 0.28]},
    "Star": {"smoothness": 0.30, "specular": 0.18, "core": [1.0, 0.80, 0.32]},
    "Bust": {"smoothness": 0.55, "specular": 0.30, "core": [1.0, 0.76, 0.30]},
    "Vase": {"smoothness": 0.30, "specular": 0.16, "core": [1.0, 0.78, 0.34]},
    "Totem": {"smoothness": 0.24, "specular": 0.14, "core": [1.0, 0.75, 0.30]},
}
CORE_SCALE = 0.56  # the core is the sculpture's shape shrunk about its centroid
CORE_MASS = 3.0


def r5(x):
    return round(x + 0.0, 5)


def vary(rgb, rnd):
    """A small per-piece shift in lightness and warmth so neighbours read apart."""
    h, l, s = colorsys.rgb_to_hls(*rgb)
    l = min(0.95, max(0.25, l + rnd.uniform(-0.045, 0.035)))
    s = min(1.0, max(0.0, s * rnd.uniform(0.9, 1.1)))
    h = (h + rnd.uniform(-0.008, 0.008)) % 1.0
    return [r5(c) for c in colorsys.hls_to_rgb(h, l, s)] + [1]


def layout(manifest):
    level = manifest["level"]
    name = manifest["name"]
    look = LOOK.get(name, LOOK["Heart"])
    rnd = random.Random(1000 + level)
    whole = manifest["whole"]
    c = whole["centroid"]
    core_pos = [r5(c[i] * (1 - CORE_SCALE)) for i in range(3)]
    pieces = []
    for p in manifest["pieces"]:
        pieces.append({
            "name": p["name"],
            "layer": "Removable",
            "components": [
                {"type": "MeshRenderer", "mesh": p["mesh"], "color": vary(p["color"], rnd),
                 "smoothness": look["smoothness"], "specular": look["specular"]},
                {"type": "MeshCollider", "mesh": p["mesh"], "convex": True},
            ],
        })
    stone = {
        "id": 4,
        "name": "Stone",
        "position": core_pos,
        "scale": CORE_SCALE,
        "components": [
            {"type": "MeshRenderer", "mesh": whole["mesh"], "color": look["core"] + [1],
             "smoothness": 0.85, "specular": 0.9},
            {"type": "MeshCollider", "mesh": whole["mesh"]},
            {"type": "BoxCollider", "enabled": False, "center": whole["boxCenter"],
             "size": whole["boxSize"], "bounciness": 0.2},
            {"type": "Rigidbody", "mass": CORE_MASS, "isKinematic": True, "angularDrag": 0.3},
        ],
    }
    root = {
        "id": 1,
        "name": "Level%d" % level,
        "components": [
            {"type": "StoneLevelProperty", "mItemLayerGo": {"ref": 2}, "mBreakLayerGo": {"ref": 3}},
        ],
        "children": [
            {"id": 2, "name": "ItemLayer", "children": [stone]},
            {"id": 3, "name": "BreakLayer", "children": pieces},
        ],
    }
    return {"comment": "%s, %d pieces. Made by tools/stonelayouts/make_layouts.py; do not edit."
                       % (name, len(pieces)),
            "objects": [root]}


def dumps(v, indent=0):
    """JSON with one object per line block and number lists kept on one line."""
    pad = " " * indent
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = ['%s "%s": %s' % (pad, k, dumps(x, indent + 1)) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            return json.dumps(v)
        items = [pad + " " + dumps(x, indent + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(v)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    args = ap.parse_args()
    src = os.path.join(args.root, "tools", "fracture", "out")
    dst = os.path.join(args.root, "assets", "Resources", "Entities", "Prefabs", "StoneLevel")
    os.makedirs(dst, exist_ok=True)
    for n in range(1, 6):
        with open(os.path.join(src, "Level%d.json" % n)) as f:
            manifest = json.load(f)
        out = os.path.join(dst, "Level%d.json" % n)
        with open(out, "w") as f:
            f.write(dumps(layout(manifest)) + "\n")
        print("wrote", os.path.relpath(out, args.root), len(manifest["pieces"]), "pieces")


if __name__ == "__main__":
    main()
