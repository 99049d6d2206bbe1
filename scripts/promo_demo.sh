#!/bin/sh
# The more-games panel end to end: starts the demo content server (real HTTPS on loopback
# with a CA made at start), plays the services lab headless twice over one data folder
# (show, play, close), and prints what the server was asked for, the analytics of both runs
# and the preview cache. The first run's panel goes to docs/screenshots/promo_panel*.png.
# Usage: scripts/promo_demo.sh [build dir]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$build/tools/contentserver/crumble-content-server" --out "$work/server" > "$work/server.log" &
server=$!
while [ ! -s "$work/server/server.json" ]; do sleep 0.1; done
url=$(sed -n 's/.*"contentServer": "\(.*\)".*/\1/p' "$work/server/server.json")

cat > "$work/script.json" <<'JSON'
[ {"t": 4, "tap_ui": "UIRoot/Canvas/Lab/MoreGamesButton"},
  {"t": 6, "tap_ui": "UIRoot/Canvas/MoreGamePanel/Play"},
  {"t": 7, "tap_ui": "UIRoot/Canvas/MoreGamePanel/Close"} ]
JSON
for run in 1 2; do
    shots=""
    [ $run = 1 ] && shots="--screenshot docs/screenshots/promo_panel.png --screenshot-at 5
        --screenshot docs/screenshots/promo_panel_later.png --screenshot-at 5.5"
    # --real-time: the downloads run in real time, so the game must not outrun them.
    "$build/crumble" --headless --real-time --scene GameScene --seconds 8 --data-dir "$work/data" \
        --content-server "$url" --ca-file "$work/server/ca.pem" --script "$work/script.json" \
        --events-out "$work/events$run.jsonl" $shots
    sleep 0.3
    echo "== run $run: requests to the content server so far"
    sed -n 's/^GET /  /p' "$work/server.log"
    echo "== run $run: more-games analytics (engine service, then native side)"
    grep -E '"(Show|Click|Close)MoreGame"|open_url' "$work/events$run.jsonl" | sed 's/^/  /'
    echo "== run $run: preview cache $work/data/cache"
    (cd "$work/data/cache" && md5sum * | sed 's/^/  /' && ls -l --time-style=+%T | sed 1d | sed 's/^/  /')
done
