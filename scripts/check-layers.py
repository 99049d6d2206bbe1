#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder its layer may not see.

Layers, bottom first; a folder may include its own files and any folder of a lower layer,
nothing beside or above it. docs/architecture.md explains the table. A back arrow that is
known and being taken out is listed in KNOWN with the file and the header; a listed arrow
that no longer exists is an error too, so the list only shrinks.

  scripts/check-layers.py            check the tree
  scripts/check-layers.py --graph    print every folder-to-folder arrow with a count
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

ENGINE = [
    ["core"],  # objects, scenes, components, reflection, the component registry, the frame loop
    ["data"],  # resources, templates, JSON field readers
    ["scene"],  # scenes and their loading
    ["physics", "audio", "anim", "tween", "platform", "input"],
    ["render"],
    ["particles", "ui"],
    ["runner"],  # the headless runner, scripts, dumps: calls down into all of the above
]

GAME = [
    ["", "config"],  # src/game itself (version, delegate types) and the tables
    ["audio"],
    ["services"],  # the app-services facade (ads, analytics, reminders, sharing)
    ["core"],  # application, game manager, scene base, loading, pools
    ["promo"],
    ["ui"],  # panels and the toolkit
    ["gameplay"],  # the two level modes
    ["bot"],
    ["sim"],  # the headless crash-level simulation of the checker and the tests
]

# Back arrows tolerated while being taken out: (including file, included header). None is left;
# never add one.
KNOWN: set = set()


def layer_of(table, folder):
    for i, row in enumerate(table):
        if folder in row:
            return i
    return None


def module_of(path):
    """'src/engine/core/X.h' -> ('engine', 'core'); 'src/app/main.cpp' -> ('app', '')."""
    parts = path.split("/")
    if parts[0] == "src":
        parts = parts[1:]
    if parts[0] in ("engine", "game") and len(parts) > 2:
        return parts[0], parts[1]
    return parts[0], ""


def allowed(src, dst):
    """None when src may include dst, else why not."""
    (sa, sf), (da, df) = src, dst
    if da not in ("engine", "game", "native", "app"):
        return None  # third-party or a local header
    big = {"engine": 0, "game": 1, "native": 1, "app": 2}
    if sa == da and sa in ("native", "app"):
        return None
    if big[da] > big[sa] or (sa, da) in (("game", "native"), ("native", "game")):
        return f"{sa} may not include {da}"
    if sa != da:
        return None
    table = ENGINE if sa == "engine" else GAME
    ls, ld = layer_of(table, sf), layer_of(table, df)
    if ls is None or ld is None:
        return f"{sa}/{sf if ls is None else df} is in no layer of check-layers.py"
    if sf == df or ld < ls:
        return None
    return f"{sa}/{sf} (layer {ls}) may not include {da}/{df} (layer {ld})"


INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def arrows():
    for dirpath, dirnames, files in os.walk(os.path.join(ROOT, "src")):
        dirnames[:] = [d for d in dirnames if d != "gen"]  # the generated GL loader
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), ROOT)
            with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and "/" in m.group(1):
                        yield path, lineno, m.group(1)


def main():
    if "--graph" in sys.argv:
        counts = {}
        for path, _, inc in arrows():
            a, b = module_of(path), module_of(inc)
            if a != b and b[0] in ("engine", "game", "native", "app"):
                counts[(a, b)] = counts.get((a, b), 0) + 1
        for (a, b), n in sorted(counts.items()):
            print(f"{'/'.join(filter(None, a)):18} -> {'/'.join(filter(None, b)):18} {n}")
        return 0
    bad, seen = [], set()
    for path, lineno, inc in arrows():
        why = allowed(module_of(path), module_of(inc))
        if why is None:
            continue
        if (path, inc) in KNOWN:
            seen.add((path, inc))
            continue
        bad.append(f"{path}:{lineno}: includes {inc}: {why}")
    for path, inc in sorted(KNOWN - seen):
        bad.append(f"{path}: no longer includes {inc}: take it out of KNOWN in check-layers.py")
    for line in bad:
        print(line)
    if bad:
        print(f"layers: {len(bad)} arrow(s) against the table (docs/architecture.md)")
        return 1
    print(f"layers: every include follows the table ({len(KNOWN)} known back arrows left)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
