#!/usr/bin/env python3
"""Writes the stone layouts (Entities/Prefabs/StoneLevel/LevelN.json) from the fracture
manifests in tools/fracture/out/. Run by hand after re-running the fracture tool, then crumble-meshpack (which packs the
meshes written here); the output is committed and the build never runs this.

    python3 tools/stonelayouts/make_layouts.py [--root REPO]

Each layout:
    LevelN                      StoneLevelProperty (item layer, break layer)
      ItemLayer
        Stone                   the whole stone: a golden core in the heart of the sculpture
                                (mesh collider on, box collider off, kinematic body); the
                                player digs down to it, and it drops free when the rest shatters.
                                Its mesh (Meshes/StoneCore/LevelN.obj) is the sculpture's
                                pieces without the plinth, shrunk about their middle until
                                every corner lies inside the stone, so no gold shows before a
                                piece is broken.
      BreakLayer
        piece_00 .. piece_NN    one convex piece each: mesh renderer + convex mesh collider on
                                the Removable layer, at the layout origin (meshes are already in
                                the sculpture's frame)
"""

import argparse
import json
import os
import struct
import zlib

import piece_colours

# How each sculpture's stone looks; the manifest's per-piece tones are kept and nudged.
LOOK = {
    "Heart": {"smoothness": 0.28, "specular": 0.16, "core": [1.0, 0.8, 0.22]},
    "Star": {"smoothness": 0.30, "specular": 0.18, "core": [1.0, 0.80, 0.32]},
    "Bust": {"smoothness": 0.55, "specular": 0.30, "core": [1.0, 0.8, 0.22]},
    "Vase": {"smoothness": 0.30, "specular": 0.16, "core": [1.0, 0.8, 0.22]},
    "Totem": {"smoothness": 0.24, "specular": 0.14, "core": [1.0, 0.8, 0.22]},
}
CORE_MAX_SCALE = 0.62  # the largest core, as a share of the sculpture
CORE_MARGIN = 0.03     # metres of stone that cover the core everywhere
CORE_MASS = 3.0
PLINTH_PARTS = {"plinth", "base", "foot"}


def read_mesh(path):
    """Vertices and triangles (0-based) of a packed mesh (crumble-meshpack; layout in
    src/engine/data/MeshBinary.cpp)."""
    with open(path, "rb") as f:
        data = f.read()
    magic, version, vc, ic, sc, bc, flags, raw_size = struct.unpack_from("<4s7I", data)
    assert magic == b"CRMS" and version == 1, path
    raw = zlib.decompress(data[32:])
    verts = [struct.unpack_from("<3f", raw, 12 * i) for i in range(vc)]
    at = 12 * vc + (12 * vc if flags & 1 else 0) + (8 * vc if flags & 2 else 0) + (4 * vc if flags & 4 else 0)
    if flags & 8:
        at += 4 * vc + 16 * vc + 64 * bc
    wide = flags & 16
    idx = struct.unpack_from("<%d%s" % (ic, "I" if wide else "H"), raw, at)
    tris = [tuple(idx[i:i + 3]) for i in range(0, ic, 3)]
    return [tuple(v) for v in verts], tris


def read_obj(path):
    """Vertices and triangles (0-based) of one of our meshes: OBJ text, or the packed mesh
    beside it once crumble-meshpack has run."""
    packed = os.path.splitext(path)[0] + ".mesh"
    if not os.path.exists(path) and os.path.exists(packed):
        return read_mesh(packed)
    verts, tris = [], []
    with open(path) as f:
        for line in f:
            t = line.split()
            if not t:
                continue
            if t[0] == "v":
                verts.append(tuple(float(x) for x in t[1:4]))
            elif t[0] == "f":
                idx = [int(x.split("/")[0]) - 1 for x in t[1:]]
                for k in range(1, len(idx) - 1):
                    tris.append((idx[0], idx[k], idx[k + 1]))
    return verts, tris


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def planes(verts, tris):
    """Outward planes (unit normal, offset) of a convex piece."""
    mid = tuple(sum(v[k] for v in verts) / len(verts) for k in range(3))
    out = []
    for a, b, c in tris:
        n = cross(sub(verts[b], verts[a]), sub(verts[c], verts[a]))
        ln = dot(n, n) ** 0.5
        if ln < 1e-12:
            continue
        n = (n[0] / ln, n[1] / ln, n[2] / ln)
        if dot(n, mid) - dot(n, verts[a]) > 0:  # keep every normal pointing out
            n = (-n[0], -n[1], -n[2])
        out.append((n, dot(n, verts[a])))
    return out


def components(verts, tris):
    """Triangles grouped into the separate closed hulls of a mesh."""
    parent = list(range(len(verts)))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for a, b, c in tris:
        for x, y in ((a, b), (b, c)):
            rx, ry = find(x), find(y)
            if rx != ry:
                parent[rx] = ry
    groups = {}
    for t in tris:
        groups.setdefault(find(t[0]), []).append(t)
    return list(groups.values())


DIRECTIONS = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)] + [
    (x * 0.57735, y * 0.57735, z * 0.57735) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]


def in_stone(p, piece_planes):
    # Neighbouring parts may part by a hair (rounded corners, cut planes): bridge it.
    return any(all(dot(n, p) - d <= 3e-3 for n, d in pl) for pl in piece_planes)


def inside(p, piece_planes, margin):
    """The point and a ball of `margin` around it (sampled) lie in the union of the pieces."""
    return in_stone(p, piece_planes) and all(
        in_stone((p[0] + u[0] * margin, p[1] + u[1] * margin, p[2] + u[2] * margin), piece_planes)
        for u in DIRECTIONS)


