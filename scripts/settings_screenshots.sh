#!/bin/sh
# Pictures of the panels at every screen size we fit (phones, a 4:3 tablet, a landscape
# window) and the settings menu's demo run. Writes docs/screenshots/fit_*.png and
# settings_*.png (the demo run keeps its dumps and events in a temporary folder).
# Usage: scripts/settings_screenshots.sh [game]
set -eu
cd "$(dirname "$0")/.."
game=${1:-build/release/crumble}
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
open='[{"t": 1.5, "tap_ui": "Canvas/SettingLayer/SettingUI/settingBtn"}]'
printf '%s\n' "$open" > "$work/open.json"

for size in 540x960 720x1280 1080x2340 600x800 1280x720; do
    for mode in stone:GameScene2 crash:GameScene1; do
        name=${mode%%:*} scene=${mode#*:}
        "$game" --headless --scene "$scene" --size "$size" --seconds 1.2 --data-dir "$work/d" \
            --screenshot "$out/fit_${name}_home_$size.png" >/dev/null
        "$game" --headless --scene "$scene" --size "$size" --seconds 2.2 --data-dir "$work/d" \
            --script "$work/open.json" --screenshot "$out/fit_${name}_settings_$size.png" >/dev/null
        echo "$out/fit_${name}_home_$size.png $out/fit_${name}_settings_$size.png"
    done
done
# A phone with a notch: 132 px at the top and 102 at the bottom taken.
"$game" --headless --scene GameScene2 --size 1080x2340 --safe-area 132,102 --seconds 2.2 \
    --data-dir "$work/d" --script "$work/open.json" --screenshot "$out/fit_stone_settings_notch.png" >/dev/null
echo "$out/fit_stone_settings_notch.png"

# The settings demo: open, music off, a share (its card shows the picture; a tap closes it)
# and a second press too quick to share again, vibration off, the backdrop closes, the next
# press pulses no haptic. Then a second run on the same
# data: music still off.
data="$work/demo-data"
"$game" --headless --scene GameScene2 --seconds 7 --data-dir "$data" \
    --script scripts/settings_menu.json --events-out "$work/events.jsonl" \
    --dump-scene "$work/dump_open.json" --dump-at 2.6 --dump-scene "$work/dump_closed.json" --dump-at 5.6 \
    --screenshot "$out/settings_open.png" --screenshot-at 2.6 \
    --screenshot "$out/settings_share_card.png" --screenshot-at 3.58 >/dev/null
"$game" --headless --scene GameScene2 --seconds 2.6 --data-dir "$data" --script "$work/open.json" \
    --dump-scene "$work/dump_second_run.json" --screenshot "$out/settings_second_run.png" >/dev/null
echo "$out/settings_open.png $out/settings_share_card.png $out/settings_second_run.png"
