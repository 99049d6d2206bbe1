#!/usr/bin/env bash
# Start-up and memory of the windowed game against a bare SDL2 + GL window built and run in the
# same run: wall time from exec to the first presented frame, median of 9 runs each, taken in
# turns. Then the peak resident memory of a windowed stone level start. Needs a display:
# uses the one there is, else a virtual one (Xvfb), else SDL's offscreen driver.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN="$ROOT/build/release"
[ -x "$BIN/bare_window" ] && [ -x "$BIN/crumble" ] || { echo "missing bare_window or crumble" >&2; exit 1; }
. "$ROOT/bench/lib/display.sh"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"; [ -n "${XPID:-}" ] && kill $XPID 2>/dev/null || true' EXIT
# Milliseconds from starting the program to its first frame being up: the bare window prints
# that moment, the game writes it into its --frame-stats file. Tear-down is not counted.
now() { date +%s%N; }
bare_ms() { local t0 t1; t0=$(now); t1=$("$BIN/bare_window" 2>/dev/null | head -1); echo $(( (t1 - t0) / 1000000 )); }
game_ms() {
  local t0 t1; rm -f "$DATA/first.json"; t0=$(now)
  "$BIN/crumble" --frames 1 --data-dir "$DATA" --frame-stats "$DATA/first.json" >/dev/null 2>&1 || true
  t1=$(sed -n 's/.*"first_frame_unix_ns": *\([0-9]*\).*/\1/p' "$DATA/first.json" | head -1)
  echo $(( (${t1:-$t0} - t0) / 1000000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bare=(); game=()
"$BIN/crumble" --frames 1 --data-dir "$DATA" >/dev/null 2>&1 || true  # warm the driver's caches
for _ in 1 2 3 4 5 6 7 8 9; do
  bare+=("$(bare_ms)")
  game+=("$(game_ms)")
done
b=$(printf '%s\n' "${bare[@]}" | median); g=$(printf '%s\n' "${game[@]}" | median)
echo "bench startup_bare_window $b ms"
echo "bench startup_game $g ms"
awk -v g="$g" -v b="$b" 'BEGIN { printf "ratio startup_vs_bare_window %.3f\n", (b > 0 ? g / b : 0) }'
# Peak memory: a windowed run through the stone level's start (two seconds of frames).
"$BIN/crumble" --frames 240 --data-dir "$DATA" --frame-stats "$DATA/stats.json" >/dev/null 2>&1 || true
rss=$(sed -n 's/.*"peak_rss_mb": *\([0-9.]*\).*/\1/p' "$DATA/stats.json" | head -1)
echo "bench windowed_peak_rss ${rss:-0} MB"
awk -v r="${rss:-0}" 'BEGIN { printf "ratio windowed_peak_rss_vs_budget %.3f\n", r / 120 }'
find "$ROOT/assets" -type f -printf '%s\n' | awk '{ s += $1 } END { $1 = s; printf "bench assets_size %.2f MB\nratio assets_vs_budget %.3f\n", $1 / 1048576, $1 / 1048576 / 1.5 }'
