# Sourced by the benchmarks that play the windowed game (ROOT set by the caller): BIN is the
# release build, a display is found or started (display.sh), DATA is a scratch folder; both go
# at exit.
BIN="$ROOT/build/release/crumble"
[ -x "$BIN" ] || { echo "missing crumble" >&2; exit 1; }
. "$ROOT/bench/lib/display.sh"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"; [ -n "${XPID:-}" ] && kill $XPID 2>/dev/null || true' EXIT
