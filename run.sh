#!/usr/bin/env bash
# Installs what is missing, builds a Release and opens Hollowmere, scanning FOLDER when given.
# Without a display it prints the terminal report of hollowmere-scan for FOLDER (default: home)
# instead.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLLOWMERE_TESTS=OFF \
  -DHOLLOWMERE_BENCH=OFF >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cmake --build build-release -j "$(nproc)" --target hollowmere
  exec ./build-release/src/app/hollowmere "$@"
fi
cmake --build build-release -j "$(nproc)" --target hollowmere-scan
exec ./build-release/src/cli/hollowmere-scan "${1:-$HOME}"
