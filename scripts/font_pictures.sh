#!/bin/sh
# Every panel in English and Chinese drawn by two builds of the game, side by side (left: OLD,
# right: NEW, each at half size): docs/screenshots/fonts_<language>_<panel>.png.
# Usage: scripts/font_pictures.sh OLD_GAME NEW_GAME   (needs ImageMagick's convert)
set -eu
cd "$(dirname "$0")/.."
old=$1 new=$2
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
printf '%s\n' '[{"t": 1.5, "tap_ui": "Canvas/SettingLayer/SettingUI/settingBtn"}]' > "$work/open.json"
printf '%s\n' '[{"t": 0.5, "ads": {"rewarded": "none"}},
  {"t": 1, "tap_ui": "UIRoot/Canvas/Lab/RewardedVideoButton"}]' > "$work/noad.json"

# draw BUILD DIR LANGUAGE: every panel of one build in one language into DIR.
draw() {
    game=$1 dir=$2 lang=$3
    mkdir -p "$dir"
    for mode in stone:GameScene2 crash:GameScene1; do
        name=${mode%%:*} scene=${mode#*:}
        "$game" --headless --language "$lang" --seed 3 --data-dir "$dir/data-$name" --scene "$scene" \
            --autoplay --levels 1 --screenshot-dir "$dir/$name" >/dev/null
        for p in home mid; do cp "$dir/$name"/level01*_$p.png "$dir/${name}_$p.png"; done
        for f in "$dir/$name"/level01*_win.png "$dir/$name"/level01*_result.png; do
            if [ -f "$f" ]; then cp "$f" "$dir/${name}_result.png"; fi
        done
    done
    "$game" --headless --language "$lang" --data-dir "$dir/data-s" --scene GameScene2 --seconds 7 \
        --script scripts/settings_menu.json --screenshot "$dir/settings.png" --screenshot-at 2.6 \
        --screenshot "$dir/share.png" --screenshot-at 4.2 >/dev/null
    "$game" --headless --language "$lang" --data-dir "$dir/data-l" --seconds 0.4 \
        --screenshot "$dir/loading.png" >/dev/null
    "$game" --headless --language "$lang" --data-dir "$dir/data-n" --scene GameScene --seed 16 \
        --script "$work/noad.json" --seconds 1.6 --screenshot "$dir/noad_tip.png" >/dev/null
    "$game" --headless --language "$lang" --data-dir "$dir/data-m" --scene GameScene --seconds 1 \
        --screenshot "$dir/lab.png" >/dev/null
}

for lang in english chinese; do
    draw "$old" "$work/old-$lang" "$lang"
    draw "$new" "$work/new-$lang" "$lang"
    for p in stone_home stone_mid stone_result crash_home crash_mid crash_result settings share loading \
        noad_tip lab; do
        printf '%s %s: ' "$lang" "$p"
        compare -metric AE "$work/old-$lang/$p.png" "$work/new-$lang/$p.png" null: 2>&1 || true
        echo " pixels differ"
        convert "$work/old-$lang/$p.png" "$work/new-$lang/$p.png" -resize 50% \
            -bordercolor white -border 2 +append -strip "$out/fonts_${lang}_$p.png"
        echo "$out/fonts_${lang}_$p.png"
    done
done
