#!/usr/bin/env bash
# Installs what is missing (Debian 12 packages), then configures and builds one preset.
# Usage: scripts/setup.sh PRESET   (sourced by ./play and ./test)
set -euo pipefail
PRESET="${1:-release}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(build-essential cmake pkg-config ccache
  ninja-build lld  # the presets' generator; the linker (CMakeLists.txt says why)
  libsdl2-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libstb-dev
  libbullet-dev libfreetype-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libgif-dev
  libpugixml-dev libsqlite3-dev libtweeny-dev libcli11-dev libspdlog-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libglm-dev zlib1g-dev
  libcpp-httplib-dev  # the promotion tests' loopback HTTPS server
  libvorbis-dev  # the game decodes its Ogg Vorbis clips with libvorbisfile; tools/sfx encodes
  clang-format-14  # .ci/run fails on a file off the format (scripts/format.sh)
  xdg-utils  # windowed runs open the rate, privacy, rules and feedback pages with xdg-open
  openjdk-17-jdk-headless)  # the JNI bridge test runs our Java side in a real JVM
# The fuzz preset needs clang and its sanitizer and libFuzzer runtimes.
if [ "$PRESET" = fuzz ]; then PACKAGES+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

JOBS="${CRUMBLE_JOBS:-$(nproc)}"
# One compiler cache for every checkout of the tree: paths are hashed relative to the root.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR=true
cd "$ROOT"
# Warnings are errors in every build (CRUMBLE_WERROR defaults on).
if [ ! -f "build/$PRESET/CMakeCache.txt" ]; then
  cmake --preset "$PRESET" >/dev/null
fi
TARGETS=()
if [ "$PRESET" = fuzz ]; then TARGETS=(--target fuzz_all); fi
if [ "$PRESET" = tsan ]; then TARGETS=(--target threaded_suites); fi
cmake --build "build/$PRESET" -j "$JOBS" "${TARGETS[@]}"
