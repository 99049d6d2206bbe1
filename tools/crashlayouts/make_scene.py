#!/usr/bin/env python3
"""Writes the crash-mode scene assets/Scenes/GameScene1.json. The home and result panels,
the lights and the look of the sky and floor are taken from the stone scene (GameScene2), so
both modes share one look; the crash scene adds its controller and input on "Center", the
in-game panel (taps left, figures alive) and a camera rig framed for towers. Run by hand after
make_crash_assets.py; the output is committed.

    python3 tools/crashlayouts/make_scene.py [--root REPO] [--stone-scene FILE]
"""

import argparse
import copy
import json
import os


def text(name, id_, anchor, pos, size, value, font, color=(1, 1, 1, 1), align="MiddleCenter"):
    return {
        "id": id_, "name": name, "layer": "UI",
        "components": [
            {"type": "UiRect", "anchorMin": anchor, "anchorMax": anchor, "pivot": [0.5, 0.5],
             "anchoredPosition": pos, "sizeDelta": size},
            {"type": "Text", "text": value, "fontSize": font, "bold": True, "color": list(color),
             "alignment": align, "wrap": False, "outlineWidth": 4,
             "outlineColor": [0.3, 0.18, 0.1, 1], "shadowOffset": [0, -3], "shadowColor": [0, 0, 0, 0.28]},
        ],
    }


def badge(name, pos, color, ring, child):
    return {
        "name": name, "layer": "UI",
        "components": [
            {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": pos, "sizeDelta": [170, 170]},
            {"type": "Image", "color": color, "raycastTarget": False, "sprite": "GameTexture/ui/circle_white"},
        ],
        "children": [{
            "name": "Ring", "layer": "UI",
            "components": [
                {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                 "anchoredPosition": [0, 0], "sizeDelta": [-26, -26]},
                {"type": "Image", "color": ring, "raycastTarget": False, "sprite": "GameTexture/ui/circle_white"},
            ]}, child],
    }


def crash_panel():
    taps = text("Taps", 61, [0, 0], [0, 0], [0, 0], "5", 72)
    taps["components"][0].update({"anchorMin": [0, 0], "anchorMax": [1, 1]})
    people = text("People", 62, [0, 0], [0, 0], [0, 0], "5/5", 60)
    people["components"][0].update({"anchorMin": [0, 0], "anchorMax": [1, 1]})
    return {
        "id": 60, "name": "CrashGamePanel", "layer": "UI", "active": False,
        "components": [
            {"type": "SafeArea"},
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
            {"type": "CrashGamePanel", "mLeftChanceText": {"ref": 61}, "mPeopleCountText": {"ref": 62}},
        ],
        "children": [
            badge("TapBadge", [-200, -240], [0.62, 0.4, 0.22, 1], [0.86, 0.62, 0.36, 1], taps),
            text("@crash:taps", 0, [0.5, 1], [-200, -355], [300, 60], "TAPS LEFT", 40),
            badge("PeopleBadge", [200, -240], [0.2, 0.42, 0.7, 1], [0.36, 0.6, 0.92, 1], people),
            text("@crash:saved", 0, [0.5, 1], [200, -355], [300, 60], "SAVED", 40),
        ],
    }


def strip_ids(obj):
    """Entries with id 0 are not referable: drop the key."""
    if obj.get("id") == 0:
        del obj["id"]
    for c in obj.get("children", []):
        strip_ids(c)
    return obj


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    ap.add_argument("--stone-scene", default=None)
    args = ap.parse_args()
    stone_path = args.stone_scene or os.path.join(args.root, "assets", "Scenes", "GameScene2.json")
    with open(stone_path) as f:
        stone = json.load(f)
    by_name = {o.get("name"): o for o in stone["objects"]}
    canvas = by_name["Canvas"]
    panels = {c["name"]: c for c in canvas["children"] if "name" in c}

    objects = [{
        "id": 1, "name": "Center",
        "components": [
            {"type": "CrashScene", "mCenterGo": {"ref": 2}, "homePanel": {"ref": 20},
             "crashGamePanel": {"ref": 60}, "winPanel": {"ref": 40}},
            {"type": "InputCheck", "layerMaskRemoveable": ["Removable"]},
        ],
        "children": [{"id": 2, "name": "LevelRoot"}],
    }]
    cam = copy.deepcopy(by_name["FreeLookCam"])
    rig = next(c for c in cam["components"] if c["type"] == "FreeLookCamera")
    # Towers stand up to 9 m: look at their middle from further out than at a stone.
    rig.update({"targetOffset": [0, 3.6, 0], "bottomHeight": 0.5, "bottomRadius": 15.5,
                "middleHeight": 4.0, "middleRadius": 15.0, "topHeight": 10.0, "topRadius": 11.0,
                "heading": 15, "orbitPosition": 0.45})
    camera = next(c for c in cam["components"] if c["type"] == "Camera")
    camera.update({"fieldOfView": 44, "farClip": 160, "fogDensity": 0.02})
    objects.append(cam)
    for o in stone["objects"]:
        if o.get("template") == "Entities/Prefabs/Light" or o.get("name") == "Floor":
            objects.append(copy.deepcopy(o))
    # Beyond the stage disc: a wide floor, so that chips and figures flung off the stage land
    # (and figures die) instead of falling for ever.
    objects.append({
        "name": "OuterFloor", "layer": "Ground", "tag": "Ground", "position": [0, -0.02, 0],
        "scale": [140, 1, 140],
        "components": [
            {"type": "MeshRenderer", "mesh": "Builtin/Disc", "color": [0.93, 0.86, 0.82, 1],
             "smoothness": 0.05, "specular": 0.02, "castShadows": False},
            {"type": "BoxCollider", "center": [0, -0.25, 0], "size": [1, 0.5, 1]},
        ],
    })
    new_canvas = {k: copy.deepcopy(v) for k, v in canvas.items() if k != "children"}
    home = copy.deepcopy(panels["HomePanel"])
    for c in home.get("children", []):
        if c.get("name") == "@stone:subtitle":
            c["name"] = "@crash:subtitle"
            # a layout may put its own line here (CrashLevelProperty.hint)
            c["id"] = 27
            for comp in c["components"]:
                if comp["type"] == "Text":
                    comp["text"] = "Keep everyone alive!"
    for comp in home["components"]:
        if comp["type"] == "HomePanel":
            comp["mSubtitleText"] = {"ref": 27}
    win = copy.deepcopy(panels["WinPanel"])
    def retext(o, name, new_name, value):
        if o.get("name") == name:
            o["name"] = new_name
            for comp in o.get("components", []):
                if comp["type"] == "Text":
                    comp["text"] = value
        for c in o.get("children", []):
            retext(c, name, new_name, value)
    retext(win, "@stone:win_message", "@crash:win_message", "How many did you save?")
    for comp in win["components"]:
        if comp["type"] == "WinPanel":
            comp["mMessageText"]["path"] = "Bottom/@crash:win_message"
            # String-table keys: the panel shows them in the player's language.
            comp["failTitle"] = "@result:fail_title"
            comp["failMessage"] = "@level_failed"
            comp["savedMessage"] = "@crash:saved_message"
    new_canvas["children"] = [home, strip_ids(crash_panel()), win] + [
        copy.deepcopy(c) for c in canvas["children"] if c.get("template")]
    objects.append(new_canvas)
    doc = {"comment": "Crash mode. Made by tools/crashlayouts/make_scene.py from the stone scene's "
           "panels and look; do not edit.", "objects": objects}
    with open(os.path.join(args.root, "assets", "Scenes", "GameScene1.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
