#!/usr/bin/env python3
"""The crash layout generator. It composes structures from our block kinds (tables of three to
six legs, storeys crossing at angles, bridges between towers, crates and stacks, triangles
and roofs, overhangs, the turntable), places figures on them, writes each candidate as a
layout template and plays it through crumble-levelcheck. A candidate is kept only when

  * it stands 30 s untouched at 60, 30 and 20 frames a second;
  * it has a three-star line after which every figure is still alive 10 s after the last tap;
  * it cannot be won with three stars by tapping only blocks that carry nothing;
  * with three or more figures, some line ends with two stars.

Each kept candidate is graded by the random players' shares of games with at least one star
and with three stars at 1/60 and 1/30 s, and by how many levels the search for its
three-star line played. `ship` orders the kept ones into the stages' curve and writes the
layouts; the curve is stored in tools/crashlayouts/curve.json so that `ship` alone remakes the
shipped set byte for byte.

    python3 tools/crashlayouts/generate_layouts.py search [--per-idea 24] [--jobs 6]
    python3 tools/crashlayouts/generate_layouts.py ship
    python3 tools/crashlayouts/generate_layouts.py check       # the shipped set, both frame times

`search` writes tools/crashlayouts/candidates.json (every candidate's grades) and, unless
--keep-curve, a new curve.json; `ship` writes assets/Resources/Entities/Prefabs/CrashLevel/
LevelN.json from curve.json and the candidates' recipes (the recipes are rebuilt from their
idea and seed, never read back from the search's files).
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import make_crash_assets as mca  # noqa: E402

LOOKS = ["FigureYellow", "FigureRed", "FigureGreen", "Figure", "FigurePurple"]
TRIALS = 30          # random games a layout at each frame time, as an independent player plays
SEARCH_BUDGET = 300  # levels each search may play
FRAME_TIMES = ["0.016667", "0.033333"]
STAND_FRAME_TIME = "0.050000"
MAX_BATCH = 40       # layouts numbered 1..40 in a scratch root (the game's fixed stages)

# The ideas, in the order the stages bring them, each with the hint its first layout shows.
IDEAS = [
    ("table", "@crash:first_hint", "Save them all for 3 stars!", "救下所有小人，赢得三颗星！"),
    ("stacks", "@crash:hint_stacks", "Crates hold up what sits on them", "箱子也在撑着上面的东西"),
    ("turntable", "@crash:hint_turntable", "It turns: wait for the right side", "平台会转：等对的一面转过来"),
    ("storeys", "@crash:hint_storeys", "Which legs carry the floor above?", "哪些柱子撑着上面一层？"),
    ("bridge", "@crash:hint_bridge", "A bridge needs both its ends", "桥的两头都得撑住"),
    ("crossing", "@crash:hint_crossing", "Floors cross: look from the side", "楼层交叉：从侧面看看"),
    ("roof", "@crash:hint_roof", "Roofs are heavy: keep them up", "屋顶很重：别让它砸下来"),
    ("overhang", "@crash:hint_overhang", "Mind the end that sticks out", "小心伸出去的那一头"),
]
IDEA_NAMES = [i[0] for i in IDEAS]


# ---- composing -------------------------------------------------------------------------


class Build:
    """Blocks, figures and props of one candidate, placed with make_crash_assets' helpers."""

    def __init__(self, rng):
        self.rng = rng
        self.blocks = []
        self.figures = []
        self.props = 0
        self.turntable = None
        self.notes = []

    def figure(self, x, y, z=0.0):
        if len(self.figures) < len(LOOKS):
            rot = 180.0 + self.rng.choice([0.0, -20.0, 20.0])
            self.figures.append(mca.figure(x, y, z, rot_y=rot, look=LOOKS[len(self.figures)]))

    def legs(self, n, span=1.25):
        """Offsets of n legs under a platform: spread over its length, a little jitter."""
        if n == 1:
            return [0.0]
        out = []
        for i in range(n):
            d = -span + 2 * span * i / (n - 1)
            if 0 < i < n - 1:
                d += self.rng.uniform(-0.08, 0.08)
            out.append(round(d, 3))
        return out

    def table(self, x, y, legs, z=0.0, along_z=False, rows=None):
        """A platform on pillars; rows: z offsets of leg rows (six legs stand in two)."""
        P, PL = "Pillar", "Platform"
        hP = mca.SIZES[P][1]
        for r in rows or [0.0]:
            for d in legs:
                if along_z:
                    self.blocks.append(mca.block(P, x + r, y, z + d))
                else:
                    self.blocks.append(mca.block(P, x + d, y, z + r))
        self.blocks.append(mca.block(PL, x, y + hP, z, rot_y=90.0 if along_z else 0.0))
        return y + hP + mca.SIZES[PL][1]

    def stack(self, x, y, h, z=0.0):
        for i in range(h):
            self.blocks.append(mca.block("Square", x, y + i * mca.SIZES["Square"][1], z))
        return y + h * mca.SIZES["Square"][1]

    def triangle(self, x, y, z=0.0):
        self.blocks.append(mca.block("Triangle", x, y, z))
        self.props += 1

    def loose_crate(self, x, y, z=0.0):
        self.blocks.append(mca.block("Square", x, y, z))
        self.props += 1


