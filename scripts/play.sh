#!/usr/bin/env bash
# Builds everything and starts the game in its ready working folder, build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBERA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
. packaging/first_save.sh
make_first_save build/run
cd build/run
exec ../bin/nubera-shooter
