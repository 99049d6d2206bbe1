#!/usr/bin/env python3
"""Writes the stone-mode level scene assets/Scenes/GameScene2.json: the level controller and
its input on "Center", the orbit camera rig "FreeLookCam", lights, the floor disc and the
canvas with the home, in-game and result panels. Run by hand; the output is committed.

    python3 tools/stonelayouts/make_scene.py [--root REPO]

UI units are those of the 1080 x 1920 reference canvas, matched on width: top elements
hang from the top edge and bottom ones stand on the bottom edge, so the layout fits every
portrait screen from 9:16 to 9:20.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_layouts import dumps  # noqa: E402

UI = "GameTexture/ui/"
WHITE = [1, 1, 1, 1]
BROWN = [0.36, 0.2, 0.1, 1]
GREEN = [0.33, 0.78, 0.29, 1]
GREEN_DARK = [0.13, 0.42, 0.1, 1]
ORANGE = [1.0, 0.6, 0.18, 1]
ORANGE_DARK = [0.55, 0.26, 0.05, 1]
CARD = [1.0, 0.98, 0.95, 1]
PURPLE = [0.62, 0.42, 0.95, 1]
PURPLE_DARK = [0.3, 0.16, 0.55, 1]

_ids = [100]


def new_id():
    _ids[0] += 1
    return _ids[0]


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False,
         inset=0):
    if stretch:
        return {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
                "sizeDelta": [-2 * inset, -2 * inset]}
    return {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ui(name, rt, *components, children=None, active=True, oid=None, rotation=None, first=()):
    """A UI object; `first` components go before its rect transform."""
    o = {"name": name, "layer": "UI", "components": list(first) + [rt] + list(components)}
    if oid is not None:
        o["id"] = oid
    if not active:
        o["active"] = False
    if rotation is not None:
        o["rotation"] = rotation
    if children:
        o["children"] = children
    return o


def image(sprite=None, color=WHITE, raycast=False):
    """A simple (stretched) image component."""
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = UI + sprite
    return c


def typed_image(name, rt, sprite, kind, color=WHITE, raycast=False, oid=None, **fields):
    """A sliced or filled image: the bare image template with its type set."""
    img = {"type": kind, "sprite": UI + sprite, "color": color, "raycastTarget": raycast}
    img.update(fields)
    rt = dict(rt)
    rt.pop("type")
    o = {"template": "Entities/Prefabs/UI/Image", "name": name,
         "set": {"UiRect": rt, "Image": img}}
    if oid is not None:
        o["id"] = oid
    return o


def text(s, size, color=WHITE, outline=None, outline_width=0, shadow=True, align="MiddleCenter",
         bold=True):
    c = {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color,
         "alignment": align, "wrap": False}
    if outline:
        c["outlineWidth"] = outline_width
        c["outlineColor"] = outline
    if shadow:
        c["shadowOffset"] = [0, -max(3, size // 16)]
        c["shadowColor"] = [0, 0, 0, 0.28]
    return c


def button(name, pos, size, color, label=None, label_size=0, outline=None, anchor=(0.5, 0.5),
           icon=None, oid=None, round_=False, label_key=None):
    bg_id = new_id()
    if round_:
        bg = ui("Back", rect(stretch=True), image("button_round", color, raycast=True), oid=bg_id)
    else:
        bg = typed_image("Back", rect(stretch=True), "button_rounded", "Sliced", color,
                         raycast=True, oid=bg_id)
    children = [bg]
    if icon:
        children.append(ui("Icon", rect(stretch=True, inset=size[1] * 0.24), image(icon, WHITE)))
    if label:
        lab = ui(label_key or "Label", rect(stretch=True), text(label, label_size, WHITE, outline, 5))
        lab["components"][0]["anchoredPosition"] = [0, 6]
        children.append(lab)
    return ui(name, rect(anchor, pos, size),
              {"type": "Button", "targetGraphic": {"ref": bg_id},
               "pressedColor": [0.85, 0.85, 0.85, 1]},
              children=children, oid=oid, first=[{"type": "CustomButton"}])


def coin_counter(name, anchor, pos, text_id, icon_id=None, width=380):
    """The coin balance: a dark pill with the coin and the number (CoinLayer keeps it)."""
    h = 110
    return ui(name, rect(anchor, pos, (width, h)),
              {"type": "CoinLayer", "mCoinNumText": {"ref": text_id, "component": "Text"}},
              children=[
                  typed_image("Back", rect(stretch=True), "button_rounded", "Sliced",
                              [0.16, 0.1, 0.14, 0.62]),
                  ui("CoinIcon", rect((0, 0.5), (h / 2 + 6, 0), (h + 8, h + 8)),
                     dict(image("coin"), preserveAspect=True), oid=icon_id),
                  ui("CoinNum", rect((0.5, 0.5), (h / 2, 0), (width - h - 30, h)),
                     text("0", 66, [1, 0.92, 0.55, 1], [0.35, 0.2, 0.02, 1], 4), oid=text_id),
              ])


def home_panel():
    return ui("HomePanel", rect(stretch=True),
              image(None, [1, 1, 1, 0], raycast=True),
              {"type": "CanvasGroup"},
              {"type": "Animator", "controller": "Animations/UI/HomePanel"},
              {"type": "HomePanel", "mHomeButton": {"ref": 21}, "mLevelNumText": {"ref": 22}},
              oid=20, active=False, first=[{"type": "SafeArea"}],
              children=[
                  {"template": "Entities/Prefabs/UI/BtnMore"},
                  # The balance, between the more-games and settings buttons.
                  coin_counter("CoinCounter", (0.5, 1), (0, -205), 26),
                  # Stages count up without end: a long number shrinks instead of spilling.
                  ui("Title", rect((0.5, 1), (0, -390), (1000, 230)),
                     dict(text("LEVEL 1", 160, WHITE, BROWN, 7), bestFit=True, minSize=80,
                          maxSize=160), oid=22),
                  ui("@stone:subtitle", rect((0.5, 1), (0, -540), (1000, 90)),
                     text("Tap the stone apart!", 60, WHITE, BROWN, 4)),
                  button("StartButton", (0, 330), (660, 220), GREEN, "START", 104, GREEN_DARK,
                         anchor=(0.5, 0), oid=21, label_key="@start"),
                  ui("@home:drag_hint", rect((0.5, 0), (0, 150), (1000, 80)),
                     text("Swipe to spin · press beside to stop", 46, [1, 1, 1, 0.92], BROWN, 3, bold=False)),
              ])


def stone_game_panel():
    bar_w, bar_h = 660, 104
    bar_x = -10
    badge_x = bar_x - bar_w / 2 - 30
    return ui("StoneGamePanel", rect(stretch=True),
              {"type": "StoneGamePanel", "mProcessImage": {"ref": 31}, "mProcessText": {"ref": 32},
               "mUseStepText": {"ref": 33}},
              oid=30, active=False, first=[{"type": "SafeArea"}],
              children=[
                  typed_image("BarBack", rect((0.5, 1), (bar_x, -250), (bar_w, bar_h)),
                              "progress_bg", "Sliced", [1, 1, 1, 0.92]),
                  typed_image("BarFill", rect((0.5, 1), (bar_x, -250), (bar_w - 24, bar_h - 24)),
                              "progress_fill", "Filled", [1.0, 0.72, 0.16, 1], oid=31,
                              fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
                  ui("Percent", rect((0.5, 1), (bar_x, -250), (bar_w, bar_h)),
                     text("0.00%", 58, WHITE, BROWN, 4), oid=32),
                  ui("Badge", rect((0.5, 1), (badge_x, -250), (150, 150)),
                     image("circle_white", [0.62, 0.4, 0.22, 1]),
                     children=[
                         ui("Ring", rect(stretch=True, inset=12),
                            image("circle_white", [0.86, 0.62, 0.36, 1])),
                         ui("Count", rect(stretch=True), text("0", 64, WHITE, BROWN, 4), oid=33),
                     ]),
                  ui("@stone:pieces", rect((0.5, 1), (badge_x, -345), (220, 50)),
                     text("pieces", 38, WHITE, BROWN, 3, bold=False)),
              ])


def star_slot(i, x, y, size, tilt):
    return ui("StarSlot%d" % (i + 1), rect((0.5, 0.5), (x, y), (size, size)),
              image("star_empty", [1, 1, 1, 0.9]),
              rotation=[0, 0, tilt],
              children=[ui("Star", rect(stretch=True), image("star_filled"), oid=41 + i,
                           active=False)])


def double_button():
    """"x2": a rewarded video pays the level's coins once more. Shown by the panel only while
    a video is ready."""
    b = button("DoubleButton", (0, 360), (440, 160), PURPLE, "x2", 84, PURPLE_DARK, oid=49,
               label_key="@result:double")
    b["active"] = False
    lab = b["children"][-1]
    lab["components"][0].update({"anchorMin": [0.5, 0], "anchorMax": [0.5, 1],
                                 "anchoredPosition": [50, 6], "sizeDelta": [300, 0]})
    b["children"].insert(1, ui("Play", rect((0, 0.5), (95, 0), (96, 96)),
                               image("icon_play", WHITE)))
    return b


def coin_flights():
    """The result's coin flights: one per star, riding on the camera (see CoinFlight)."""
    ps = {"type": "ParticleSystem", "duration": 1, "looping": False, "playOnCreate": False,
          "startLifetime": [1.2, 1.4], "startSpeed": [0.8, 1.8], "startSize": [0.24, 0.3],
          "startRotation": [0, 0], "gravityModifier": 0, "drag": 1.2,
          "simulationSpace": "Local", "maxParticles": 12, "rateOverTime": 0, "shape": "Sphere",
          "shapeRadius": 0.1, "sizeOverLifetime": [[0, 0.4], [0.12, 1], [0.85, 1], [1, 0.6]],
          "renderMode": "Billboard", "texture": UI + "coin", "blend": "Alpha"}
    flights = [{"id": 71 + i, "name": "Flight%d" % (i + 1),
                "components": [dict(ps), {"type": "ParticleSystemTarget", "f_Time": 0.8,
                                          # A slow pull at first: the coins are seen flying.
                                          "Speed": 0.6, "SpeedSmoothness": 2,
                                          "Target": {"ref": 74}, "needFinishSound": True,
                                          "flyEndOffset": [0, 0, 0]}]}
               for i in range(3)]
    return {"id": 70, "name": "CoinFlight", "position": [0, 0, 0],
            "components": [{"type": "CoinFlight",
                            "flights": [{"ref": 71 + i, "component": "ParticleSystemTarget"}
                                        for i in range(3)],
                            "target": {"ref": 74}, "counterIcon": {"ref": 47},
                            "coinsPerFlight": 8}],
            "children": flights + [{"id": 74, "name": "CoinTarget"}]}