def n_legs(rng, lo, hi):
    return rng.randint(lo, hi)


def compose(idea, seed):
    """(build, step) of the candidate `seed` of `idea`: the same pair gives the same layout."""
    rng = random.Random(f"{idea}:{seed}")
    b = Build(rng)
    storey = mca.SIZES["Pillar"][1] + mca.SIZES["Platform"][1]
    hS = mca.SIZES["Square"][1]
    spare = 0  # blocks a careful player can take out, as composed (a guess; the checker decides)
    if idea == "table":
        n = n_legs(rng, 3, 6)
        if n == 6:
            top = b.table(0, 0, [-1.25, 0.0, 1.25], rows=[-0.35, 0.35])
            spare = 3
        else:
            top = b.table(0, 0, b.legs(n))
            spare = n - 2
        spots = rng.sample([-0.9, 0.0, 0.9], rng.randint(1, 2))
        for s in spots:
            b.figure(s, top)
        if rng.random() < 0.5:
            free = [s for s in [-0.9, 0.0, 0.9] if all(abs(s - f) > 0.5 for f in spots)]
            if free:
                b.triangle(rng.choice(free), top)
        for side in rng.sample([-1, 1], rng.randint(0, 2)):
            h = rng.randint(1, 2)
            b.figure(side * 2.1, b.stack(side * 2.1, 0, h))
            spare += 0
        if rng.random() < 0.4:
            b.loose_crate(rng.choice([-1, 1]) * 2.2, 0, rng.choice([-1.3, 1.3]))
        step = max(1, min(spare + b.props, rng.randint(1, max(1, spare)) + min(b.props, 1)))
    elif idea == "stacks":
        # A platform on two crate columns, pillars between them; stacks with figures beside.
        hcol = 2
        for x in (-1.0, 1.0):
            b.stack(x, 0, hcol)
        inner = rng.randint(0, 2)
        for d in ([0.0] if inner == 1 else [-0.25, 0.25] if inner == 2 else []):
            b.blocks.append(mca.block("Pillar", d, 0))
        b.blocks.append(mca.block("Platform", 0, hcol * hS))
        top = hcol * hS + mca.SIZES["Platform"][1]
        for s in rng.sample([-0.9, 0.0, 0.9], rng.randint(1, 2)):
            b.figure(s, top)
        for side in rng.sample([-1, 1], rng.randint(1, 2)):
            h = rng.randint(1, 3)
            b.figure(side * 2.4, b.stack(side * 2.4, 0, h))
        if rng.random() < 0.5:
            b.loose_crate(0, top)
        spare = inner + 1
        step = rng.randint(1, spare + 1)
    elif idea == "storeys":
        n1 = n_legs(rng, 3, 5)
        n2 = n_legs(rng, 2, 3)
        top1 = b.table(0, 0, b.legs(n1))
        top2 = b.table(0, top1, b.legs(n2, 1.2))
        b.figure(rng.choice([-0.6, 0.6]), top1)
        for s in rng.sample([-0.9, 0.9], rng.randint(1, 2)):
            b.figure(s, top2)
        if rng.random() < 0.5:
            b.triangle(0.0, top2)
        if rng.random() < 0.4:
            b.figure(2.1, b.stack(2.1, 0, rng.randint(1, 2)))
        spare = (n1 - 2) + (n2 - 2)
        step = rng.randint(max(1, spare - 1), spare + 1)
    elif idea == "turntable":
        # One storey only: a second one creeps round slower than the disc under it.
        d = 0.3
        b.turntable = (2.3, d, rng.choice([6, 8, 10]), 3)
        n1 = n_legs(rng, 3, 5)
        top1 = b.table(0, d, b.legs(n1))
        spare = n1 - 2
        spots = rng.sample([-0.9, 0.0, 0.9], rng.randint(1, 2))
        for s in spots:
            b.figure(s, top1)
        free = [s for s in [-0.9, 0.0, 0.9] if all(abs(s - f) > 0.5 for f in spots)]
        if free and rng.random() < 0.5:
            b.triangle(rng.choice(free), top1)
        for z in rng.sample([-1.3, 1.3], rng.randint(0, 2)):
            b.figure(0, b.stack(0, d, rng.randint(1, 2), z), z)
        step = rng.randint(max(1, spare), spare + 1)
    elif idea == "bridge":
        n1, n2 = n_legs(rng, 3, 4), n_legs(rng, 3, 4)
        top = b.table(-1.6, 0, b.legs(n1))
        b.table(1.6, 0, b.legs(n2))
        nb = n_legs(rng, 2, 3)
        topb = b.table(0, top, b.legs(nb, 0.9))
        b.figure(-2.6, top)
        b.figure(2.6, top)
        for s in rng.sample([-0.7, 0.7], rng.randint(1, 2)):
            b.figure(s, topb)
        spare = (n1 - 2) + (n2 - 2) + (nb - 2)
        step = rng.randint(max(1, spare - 1), spare + 1)
    elif idea == "crossing":
        n1 = n_legs(rng, 4, 5)
        top1 = b.table(0, 0, b.legs(n1))
        top2 = b.table(0, top1, [-0.3, 0.3], along_z=True)
        b.figure(-1.15, top1)
        b.figure(1.15, top1)
        if rng.random() < 0.6:
            top3 = b.table(0, top2, [-0.55, 0.55] if rng.random() < 0.5 else [-0.55, 0.0, 0.55],
                           along_z=True)
            b.figure(0, top2, rng.choice([-1.15, 1.15]))
            b.figure(0, top3, rng.choice([-0.8, 0.8]))
        else:
            b.figure(0, top2, rng.choice([-0.9, 0.9]))
        spare = n1 - 2
        step = rng.randint(max(1, spare), spare + 2)
    elif idea == "roof":
        n1 = n_legs(rng, 3, 5)
        top1 = b.table(0, 0, b.legs(n1))
        n2 = n_legs(rng, 2, 3)
        top2 = b.table(0, top1, b.legs(n2, 1.2))
        # Across the upper floor, so its figures stand either side of it: the roof alone is
        # a loose prop, the floor under it is not.
        b.blocks.append(mca.block("Roof", 0, top2, rot_y=90.0))
        b.props += 1
        for s in rng.sample([-1.05, 1.05], rng.randint(1, 2)):
            b.figure(s, top2)
        b.figure(rng.choice([-0.6, 0.6]), top1)
        for side in rng.sample([-1, 1], rng.randint(0, 1)):
            b.figure(side * 2.2, b.stack(side * 2.2, 0, rng.randint(1, 2)))
        spare = (n1 - 2) + (n2 - 2)
        step = rng.randint(max(1, spare), spare + 1)
    elif idea == "overhang":
        n1 = n_legs(rng, 3, 5)
        top1 = b.table(0, 0, b.legs(n1))
        shift = rng.choice([0.6, 0.8, 0.9])
        # the upper table reaches out past the lower one's end
        b.table(shift, top1, [-0.9 - (shift - 0.9), 1.25 - shift])
        top2 = top1 + storey
        b.figure(shift + 1.1, top2)
        b.figure(shift - 1.0, top2)
        if rng.random() < 0.5:
            b.figure(-0.9, top1)
        if rng.random() < 0.5:
            b.figure(-2.1, b.stack(-2.1, 0, rng.randint(1, 2)))
        spare = n1 - 2
        step = rng.randint(max(1, spare), spare + 1)
    else:
        raise ValueError(idea)
    # More taps than loose props: a win always takes some of the structure itself.
    return b, max(1, step, b.props + 1)


