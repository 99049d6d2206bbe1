"""Piece colours a player can find: every piece of a sculpture stands out from the base it
stands on (the plinth, or the floor), and from the golden core it uncovers, by a CIE76
colour difference (delta E in CIELAB, D65 white, sRGB colours) of at least MIN_DELTA_E.

The rule moves lightness only (the sculpture keeps its hue): the plinth first, all its slabs
by one step darker or lighter away from the body, the core and the floor; then each body
piece away from the plinth as coloured, the core and the floor. make_layouts.py colours every layout with it;

    python3 tools/stonelayouts/piece_colours.py [--root REPO] [--check]

recolours the shipped layouts in place from their manifests (the same colours make_layouts.py
writes, without rebuilding the cores) and prints the smallest differences; --check only
prints them and exits 1 when a layout breaks the rule.
"""

import argparse
import colorsys
import json
import math
import os
import random

MIN_DELTA_E = 15.0
PLINTH_MARGIN = 3.0  # the plinth moves a little further, so varied body pieces keep the rule
FLOOR = [0.84, 0.77, 0.73]  # the stone scene's floor disc (tools/stonelayouts/make_scene.py)
PLINTH_PARTS = {"plinth", "base", "foot"}


def _linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lab(rgb):
    r, g, b = (_linear(c) for c in rgb[:3])
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883
    f = lambda t: t ** (1.0 / 3.0) if t > 216.0 / 24389.0 else (24389.0 / 27.0 * t + 16.0) / 116.0
    fx, fy, fz = f(x), f(y), f(z)
    return (116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz))


def delta_e(a, b):
    return math.dist(lab(a), lab(b))


def stand_apart(rgb, avoid, min_de=MIN_DELTA_E):
    """`rgb` with its lightness moved the least way that puts it min_de from every colour of
    `avoid` (the nearest it can get when none does)."""
    rgb = list(rgb[:3])
    if all(delta_e(rgb, a) >= min_de for a in avoid):
        return rgb
    h, l, s = colorsys.rgb_to_hls(*rgb)
    best, best_de = rgb, -1.0
    for step in range(1, 80):
        for sign in (-1, 1):
            ll = l + sign * step * 0.01
            if not 0.06 <= ll <= 0.96:
                continue
            c = list(colorsys.hls_to_rgb(h, ll, s))
            worst = min(delta_e(c, a) for a in avoid)
            if worst >= min_de:
                return c
            if worst > best_de:
                best, best_de = c, worst
    return best


def mean(colours):
    return [sum(c[k] for c in colours) / len(colours) for k in range(3)]


def r5(x):
    return round(x + 0.0, 5)


def vary(rgb, rnd):
    """A small per-piece shift in lightness and warmth so neighbours read apart."""
    h, l, s = colorsys.rgb_to_hls(*rgb)
    l = min(0.95, max(0.25, l + rnd.uniform(-0.045, 0.035)))
    s = min(1.0, max(0.0, s * rnd.uniform(0.9, 1.1)))
    h = (h + rnd.uniform(-0.008, 0.008)) % 1.0
    return colorsys.hls_to_rgb(h, l, s)


def piece_colours(manifest, core):
    """The colour (RGBA, rounded as written) of each piece of `manifest`, in its order."""
    rnd = random.Random(1000 + manifest["level"])
    pieces = manifest["pieces"]
    varied = [vary(p["color"], rnd) for p in pieces]
    plinth = [i for i, p in enumerate(pieces) if p["part"] in PLINTH_PARTS]
    body = [i for i in range(len(pieces)) if i not in plinth]
    out = list(varied)
    if plinth and body:
        # The plinth moves as one (the same lightness step for every slab), then any slab
        # still too near on its own.
        body_mean = mean([varied[i] for i in body])
        avoid = [body_mean, core, FLOOR]
        was = mean([varied[i] for i in plinth])
        moved = stand_apart(was, avoid, MIN_DELTA_E + PLINTH_MARGIN)
        step = colorsys.rgb_to_hls(*moved)[1] - colorsys.rgb_to_hls(*was)[1]
        for i in plinth:
            h, l, s = colorsys.rgb_to_hls(*varied[i])
            c = colorsys.hls_to_rgb(h, min(0.96, max(0.06, l + step)), s)
            out[i] = stand_apart(c, avoid, MIN_DELTA_E + PLINTH_MARGIN)
    base = mean([out[i] for i in plinth]) if plinth else None
    for i in body:
        avoid = [core, FLOOR] + ([base] if base else [])
        out[i] = stand_apart(varied[i], avoid)
    return [[r5(c) for c in rgb[:3]] + [1] for rgb in out]


def smallest_differences(manifest, colours, core):
    """(body to plinth, any piece to core, any piece to floor): the smallest delta E."""
    pieces = manifest["pieces"]
    plinth = [c for c, p in zip(colours, pieces) if p["part"] in PLINTH_PARTS]
    body = [c for c, p in zip(colours, pieces) if p["part"] not in PLINTH_PARTS]
    base = mean(plinth) if plinth else None
    to_base = min(delta_e(c, base) for c in body) if base and body else float("inf")
    return (to_base, min(delta_e(c, core) for c in colours),
            min(delta_e(c, FLOOR) for c in colours))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    src = os.path.join(args.root, "tools", "fracture", "out")
    dst = os.path.join(args.root, "assets", "Resources", "Entities", "Prefabs", "StoneLevel")
    ok = True
    n = 1
    while os.path.exists(os.path.join(src, "Level%d.json" % n)):
        with open(os.path.join(src, "Level%d.json" % n)) as f:
            manifest = json.load(f)
        path = os.path.join(dst, "Level%d.json" % n)
        with open(path) as f:
            text = f.read()
        doc = json.loads(text)
        root = doc["objects"][0]
        layer = {c["name"]: c for c in root["children"]}
        core = layer["ItemLayer"]["children"][0]["components"][0]["color"]
        renderers = [c["components"][0] for c in layer["BreakLayer"]["children"]]
        if args.check:
            colours = [r["color"] for r in renderers]
        else:
            colours = piece_colours(manifest, core)
            # Only the colour lines change: the rest of the file stays byte for byte.
            for r, c in zip(renderers, colours):
                old = '"color": %s' % json.dumps(r["color"])
                new = '"color": %s' % json.dumps(c)
                text = text.replace(old, new, 1) if old in text else text
            with open(path, "w") as f:
                f.write(text)
            doc = json.loads(text)
            colours = [c["components"][0]["color"] for c in
                       {x["name"]: x for x in doc["objects"][0]["children"]}["BreakLayer"]["children"]]
        d = smallest_differences(manifest, colours, core)
        good = all(x >= MIN_DELTA_E - 0.05 for x in d)
        ok = ok and good
        print("Level%d %-10s body-to-plinth %5.1f  to-core %5.1f  to-floor %5.1f%s"
              % (n, manifest["name"], d[0], d[1], d[2], "" if good else "  BELOW %.0f" % MIN_DELTA_E))
        n += 1
    return 0 if ok or not args.check else 1


if __name__ == "__main__":
    raise SystemExit(main())
