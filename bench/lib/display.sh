# Sourced by windowed benchmarks: uses the display there is, else starts a virtual one (Xvfb),
# else leaves SDL's offscreen driver. Sets XPID when it started one; the caller kills it.
XPID=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 140 160); do [ -e /tmp/.X11-unix/X$n ] || break; done
  Xvfb ":$n" -screen 0 1024x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XPID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
[ -n "${DISPLAY:-}" ] && export SDL_VIDEODRIVER=x11
