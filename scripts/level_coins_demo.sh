#!/bin/sh
# Plays docs/demo/level_coins.json headless in crash mode: a three-star win doubled by a
# watched video, a one-star win with no video ready (and a tap on x2 that finds the video
# gone), a loss; NEXT before the interstitial interval (the next level at once) and after it
# (the next level once the ad has closed). Writes the events log to docs/demo/ and the
# pictures to docs/screenshots/coins_*.png. Usage: scripts/level_coins_demo.sh [game]
set -eu
cd "$(dirname "$0")/.."
game=${1:-build/release/crumble}
out=docs/screenshots
script=docs/demo/level_coins.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# run NAME [flags...]: a fresh player plays the whole script; "-s NAME AT" pairs among the
# flags add pictures.
run() {
    name=$1
    shift
    flags=""
    while [ $# -gt 0 ]; do
        if [ "$1" = "-s" ]; then
            flags="$flags --screenshot $out/coins_$2.png --screenshot-at $3"
            echo "$out/coins_$2.png"
            shift 3
        else
            flags="$flags $1"
            shift
        fi
    done
    # shellcheck disable=SC2086
    "$game" --headless --startup-scene GameScene1 --seed 1 --data-dir "$work/data-$name" \
        --script "$script" --seconds 88 $flags >/dev/null 2>&1
}

run english --events-out docs/demo/level_coins_events.jsonl \
    -s l1_coins_fly 9.9 -s l1_x2_ready 10.5 -s l1_video 13 -s l1_doubled 16.6 \
    -s l1_next_at_once 20.2 -s l2_no_video 33.5 -s l2_noad_tip 36.4 -s interstitial 64 \
    -s l3_home 69.5 -s l3_loss 82
run chinese --language chinese -s chinese_l1_x2_ready 10.5 -s chinese_l2_noad_tip 36.4 \
    -s chinese_l3_loss 82
for size in 540x960 720x1280 1080x2340 600x800 1280x720; do
    run "fit_$size" --size "$size" -s "fit_result_$size" 10.5
done