def make_core(root, manifest):
    """Writes the core mesh of a layout and returns (mesh path, bounds min, bounds max)."""
    res = os.path.join(root, "assets", "Resources")
    pieces = manifest["pieces"]
    piece_planes = [planes(*read_obj(os.path.join(res, p["mesh"] + ".obj"))) for p in pieces]
    # The core is made of pieces themselves (their union is the stone), leaving out the
    # plinth; faces shared by two pieces end up inside and are never seen. A sculpture that
    # does not hold a shrunk copy of itself (a head on a thin neck) gets the biggest of its
    # parts instead: whichever candidate gives the most gold wins.
    parts = sorted({p["part"] for p in pieces if p["part"] not in PLINTH_PARTS})
    candidates = [set(parts)] + [{q} for q in parts]
    best = None
    for cand in candidates:
        chosen = [p for p in pieces if p["part"] in cand]
        volume = sum(p["volume"] for p in chosen)
        if best and volume * CORE_MAX_SCALE ** 3 <= best[0]:
            continue
        verts, keep = [], []
        for p in chosen:
            pv, pt = read_obj(os.path.join(res, p["mesh"] + ".obj"))
            base = len(verts)
            verts.extend(pv)
            keep.extend((a + base, b + base, c + base) for a, b, c in pt)
        centre = tuple(sum(p["centroid"][k] * p["volume"] for p in chosen) / volume
                       for k in range(3))
        scale = CORE_MAX_SCALE
        while scale > 0.2:
            moved = [tuple(centre[k] + (v[k] - centre[k]) * scale for k in range(3))
                     for v in verts]
            if all(inside(q, piece_planes, CORE_MARGIN) for q in moved):
                break
            scale -= 0.02
        if not best or volume * scale ** 3 > best[0]:
            best = (volume * scale ** 3, scale, moved, keep, sorted(cand))
    _, scale, moved, keep, chosen_parts = best
    used = range(len(moved))
    remap = {i: n for n, i in enumerate(used)}
    rel = "Meshes/StoneCore/Level%d" % manifest["level"]
    path = os.path.join(res, rel + ".obj")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("# crumble stone %s: golden core (%s at %.2f). Made by "
                "tools/stonelayouts/make_layouts.py\n"
                % (manifest["name"], "+".join(chosen_parts), scale))
        for i in used:
            f.write("v %.5f %.5f %.5f\n" % moved[i])
        for n, (a, b, c) in enumerate(keep):
            nn = cross(sub(moved[b], moved[a]), sub(moved[c], moved[a]))
            ln = max(dot(nn, nn) ** 0.5, 1e-12)
            f.write("vn %.5f %.5f %.5f\n" % (nn[0] / ln, nn[1] / ln, nn[2] / ln))
        for n, (a, b, c) in enumerate(keep):
            f.write("f %d//%d %d//%d %d//%d\n" % (remap[a] + 1, n + 1, remap[b] + 1, n + 1,
                                                   remap[c] + 1, n + 1))
    lo = [min(moved[i][k] for i in used) for k in range(3)]
    hi = [max(moved[i][k] for i in used) for k in range(3)]
    print("  core of %s: %s at %.2f, %d triangles" % (manifest["name"], "+".join(chosen_parts),
                                                      scale, len(keep)))
    return rel, lo, hi


def r5(x):
    return round(x + 0.0, 5)


def layout(manifest, root):
    level = manifest["level"]
    name = manifest["name"]
    look = LOOK.get(name, LOOK["Heart"])
    whole = manifest["whole"]
    core_mesh, lo, hi = make_core(root, manifest)
    pieces = []
    # Each piece stands out from the plinth, the floor and the core (piece_colours.py).
    colours = piece_colours.piece_colours(manifest, look["core"])
    for p, colour in zip(manifest["pieces"], colours):
        pieces.append({
            "name": p["name"],
            "layer": "Removable",
            "components": [
                {"type": "MeshRenderer", "mesh": p["mesh"], "color": colour,
                 "smoothness": look["smoothness"], "specular": look["specular"]},
                {"type": "MeshCollider", "mesh": p["mesh"], "convex": True},
            ],
        })
    stone = {
        "id": 4,
        "name": "Stone",
        # The core sits inside the pieces: its own layer keeps the physics from testing the
        # pairs every step (a kinematic body against static ones never responds anyway).
        "layer": "StoneCore",
        "components": [
            {"type": "MeshRenderer", "mesh": core_mesh, "color": look["core"] + [1],
             "smoothness": 0.85, "specular": 0.9},
            {"type": "MeshCollider", "mesh": core_mesh},
            {"type": "BoxCollider", "enabled": False,
             "center": [r5((lo[i] + hi[i]) / 2) for i in range(3)],
             "size": [r5(hi[i] - lo[i]) for i in range(3)], "bounciness": 0.2},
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
    count = 0
    while os.path.exists(os.path.join(src, "Level%d.json" % (count + 1))):
        count += 1
    for n in range(1, count + 1):
        with open(os.path.join(src, "Level%d.json" % n)) as f:
            manifest = json.load(f)
        out = os.path.join(dst, "Level%d.json" % n)
        with open(out, "w") as f:
            f.write(dumps(layout(manifest, args.root)) + "\n")
        print("wrote", os.path.relpath(out, args.root), len(manifest["pieces"]), "pieces")


if __name__ == "__main__":
    main()