def win_panel():
    # Stars up top and the buttons at the bottom leave the middle free: the golden core
    # drops out of the dust there.
    return ui("WinPanel", rect(stretch=True),
              {"type": "CanvasGroup"},
              {"type": "WinPanel", "mStarImageList": [{"ref": 41}, {"ref": 42}, {"ref": 43}],
               "mNextBtn": {"ref": 45}, "mRetryBtn": {"ref": 46},
               "mTitleText": {"ref": 40, "path": "Top/Banner/@result:complete"},
               "mMessageText": {"ref": 40, "path": "Bottom/@stone:win_message"},
               "mDoubleBtn": {"ref": 49}, "mCoinFlight": {"ref": 70}},
              oid=40, active=False, first=[{"type": "SafeArea"}],
              children=[
                  ui("Dim", rect(stretch=True), image(None, [0.2, 0.1, 0.12, 0.15], raycast=True)),
                  ui("Top", rect((0.5, 1), (0, -740), (1000, 520)), children=[
                      ui("Banner", rect((0.5, 1), (0, 0), (800, 200)), children=[
                          typed_image("Ribbon", rect(stretch=True), "button_rounded", "Sliced",
                                      ORANGE),
                          ui("@result:complete", rect(stretch=True),
                             text("COMPLETE!", 104, WHITE, ORANGE_DARK, 6))]),
                      star_slot(0, -260, -70, 230, 14),
                      star_slot(1, 0, -20, 290, 0),
                      star_slot(2, 260, -70, 230, -14),
                  ]),
                  ui("Bottom", rect((0.5, 0), (0, 340), (1000, 220)), children=[
                      button("NextButton", (70, 0), (600, 210), GREEN, "NEXT", 100, GREEN_DARK,
                             oid=45, label_key="@next"),
                      button("RetryButton", (-340, 0), (190, 190), [0.3, 0.62, 0.95, 1],
                             icon="icon_retry", oid=46, round_=True),
                      ui("@stone:win_message", rect((0.5, 0.5), (0, 190), (1000, 90)),
                         text("The stone gave way!", 62, WHITE, BROWN, 4)),
                      double_button(),
                      # The balance, under the stars: their coins land here.
                      coin_counter("CoinCounter", (0.5, 0.5), (0, 530), 48, icon_id=47),
                  ]),
              ])


