#!/usr/bin/env bash
# Builds everything (the benchmarks too, so they keep building) and runs every test, headless. Under CI it also
# runs the suite under AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz target over its corpus.
# NUBERA_SETUP_ONLY=1 builds and runs nothing (the set-up test does); NUBERA_BUILD_TARGET=T builds only target T.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs="$(nproc)"

# build/ is shared with scripts/play.sh, which may have configured it first: every option this script relies on
# is stated, so whatever the cache holds the tree is the test tree.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBERA_WERROR=ON -DNUBERA_SANITIZE=OFF -DNUBERA_TESTS=ON \
  -DNUBERA_BENCH=ON -DNUBERA_FUZZ=OFF >/dev/null
cmake --build build -j"$jobs" ${NUBERA_BUILD_TARGET:+--target "$NUBERA_BUILD_TARGET"}
[ "${NUBERA_SETUP_ONLY:-}" = 1 ] && exit 0
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${CI:-}" = true ] || [ "${NUBERA_SANITIZE:-}" = 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNUBERA_WERROR=ON -DNUBERA_SANITIZE=ON -DNUBERA_TESTS=ON \
    -DNUBERA_BENCH=OFF -DNUBERA_FUZZ=OFF >/dev/null
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
  export UBSAN_OPTIONS=print_stacktrace=1
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE "nosan|package"
fi

# Every fuzz target over its seed corpus (seconds); scripts/fuzz.sh SECONDS runs them for longer.
if [ "${CI:-}" = true ] || [ "${NUBERA_FUZZ:-}" = 1 ]; then
  scripts/fuzz.sh
fi
