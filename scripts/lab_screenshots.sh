#!/bin/sh
# Plays the services lab of the developer scene headless and writes its pictures to
# docs/screenshots/lab_*.png (one run per picture). Usage: scripts/lab_screenshots.sh [game]
set -eu
cd "$(dirname "$0")/.."
game=${1:-build/release/crumble}
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
lab=UIRoot/Canvas/Lab

# shot NAME AT SCRIPT [flags...]: a fresh player, the script, a picture at game time AT.
shot() {
    name=$1 at=$2 script=$3
    shift 3
    printf '%s\n' "$script" > "$work/$name.json"
    "$game" --headless --scene GameScene --data-dir "$work/data-$name" --script "$work/$name.json" \
        --screenshot "$out/$name.png" --screenshot-at "$at" --seconds "$at" --seed 16 "$@" >/dev/null
    echo "$out/$name.png"
}

shot lab_menu 1 '[]'
shot lab_coins_in_flight 1.9 "[{\"t\": 1, \"tap_ui\": \"$lab/GrantCoinsButton\"}]"
shot lab_counter_counting 2.5 "[{\"t\": 1, \"tap_ui\": \"$lab/GrantCoinsButton\"}]"
shot lab_noad_tip 1.6 "[{\"t\": 0.5, \"ads\": {\"rewarded\": \"none\"}},
  {\"t\": 1, \"tap_ui\": \"$lab/RewardedVideoButton\"}]"
shot lab_noad_tip_chinese 1.6 "[{\"t\": 0.5, \"ads\": {\"rewarded\": \"none\"}},
  {\"t\": 1, \"tap_ui\": \"$lab/RewardedVideoButton\"}]" --language chinese
shot lab_rewarded_video 3 "[{\"t\": 0.5, \"ads\": {\"rewarded\": \"ready\", \"watch\": \"full\"}},
  {\"t\": 1, \"tap_ui\": \"$lab/RewardedVideoButton\"}]"
shot lab_rewarded_paid 7.4 "[{\"t\": 0.5, \"ads\": {\"rewarded\": \"ready\", \"watch\": \"full\"}},
  {\"t\": 1, \"tap_ui\": \"$lab/RewardedVideoButton\"}]"
shot lab_interstitial_too_soon 2 "[{\"t\": 0.5, \"ads\": {\"interstitial\": \"ready\"}},
  {\"t\": 1, \"tap_ui\": \"$lab/FinishInterstitialButton\"}]"
shot lab_scene_mode 3 "[{\"t\": 1, \"tap_ui\": \"$lab/SceneModeButton\"}]"
