#!/usr/bin/env bash
# Peak resident memory of the windowed game over one autoplayed level of each mode at each
# quality (low on two of the software driver's raster threads, high on five, as
# present_interval.sh), in MB of 1000 kB (the kernel's and /usr/bin/time's kilobytes over a
# thousand, as the targets were set). The budget is 130 MB at high quality and 120 MB at low. On a software driver most of it is the driver's: its compiler's code, the
# multisampled picture and the shadow map live in this process. Prints, per mode and quality:
#   bench peak_rss/<mode>/<quality> <MB> MB
#   ratio peak_rss_vs_budget/<mode>/<quality>  peak / budget
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/lib/windowed_game.sh"
for q in low high; do
  threads=2 budget=120
  [ "$q" = high ] && threads=5 budget=130
  for mode in stone crash; do
    scene=(); [ "$mode" = crash ] && scene=(--startup-scene GameScene1)
    rm -rf "$DATA/data" "$DATA/stats.json"
    LP_NUM_THREADS=$threads "$BIN" --autoplay --levels 1 --seed 7 --quality "$q" --size 540x960 \
      --data-dir "$DATA/data" --frame-stats "$DATA/stats.json" "${scene[@]}" >/dev/null 2>&1 || true
    # The stats give the peak in kernel kB / 1024.
    mib=$(sed -n 's/.*"peak_rss_mb": *\([0-9.]*\).*/\1/p' "$DATA/stats.json" 2>/dev/null | head -1)
    [ -n "$mib" ] || { echo "peak_rss: $mode $q wrote no stats" >&2; exit 1; }
    awk -v m="$mib" -v b="$budget" -v n="$mode/$q" 'BEGIN {
      mb = m * 1.024
      printf "bench peak_rss/%s %.1f MB\nratio peak_rss_vs_budget/%s %.3f\n", n, mb, n, mb / b }'
  done
done