def template(n, idea, seed, hint=None, line=None):
    b, step = compose(idea, seed)
    title = f"{idea} #{seed}"
    doc = mca.layout(n, step, [dict(x) for x in b.blocks], [dict(f) for f in b.figures], title,
                     turntable=b.turntable, hint=hint)
    if line:
        # the checker's three-star line, which the bot plays
        doc["objects"][0]["components"][0]["line"] = line
    return doc


# ---- checking --------------------------------------------------------------------------


def scratch_root(base):
    """An assets root that is the shipped one except for its crash layouts folder."""
    src = os.path.join(ROOT, "assets")
    os.makedirs(base, exist_ok=True)
    for top in os.listdir(src):
        if top != "Resources":
            os.symlink(os.path.join(src, top), os.path.join(base, top))
    def mirror(rel, keep):
        os.makedirs(os.path.join(base, rel), exist_ok=True)
        for e in os.listdir(os.path.join(src, rel)):
            if e == keep[0]:
                if len(keep) > 1:
                    mirror(os.path.join(rel, e), keep[1:])
                else:
                    os.makedirs(os.path.join(base, rel, e), exist_ok=True)
            else:
                os.symlink(os.path.join(src, rel, e), os.path.join(base, rel, e))
    mirror("Resources", ["Entities", "Prefabs", "CrashLevel"])
    return os.path.join(base, "Resources", "Entities", "Prefabs", "CrashLevel")