def canvas():
    return ui("Canvas", {"type": "UiRect"},
              {"type": "Canvas", "referenceResolution": [1080, 1920], "screenMatchMode": "Expand",
               "matchWidthOrHeight": 0},
              # Labels named "@<key>" take the player's language when the canvas is made.
              {"type": "LabelLocalizer"},
              children=[home_panel(), stone_game_panel(), win_panel(),
                        ui("PausePanel", rect(stretch=True), {"type": "PausePanel"}, oid=50,
                           active=False),
                        {"template": "Entities/Prefabs/UI/SettingUI"}])


def light(name, rotation, **fields):
    o = {"template": "Entities/Prefabs/Light", "name": name, "set": {"Light": fields}}
    if rotation is not None:
        o["rotation"] = rotation
    return o


def scene():
    objects = [
        {"id": 1, "name": "Center",
         "components": [
             {"type": "StoneScene", "mCenterGo": {"ref": 2}, "homePanel": {"ref": 20},
              "winPanel": {"ref": 40}, "stoneGamePanel": {"ref": 30}, "pausePanel": {"ref": 50}},
             {"type": "StoneCheck", "layerMaskRemoveable": ["Removable"]},
         ],
         "children": [{"id": 2, "name": "LevelRoot"}]},
        {"id": 3, "name": "FreeLookCam", "tag": "MainCamera",
         "components": [
             {"type": "FreeLookCamera", "target": {"ref": 1}, "targetOffset": [0, 0.9, 0],
              "bottomHeight": 0.6, "bottomRadius": 6.6, "middleHeight": 2.1, "middleRadius": 6.3,
              "topHeight": 6.0, "topRadius": 4.2, "xMaxSpeed": 120, "yMaxSpeed": 1.2,
              "xAccelTime": 0.35, "heading": 20, "orbitPosition": 0.5},
             {"type": "Camera", "fieldOfView": 42, "nearClip": 0.1, "farClip": 80,
              "clearFlags": "Sky", "skyTopColor": [0.34, 0.58, 0.95, 1],
              "skyHorizonColor": [1.0, 0.87, 0.78, 1], "skyBottomColor": [0.86, 0.72, 0.68, 1],
              "fogDensity": 0.02},
             {"type": "AudioListener"},
         ],
         "children": [coin_flights()]},
        light("Sun", [52, -35, 0], type="Directional", color=[1.0, 0.94, 0.84, 1],
              intensity=1.0, shadows=True, shadowStrength=0.5, shadowSoftness=2.5),
        light("Fill", [25, 150, 0], type="Directional", color=[0.78, 0.86, 1.0, 1],
              intensity=0.35),
        light("SkyLight", None, type="Hemisphere", color=[0.86, 0.9, 1.0, 1],
              groundColor=[0.72, 0.6, 0.52, 1], intensity=0.45),
        {"name": "Floor", "layer": "Ground", "tag": "Ground", "scale": [11, 1, 11],
         "components": [
             {"type": "MeshRenderer", "mesh": "Builtin/Disc", "color": [0.84, 0.77, 0.73, 1],
              "smoothness": 0.1, "specular": 0.05, "castShadows": False},
             {"type": "BoxCollider", "center": [0, -0.25, 0], "size": [1, 0.5, 1]},
         ]},
        canvas(),
    ]
    return {"comment": "Stone mode. Made by tools/stonelayouts/make_scene.py; do not edit.",
            "objects": objects}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    args = ap.parse_args()
    out = os.path.join(args.root, "assets", "Scenes", "GameScene2.json")
    with open(out, "w") as f:
        f.write(dumps(scene()) + "\n")
    print("wrote", os.path.relpath(out, args.root))


if __name__ == "__main__":
    main()
