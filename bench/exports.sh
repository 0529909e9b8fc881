#!/usr/bin/env bash
# Scan exports side by side, in one run, on the 1,000,000-entry tree of peers.sh written out by
# ncdu itself: opening it (hollowmere-scan --from, ncdu -f -o /dev/null, gdu -f -n), our peak
# memory opening it against our live scan of the tree, and writing an export (hollowmere-scan
# --export against ncdu -o, both scanning the warm tree). Prints medians and ratios.
#
#   bench/exports.sh [--small] [--reps N]
#
# Environment as peers.sh: HOLLOWMERE_BENCH_DIR, HOLLOWMERE_BENCH_BUILD, HOLLOWMERE_BENCH_JOBS.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
bench_dir=${HOLLOWMERE_BENCH_DIR:-/var/tmp/hollowmere-bench}
build_dir=${HOLLOWMERE_BENCH_BUILD:-$repo/build-peers}
reps=3
label=1m
entries=1000000
while [ $# -gt 0 ]; do
  case $1 in
    --small) label=100k; entries=100000 ;;
    --reps) reps=${2:?}; shift ;;
    -h|--help) sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "exports.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done
say() { echo "exports.sh: $*" >&2; }
for tool in ncdu gdu /usr/bin/time; do command -v "$tool" >/dev/null || { say "needs $tool (scripts/deps.sh)"; exit 1; }; done

say "building into $build_dir"
mkdir -p "$build_dir"
log=$build_dir/exports-build.log
if ! { cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLLOWMERE_TESTS=OFF \
         -DHOLLOWMERE_BENCH=ON &&
       ninja -C "$build_dir" ${HOLLOWMERE_BENCH_JOBS:+-j "$HOLLOWMERE_BENCH_JOBS"} hollowmere-scan tree_generator; } \
     >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  say "the build failed; the whole log is $log"
  exit 1
fi
scan_bin=$build_dir/src/cli/hollowmere-scan
generator_bin=$build_dir/bench/tree_generator

# The same tree as peers.sh, reused when its marker matches.
tree=$bench_dir/tree-$label
marker=$bench_dir/tree-$label.done
key="generator=$("$generator_bin" --version) entries=$entries seed=1"
if ! { [ -d "$tree" ] && [ -f "$marker" ] && [ "$(head -n 1 "$marker")" = "$key" ]; }; then
  mkdir -p "$bench_dir"
  rm -rf -- "$tree" "$tree.partial" "$marker"
  say "generating $tree ($entries entries)"
  "$generator_bin" --entries "$entries" --seed 1 "$tree.partial" >"$marker.partial"
  mv -- "$tree.partial" "$tree"
  { echo "$key"; cat "$marker.partial"; } >"$marker"
  rm -f -- "$marker.partial"
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
export HOME=$work # no tool reads a configuration of its own

# Runs a command $reps times; prints the median wall time in seconds and the median peak
# resident memory in KiB.
measure() {
  local times=() peaks=() i
  for ((i = 0; i < reps; i++)); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
    read -r t m <"$work/time"
    times+=("$t"); peaks+=("$m")
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((reps + 1) / 2))p")" \
    "$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "$(((reps + 1) / 2))p")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

say "warming the tree and writing ncdu's export"
ncdu -x -o "$work/ncdu.json" "$tree" 2>/dev/null
file_bytes=$(stat -c %s "$work/ncdu.json")
# The new file's pages go to the disk before anything is timed, and each reader opens it once
# untimed: no reader pays for the writeback or for the first touch of the file.
sync
"$scan_bin" --from "$work/ncdu.json" --total >/dev/null
ncdu -f "$work/ncdu.json" -o /dev/null
gdu -f "$work/ncdu.json" -n -p -s >/dev/null

say "measuring ($reps runs each; load before: $(cut -d' ' -f1-3 /proc/loadavg))"
read -r ours_load ours_load_kib < <(measure "$scan_bin" --from "$work/ncdu.json" --total)
read -r ncdu_load _ < <(measure ncdu -f "$work/ncdu.json" -o /dev/null)
read -r gdu_load _ < <(measure gdu -f "$work/ncdu.json" -n -p -s)
read -r _ live_kib < <(measure "$scan_bin" --total "$tree")
read -r ours_export _ < <(measure "$scan_bin" --export "$work/ours.json" --total "$tree")
read -r ncdu_export _ < <(measure ncdu -x -o "$work/again.json" "$tree")

cat <<REPORT
Scan exports, tree-$label ($entries entries; ncdu's export $((file_bytes / 1024 / 1024)) MiB), median of $reps, $(nproc) cores, load after: $(cut -d' ' -f1-3 /proc/loadavg)
  open:   hollowmere-scan --from ${ours_load}s   ncdu -f -o /dev/null ${ncdu_load}s   gdu -f -n ${gdu_load}s
          ncdu / ours = $(ratio "$ncdu_load" "$ours_load")x   gdu / ours = $(ratio "$gdu_load" "$ours_load")x   (goal: 2x or more)
  memory: opening ${ours_load_kib} KiB, live scan ${live_kib} KiB: opening / live = $(ratio "$ours_load_kib" "$live_kib") (goal: 1.10 or less)
  export: hollowmere-scan --export ${ours_export}s   ncdu -o ${ncdu_export}s   ncdu / ours = $(ratio "$ncdu_export" "$ours_export")x (goal: 1 or more)
REPORT