LINE = re.compile(r"layout (\d+) trials (\d+) best (\d) stars0 (\d+) stars1 (\d+) stars2 (\d+) "
                  r"stars3 (\d+) props3 (yes|no) stands (yes|no)")


def parse(out):
    """Per frame time, per layout: the checker's figures."""
    res, ft = {}, None
    for line in out.splitlines():
        if line.startswith("frame-time"):
            ft = line.split()[1]
            res[ft] = {}
            continue
        m = LINE.search(line)
        if m:
            n = int(m.group(1))
            t = int(m.group(2))
            r = {"trials": t, "best": int(m.group(3)),
                 "stars": [int(m.group(i)) for i in range(4, 8)],
                 "props3": m.group(8) == "yes", "stands": m.group(9) == "yes",
                 "two": None, "line": None, "played": None, "props_open": False}
            res[ft][n] = r
            continue
        m = re.search(r"layout (\d+) three-star line: (.*) \(search played (\d+)\)", line)
        if m:
            res[ft][int(m.group(1))].update(line=m.group(2).split(", "), played=int(m.group(3)))
        m = re.search(r"layout (\d+) two-star line: (.*)$", line)
        if m:
            res[ft][int(m.group(1))]["two"] = m.group(2).split(", ")
        m = re.search(r"layout (\d+) props search stopped", line)
        if m:
            res[ft][int(m.group(1))]["props_open"] = True
    return res


def run_check(binary, assets, layouts, frame_times, extra):
    cmd = [binary, "--assets", assets, "--layouts"] + [str(n) for n in layouts]
    cmd += ["--frame-time"] + frame_times + extra
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    p = subprocess.run(cmd, capture_output=True, text=True, env=env)
    return parse(p.stdout)


def grade(cand, stand, full):
    """The candidate's record: kept or why not, and its grades."""
    rec = {"idea": cand[0], "seed": cand[1], "kept": False}
    b, step = compose(*cand)
    rec.update(figures=len(b.figures), taps=step, blocks=len(b.blocks))
    if not stand or not stand.get("stands"):
        rec["why"] = "falls at 1/20 s"
        return rec
    shares = {}
    for ft in FRAME_TIMES:
        r = full.get(ft)
        if not r:
            rec["why"] = "no result"
            return rec
        if not r["stands"]:
            rec["why"] = f"falls at {ft}"
            return rec
        if not r["line"]:
            rec["why"] = f"no three-star line at {ft}"
            return rec
        if r["props3"] or r["props_open"]:
            rec["why"] = f"props alone at {ft}"
            return rec
        if len(b.figures) >= 3 and not (r["two"] or r["stars"][2] > 0):
            rec["why"] = f"no two stars at {ft}"
            return rec
        t = max(1, r["trials"])
        shares[ft] = {"one": round(100.0 * sum(r["stars"][1:]) / t, 1),
                      "three": round(100.0 * r["stars"][3] / t, 1),
                      "line": r["line"], "played": r["played"]}
    rec.update(kept=True, shares=shares,
               one=round(sum(s["one"] for s in shares.values()) / len(shares), 1),
               three=max(s["three"] for s in shares.values()))
    return rec


def check_batch(binary, work, batch, trials, budget):
    """Plays a batch of candidates (idea, seed) in a scratch root; returns their records."""
    base = tempfile.mkdtemp(prefix="crashgen-", dir=work)
    try:
        folder = scratch_root(base)
        for i, (idea, seed) in enumerate(batch, start=1):
            with open(os.path.join(folder, f"Level{i}.json"), "w") as f:
                json.dump(template(i, idea, seed), f, indent=1)
                f.write("\n")
        nums = list(range(1, len(batch) + 1))
        stand = run_check(binary, base, nums, [STAND_FRAME_TIME],
                          ["--trials", "0", "--no-greedy", "--no-search"]).get(STAND_FRAME_TIME, {})
        standing = [n for n in nums if stand.get(n, {}).get("stands")]
        full = {}
        if standing:
            res = run_check(binary, base, standing, FRAME_TIMES,
                            ["--trials", str(trials), "--no-greedy", "--search-budget", str(budget)])
            for ft, per in res.items():
                for n, r in per.items():
                    full.setdefault(n, {})[ft] = r
        return [grade(c, stand.get(n), full.get(n, {})) for n, c in zip(nums, batch)]
    finally:
        shutil.rmtree(base, ignore_errors=True)


