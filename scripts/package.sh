#!/usr/bin/env bash
# Builds a Release of Hollowmere and writes its Debian package into OUTPUT (default: dist),
# then prints the package's path.
#   scripts/package.sh [OUTPUT]
# HOLLOWMERE_PACKAGE_BUILD names the build folder (default: build-package). With
# HOLLOWMERE_PACKAGE_REUSE=1 the folder's build type and targets are kept as they are, so a
# test can package a build it already has.
set -euo pipefail
cd "$(dirname "$0")/.."

output=$(realpath -m "${1:-dist}")
build=${HOLLOWMERE_PACKAGE_BUILD:-build-package}

./scripts/deps.sh

if [ "${HOLLOWMERE_PACKAGE_REUSE:-0}" != 1 ]; then
  # Debian's hardening flags (stack protector, fortified functions, read-only relocations, now
  # binding), as its own packages are built.
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DHOLLOWMERE_TESTS=OFF -DHOLLOWMERE_BENCH=OFF >/dev/null
fi
# What the package holds, and nothing else (a reused build folder has the tests too).
cmake --build "$build" -j "$(nproc)" --target hollowmere hollowmere-scan hollowmere-scan-map \
  hollowmere-helper hollowmere-icons hollowmere-man hollowmere-changelog

mkdir -p "$output"
# CPack writes only the .deb there: its staging stays in the build folder.
(cd "$build" && cpack -G DEB -B "$output/.cpack" >&2)
deb=$(find "$output/.cpack" -maxdepth 1 -name '*.deb' -print -quit)
[ -n "$deb" ] || { echo "package.sh: CPack wrote no package" >&2; exit 1; }
mv -f "$deb" "$output/"
rm -rf "$output/.cpack"
echo "$output/$(basename "$deb")"
