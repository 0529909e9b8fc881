#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the formatting check, the main build,
# everything again under AddressSanitizer and UndefinedBehaviorSanitizer, the scanner and the
# helper under ThreadSanitizer, and every fuzz target for a minute when clang is installed.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A test that runs longer than this is stuck; the few slower ones set their own limit.
test_timeout=60
started=$SECONDS

step() { echo "== $1 ($((SECONDS - started)) s)"; }

step "Formatting"
./scripts/check-format.sh

step "Build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLLOWMERE_BENCH=OFF >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout "$test_timeout"

# Sanitizer builds run at -O1: fast enough to build and run, still precise in their reports.
step "Engine, helper and app under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DHOLLOWMERE_BENCH=OFF -DHOLLOWMERE_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout "$test_timeout"

step "Scanner and helper under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DHOLLOWMERE_ENGINE_ONLY=ON -DHOLLOWMERE_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target scanner_tests helper_tests
for suite in scankit/scanner_tests helper/helper_tests; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" timeout 600 "./build-tsan/tests/$suite"
done

if command -v clang++ >/dev/null; then
  step "Fuzz targets, ${HOLLOWMERE_FUZZ_SECONDS:-60} s each"
  ./scripts/fuzz.sh "${HOLLOWMERE_FUZZ_SECONDS:-60}"
fi

step "All tests passed"
