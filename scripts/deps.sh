#!/usr/bin/env bash
# Installs the Debian packages Hollowmere needs to build, test and run.
# Idempotent: only missing packages are installed; uses sudo when not root.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang clang-format libclang-rt-14-dev
  # Qt 6 and coroutines
  qt6-base-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev-tools qt6-tools-dev qcoro-qt6-dev
  # platform libraries
  libplist-dev libsystemd-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool trash-cli
  # a private D-Bus for the desktop-service tests and the helper's fake polkit authority
  dbus-daemon
  # the helper's real polkit tests and the installed administrator road
  polkitd pkexec
  # btrfs snapshots kept by snapper
  btrfs-progs snapper
  # Qt's own Italian texts
  qt6-translations-l10n
  # the package and its checks
  dpkg-dev desktop-file-utils appstream lintian man-db librsvg2-bin
  # scans exported by other tools, and a file system that stops answering
  ncdu gdu fuse3 libfuse3-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