def default_binary():
    return os.path.join(ROOT, "build", "release", "tools", "levelcheck", "crumble-levelcheck")


def load_sizes():
    with open(os.path.join(ROOT, "tools", "fracture", "out", "Blocks.json")) as f:
        for k in json.load(f)["kinds"]:
            mca.SIZES[k["kind"]] = k["size"]


# ---- the curve -------------------------------------------------------------------------


def target_one(stage, count):
    """Share of random games with at least one star the curve asks of a stage: about 85 %
    over the first ten stages falling to about 30 % over the last ten."""
    t = (stage - 1) / max(1, count - 1)
    return 93.0 - 69.0 * t


THREE_CAP = 30.0   # three stars in at most this share of random games, at both frame times
EASIER_BY = 15.0   # no stage easier than the one three before by more than this


def curve_faults(stages):
    """What breaks the curve's rules in `stages` (dicts with 'shares' per frame time), as
    lines; empty when it holds. The block means are the caller's to judge."""
    out = []
    for i, st in enumerate(stages):
        for ft in FRAME_TIMES:
            sh = st["shares"][ft]
            if sh["three"] > THREE_CAP:
                out.append(f"stage {i + 1}: three stars {sh['three']} % at {ft}")
            if i >= 3:
                before = stages[i - 3]["shares"][ft]["one"]
                if sh["one"] > before + EASIER_BY:
                    out.append(f"stage {i + 1}: {sh['one']} % at {ft}, stage {i - 2} {before} %")
    return out


def block_means(stages):
    """Mean share of games with at least one star per block of ten stages, per frame time."""
    out = []
    for i in range(0, len(stages), 10):
        blk = stages[i:i + 10]
        out.append((i + 1, i + len(blk),
                    [round(sum(x["shares"][ft]["one"] for x in blk) / len(blk), 1)
                     for ft in FRAME_TIMES]))
    return out


# Candidates the game's bot lost on although the checker's line wins them: the game draws its
# own chips (a block hit hard breaks into one of two chip sets at random), so a line that
# only just holds may fall in a game. The curve passes them over.
BOT_MISSES = {("bridge", 7)}
# Candidates where a random game at 1/30 s lost its last figure after the level had come to
# rest and its score was decided: the rest test is fooled there; passed over too.
LATE_FALLS = {("bridge", 1), ("roof", 20)}


