#!/usr/bin/env bash
# Renders the screens' pictures, light and dark at pixel ratio 1 and 2, under Xvfb into
# docs/screenshots/: the gallery of the screens' building blocks (start-screen cards, capacity
# bars, space summary and its explanations, path bars, map, scan spinner; the capacity bar on ext4
# with its reserve and on btrfs with snapshots), and the main window's
# start screen, scanning screen, a report (its folder list and its largest files), its cleanup
# tray filled, the move confirmation, the notice after a move, the About window, the tip prompt,
# the administrator steps sheet, the snapshots sheet, the terms of use, the problem report and
# both settings panes; then the report, its confirmation and those new screens in Italian (the
# names end in -it).
# HOLLOWMERE_SCREENSHOTS_BUILD chooses the build folder (default: build-screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh
build="${HOLLOWMERE_SCREENSHOTS_BUILD:-build-screenshots}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLLOWMERE_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${HOLLOWMERE_JOBS:-2}" --target screens_gallery app_gallery

mkdir -p docs/screenshots
# Fusion and a fixed font size, so that the pictures do not depend on the desktop they were made on.
QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_FONT_DPI=96 \
  xvfb-run -a -s "-screen 0 1920x1200x24" "$build/tests/screens/screens_gallery" docs/screenshots
# The main window's screens, the cleanup tray, the confirmation, a notice, the About window, the
# tip prompt, the administrator steps sheet and the snapshots sheet.
QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_FONT_DPI=96 \
  xvfb-run -a -s "-screen 0 1920x1200x24" "$build/tests/app_windows/app_gallery" docs/screenshots
ls docs/screenshots/*.png
