#!/usr/bin/env bash
# What the player sees: the time between one picture going up and the next, in a window, over
# one autoplayed level of each mode at each quality (--frame-stats' present_interval_ms). Low
# quality runs on two of the software driver's raster threads (a low-end phone), high on five.
# The budget is the 60 fps frame, 16.7 ms. Prints, per mode and quality:
#   bench present_interval/<mode>/<quality>/median|p99 <ms> ms
#   ratio present_interval_vs_budget/<mode>/<quality>      median / 16.7 ms
#   ratio present_interval_p99_vs_budget/<mode>/<quality>  p99 / 16.7 ms
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/lib/windowed_game.sh"
field() {  # field FILE KEY: KEY of the present_interval_ms block
  awk -v k="\"$2\":" '/"present_interval_ms"/ {on = 1} on && $1 == k {gsub(/,/, "", $2); print $2; exit}' "$1"
}
for q in low high; do
  threads=2; [ "$q" = high ] && threads=5
  for mode in stone crash; do
    scene=(); [ "$mode" = crash ] && scene=(--startup-scene GameScene1)
    rm -rf "$DATA/data" "$DATA/stats.json"
    LP_NUM_THREADS=$threads "$BIN" --autoplay --levels 1 --seed 7 --quality "$q" --size 540x960 \
      --data-dir "$DATA/data" --frame-stats "$DATA/stats.json" "${scene[@]}" >/dev/null 2>&1 || true
    med=$(field "$DATA/stats.json" median 2>/dev/null || true)
    p99=$(field "$DATA/stats.json" p99 2>/dev/null || true)
    [ -n "$med" ] || { echo "present_interval: $mode $q presented nothing" >&2; exit 1; }
    echo "bench present_interval/$mode/$q/median $med ms"
    echo "bench present_interval/$mode/$q/p99 $p99 ms"
    awk -v m="$med" -v p="$p99" -v n="$mode/$q" 'BEGIN {
      b = 1000 / 60
      printf "ratio present_interval_vs_budget/%s %.3f\nratio present_interval_p99_vs_budget/%s %.3f\n", n, m / b, n, p / b }'
  done
done