def make_curve(records, count):
    """Picks `count` kept candidates: the ideas arrive in order, five stages each (the first
    idea keeps coming back later as a plain rest stage), each stage the candidate nearest the
    curve's share, and no stage easier than the one three before by more than 15 points."""
    kept = [r for r in records if r["kept"] and r["three"] <= THREE_CAP and
            (r["idea"], r["seed"]) not in BOT_MISSES | LATE_FALLS]
    used = set()
    stages = []
    per_idea = max(1, count // len(IDEAS))
    for stage in range(1, count + 1):
        idea_index = min((stage - 1) // per_idea, len(IDEAS) - 1)
        # What the stages before in this block of ten missed their targets by is asked of
        # this one, so the block's mean meets the curve where the candidates leave gaps.
        first = (stage - 1) // 10 * 10 + 1
        want = target_one(stage, count) + sum(target_one(k, count) - stages[k - 1]["one"]
                                              for k in range(first, stage))
        # the idea of this block first; then any idea already taught
        pools = [IDEA_NAMES[idea_index]] + IDEA_NAMES[:idea_index][::-1]
        pick = None
        for idea in pools:
            options = [r for r in kept if r["idea"] == idea and (r["idea"], r["seed"]) not in used
                       and not curve_faults(stages[-3:] + [r])]
            if stage == 1:
                options = [r for r in options if r["figures"] <= 2]
            if options:
                pick = min(options, key=lambda r: (abs(r["one"] - want), r["seed"]))
                if abs(pick["one"] - want) <= 20.0 or idea == pools[-1]:
                    break
        if not pick:
            raise SystemExit(f"no candidate left for stage {stage}")
        used.add((pick["idea"], pick["seed"]))
        stages.append(pick)
    curve = []
    taught = set()
    for i, r in enumerate(stages, start=1):
        hint = None
        if r["idea"] not in taught:
            taught.add(r["idea"])
            hint = IDEAS[IDEA_NAMES.index(r["idea"])][1]
        curve.append({"stage": i, "idea": r["idea"], "seed": r["seed"], "hint": hint,
                      "figures": r["figures"], "taps": r["taps"], "one": r["one"],
                      "three": r["three"], "shares": r["shares"],
                      "line": r["shares"][FRAME_TIMES[0]]["line"]})
    return curve


# ---- commands --------------------------------------------------------------------------


def cmd_search(args):
    load_sizes()
    work = tempfile.mkdtemp(prefix="crashgen-")
    cands = [(idea, seed) for idea in IDEA_NAMES for seed in range(args.first_seed,
                                                                    args.first_seed + args.per_idea)]
    if args.ideas:
        cands = [c for c in cands if c[0] in args.ideas]
    batches = [cands[i:i + args.batch] for i in range(0, len(cands), args.batch)]
    path = os.path.join(HERE, "candidates.json")
    records = []
    if args.append and os.path.exists(path):
        with open(path) as f:
            records = json.load(f)
        have = {(r["idea"], r["seed"]) for r in records}
        batches = [[c for c in b if c not in have] for b in batches]
        batches = [b for b in batches if b]
    done = 0
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(check_batch, args.binary, work, b, args.trials, args.budget)
                   for b in batches]
        for fut in futures:
            for rec in fut.result():
                records.append(rec)
                done += 1
                print(f"[{done}/{len(cands)}] {rec['idea']} {rec['seed']}: " +
                      (f"kept one {rec['one']} three {rec['three']}" if rec["kept"] else rec["why"]),
                      flush=True)
            records.sort(key=lambda r: (IDEA_NAMES.index(r["idea"]), r["seed"]))
            with open(path, "w") as f:
                json.dump(records, f, indent=1)
                f.write("\n")
    shutil.rmtree(work, ignore_errors=True)
    if not args.keep_curve:
        curve = make_curve(records, args.count)
        with open(os.path.join(HERE, "curve.json"), "w") as f:
            json.dump(curve, f, indent=1)
            f.write("\n")


def cmd_curve(args):
    with open(os.path.join(HERE, "candidates.json")) as f:
        records = json.load(f)
    with open(os.path.join(HERE, "curve.json"), "w") as f:
        json.dump(make_curve(records, args.count), f, indent=1)
        f.write("\n")


def cmd_ship(args):
    load_sizes()
    with open(os.path.join(HERE, "curve.json")) as f:
        curve = json.load(f)
    dst = os.path.join(ROOT, "assets", "Resources", "Entities", "Prefabs", "CrashLevel")
    for name in os.listdir(dst):
        if re.fullmatch(r"Level\d+\.json", name):
            os.remove(os.path.join(dst, name))
    for s in curve:
        mca.write_json(ROOT, f"Entities/Prefabs/CrashLevel/Level{s['stage']}.json",
                       template(s["stage"], s["idea"], s["seed"], s["hint"], s["line"]))
    print(f"wrote {len(curve)} crash layouts")


def cmd_check(args):
    """crumble-levelcheck over the shipped layouts at both frame times, a few at a time in
    parallel. The random players' shares it measured on what ships go to shipped.json (the
    table in docs/levels.md shows those). Exits 1 when any layout fails or the measured
    shares break the curve's rules."""
    with open(os.path.join(HERE, "curve.json")) as f:
        curve = json.load(f)
    nums = [str(s["stage"]) for s in curve]
    groups = [nums[i::args.jobs] for i in range(args.jobs) if nums[i::args.jobs]]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")

    def run(group):
        cmd = [args.binary, "--layouts"] + group + ["--frame-time"] + FRAME_TIMES
        cmd += ["--trials", str(args.trials), "--no-greedy"]
        return subprocess.run(cmd, env=env, capture_output=True, text=True)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(run, groups))
    failed = False
    measured = {}
    for group, p in zip(groups, results):
        sys.stdout.write(p.stdout)
        print(f"layouts {' '.join(group)}: exit {p.returncode}")
        failed = failed or p.returncode != 0
        for ft, per in parse(p.stdout).items():
            for n, r in per.items():
                t = max(1, r["trials"])
                measured.setdefault(n, {})[ft] = {
                    "one": round(100.0 * sum(r["stars"][1:]) / t, 1),
                    "three": round(100.0 * r["stars"][3] / t, 1),
                    "stands": r["stands"], "line": r["line"], "played": r["played"]}
    stages = []
    for st in curve:
        got = measured.get(st["stage"], {})
        if any(ft not in got for ft in FRAME_TIMES):
            print(f"stage {st['stage']}: no result")
            failed = True
            continue
        stages.append({"stage": st["stage"], "idea": st["idea"], "seed": st["seed"],
                       "trials": args.trials, "shares": got})
        for ft in FRAME_TIMES:
            if round(got[ft]["one"], 1) != st["shares"][ft]["one"] or \
                    round(got[ft]["three"], 1) != st["shares"][ft]["three"]:
                print(f"stage {st['stage']} at {ft}: {got[ft]['one']} | {got[ft]['three']} % "
                      f"shipped, {st['shares'][ft]['one']} | {st['shares'][ft]['three']} % "
                      "at search time")
    faults = curve_faults(stages) if len(stages) == len(curve) else []
    for f in faults:
        print("curve: " + f)
    for a, b, means in block_means(stages):
        print(f"stages {a}-{b}: at least one star in {means[0]} | {means[1]} % of random games")
    with open(os.path.join(HERE, "shipped.json"), "w") as f:
        json.dump(stages, f, indent=1)
        f.write("\n")
    sys.exit(1 if failed or faults else 0)


