#!/usr/bin/env bash
# Formats every C and C++ file of the tree with clang-format 14 (Debian's), or with --check
# lists the files that are off the format and fails. The generated GL loader keeps its own.
set -euo pipefail
cd "$(dirname "$0")/.."
CF="$(command -v clang-format-14 || command -v clang-format)"
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.hpp' '*.c' '*.cc' | grep -v '^src/engine/render/gen/')
if [ "${1:-}" = "--check" ]; then
  off=()
  for f in "${files[@]}"; do
    "$CF" --dry-run -Werror "$f" >/dev/null 2>&1 || off+=("$f")
  done
  if [ ${#off[@]} -gt 0 ]; then
    printf 'off the format (scripts/format.sh fixes it): %s\n' "${off[@]}"
    exit 1
  fi
  echo "format: ${#files[@]} files, all on the format"
else
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$CF" -i
fi
