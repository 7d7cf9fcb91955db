#!/usr/bin/env bash
# Builds everything and starts the game in its ready working folder, build/run.
# NUBERA_SETUP_ONLY=1 builds, then prints the game's --version instead of starting it (the set-up test does);
# NUBERA_BUILD_TARGET=T builds only target T.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
# build/ is shared with scripts/test.sh. A tree it configured is kept as it is (its tests and benchmarks build
# too, already up to date); any other is configured for playing alone, every option stated.
if grep -qx 'NUBERA_TESTS:BOOL=ON' build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBERA_TESTS=OFF -DNUBERA_BENCH=OFF -DNUBERA_FUZZ=OFF \
    >/dev/null
fi
cmake --build build -j"$(nproc)" ${NUBERA_BUILD_TARGET:+--target "$NUBERA_BUILD_TARGET"}
. packaging/first_save.sh
make_first_save build/run
cd build/run
if [ "${NUBERA_SETUP_ONLY:-}" = 1 ]; then
  exec ../bin/nubera-shooter --version
fi
exec ../bin/nubera-shooter