def cmd_pictures(args):
    """docs/levels/crash_NN.png (each layout just after START) and stone_NN.png (each
    sculpture on its home panel, from a bot play-through of every stone stage, whose level
    lines go to docs/levels/stone_bot.txt). Needs ImageMagick's convert."""
    with open(os.path.join(HERE, "curve.json")) as f:
        curve = json.load(f)
    out = os.path.join(ROOT, "docs", "levels")
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    small = ["-resize", "180x320", "-colors", "64", "-strip"]
    with tempfile.TemporaryDirectory() as tmp:
        nums = [str(s["stage"]) for s in curve]
        subprocess.run([args.binary, "--layouts"] + nums + ["--pictures", tmp], env=env, check=True)
        for n in nums:
            subprocess.run(["convert", os.path.join(tmp, f"crash_layout{n}_before.png")] + small +
                           [os.path.join(out, f"crash_{int(n):02d}.png")], check=True)
        if args.crash_only:
            return
        game = os.path.join(os.path.dirname(os.path.dirname(args.binary)), "..", "crumble")
        shots = os.path.join(tmp, "stone")
        p = subprocess.run([os.path.normpath(game), "--headless", "--autoplay", "--levels", "20",
                            "--seed", "1", "--data-dir", os.path.join(tmp, "data"),
                            "--screenshot-dir", shots], env=env, capture_output=True, text=True)
        lines = [l for l in p.stdout.splitlines() if l.startswith("level ")]
        with open(os.path.join(out, "stone_bot.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        for l in lines:
            n = int(l.split()[1])
            subprocess.run(["convert", os.path.join(shots, f"level{n:02d}_home.png")] + small +
                           [os.path.join(out, f"stone_{n:02d}.png")], check=True)


def cmd_docs(args):
    """docs/levels.md: a row per crash layout and per stone sculpture. The shares are those
    `check` measured on the shipped layouts (shipped.json)."""
    with open(os.path.join(HERE, "curve.json")) as f:
        curve = json.load(f)
    with open(os.path.join(HERE, "shipped.json")) as f:
        shipped = json.load(f)
    if [(s["stage"], s["idea"], s["seed"]) for s in shipped] != \
            [(s["stage"], s["idea"], s["seed"]) for s in curve]:
        raise SystemExit("shipped.json is not of the shipped layouts: run `check` first")
    bot = {}
    if args.stone_bot and os.path.exists(args.stone_bot):
        with open(args.stone_bot) as f:
            for line in f:
                m = re.match(r"level (\d+) mode stone layout (\d+) taps (\d+) stars (\d+)", line)
                if m:
                    bot[int(m.group(2))] = (int(m.group(3)), int(m.group(4)))
    names = {i[0]: i[2] for i in IDEAS}
    out = ["# Levels", "",
           "Made by `python3 tools/crashlayouts/generate_layouts.py docs`. The crash layouts come",
           "from the layout generator (`search`, then `ship` remakes them from `curve.json`); the",
           "shares are those of an independent random player (30 games a layout and frame time,",
           "START pressed, random blocks at a human pace) as `check` measured them on the shipped",
           "layouts; the three-star line is the one each layout stores (the bot plays it), found by",
           "the checker's search at 1/60 s (levels it played in brackets), after which every figure",
           "is alive 10 s after the last tap. Pictures: the layout just after START.", "",
           "## Crash mode", "",
           "| Stage | Picture | Idea | Figures | Taps | >= 1 star 1/60 | >= 1 star 1/30 | "
           "3 stars 1/60 | 3 stars 1/30 | Three-star line (search) |",
           "|---|---|---|---|---|---|---|---|---|---|"]
    for st, got in zip(curve, shipped):
        a, b = (got["shares"][ft] for ft in FRAME_TIMES)
        idea = st["idea"] + (f" (new: \"{names[st['idea']]}\")" if st["hint"] else "")
        out.append(f"| {st['stage']} | ![](levels/crash_{st['stage']:02d}.png) | {idea} | "
                   f"{st['figures']} | {st['taps']} | {a['one']:.0f} % | {b['one']:.0f} % | "
                   f"{a['three']:.0f} % | {b['three']:.0f} % | {', '.join(st['line'])} "
                   f"({st['shares'][FRAME_TIMES[0]]['played']}) |")
    faults = curve_faults(shipped)
    out += ["", "Mean share of games with at least one star, by block of ten stages (1/60 | 1/30 s): " +
            "; ".join(f"{a}-{b}: {m[0]:.0f} | {m[1]:.0f} %" for a, b, m in block_means(shipped)) +
            ". Three stars in at most "
            f"{max(x['shares'][ft]['three'] for x in shipped for ft in FRAME_TIMES):.0f} % of games on "
            "any layout at either frame time; " +
            ("no stage is easier than the one three stages before by more than "
             f"{EASIER_BY:.0f} points." if not faults else "the curve breaks: " + "; ".join(faults))]
    out += ["", "## Stone mode", "",
            "Cut by `crumble-fracture` (tools/fracture/Shapes.cpp), laid out by",
            "tools/stonelayouts/make_layouts.py. A sculpture is won once four fifths of its pieces",
            "are off. Bot: `crumble --headless --autoplay --levels 20` from a fresh start.", "",
            "| Stage | Picture | Sculpture | Pieces | Taps to win | Bot taps | Bot stars |",
            "|---|---|---|---|---|---|---|"]
    n = 1
    while os.path.exists(os.path.join(ROOT, "tools", "fracture", "out", f"Level{n}.json")):
        with open(os.path.join(ROOT, "tools", "fracture", "out", f"Level{n}.json")) as f:
            m = json.load(f)
        pieces = len(m["pieces"])
        win = next(k for k in range(1, pieces + 1) if not pieces * 0.8 > k)
        taps, stars = bot.get(n, ("-", "-"))
        out.append(f"| {n} | ![](levels/stone_{n:02d}.png) | {m['name']} | {pieces} | {win} | "
                   f"{taps} | {stars} |")
        n += 1
    with open(os.path.join(ROOT, "docs", "levels.md"), "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--binary", default=default_binary())
    sub = ap.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("search")
    s.add_argument("--per-idea", type=int, default=24)
    s.add_argument("--first-seed", type=int, default=1)
    s.add_argument("--ideas", nargs="*")
    s.add_argument("--jobs", type=int, default=4)
    s.add_argument("--batch", type=int, default=6)
    s.add_argument("--trials", type=int, default=TRIALS)
    s.add_argument("--budget", type=int, default=SEARCH_BUDGET)
    s.add_argument("--count", type=int, default=40)
    s.add_argument("--append", action="store_true", help="keep candidates.json's records")
    s.add_argument("--keep-curve", action="store_true")
    cu = sub.add_parser("curve", help="curve.json anew from candidates.json")
    cu.add_argument("--count", type=int, default=40)
    sub.add_parser("ship")
    pi = sub.add_parser("pictures")
    pi.add_argument("--crash-only", action="store_true", help="the crash layouts' pictures only")
    d = sub.add_parser("docs")
    d.add_argument("--stone-bot", default=os.path.join(ROOT, "docs", "levels", "stone_bot.txt"),
                   help="the bot's level lines of a stone play-through")
    c = sub.add_parser("check")
    c.add_argument("--trials", type=int, default=TRIALS)
    c.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    {"search": cmd_search, "curve": cmd_curve, "ship": cmd_ship, "check": cmd_check, "docs": cmd_docs,
     "pictures": cmd_pictures}[args.cmd](args)


if __name__ == "__main__":
    main()
