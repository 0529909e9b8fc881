#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60) on a corpus
# seeded by its seed program; fails on the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DHOLLOWMERE_ENGINE_ONLY=ON -DHOLLOWMERE_TESTS=OFF -DHOLLOWMERE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers

# Each target `<name>_fuzz` has a seed program `<name>_seed_corpus` (see fuzz/CMakeLists.txt).
for fuzzer in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$fuzzer" _fuzz)
  corpus=build-fuzz/corpus-$name
  mkdir -p "$corpus"
  "build-fuzz/fuzz/${name}_seed_corpus" "$corpus"
  echo "fuzzing $name for $seconds s"
  log=build-fuzz/$name.log
  if ! "$fuzzer" "$corpus" -max_total_time="$seconds" -artifact_prefix="build-fuzz/$name-" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz target $name found a fault (input saved as build-fuzz/$name-*)" >&2
    exit 1
  fi
  grep -E '^Done|stat::number_of_executed_units' "$log" || tail -n 1 "$log"
done
