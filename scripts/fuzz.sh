#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each over its seed corpus.
#   scripts/fuzz.sh            every target, each over its corpus only (what CI runs: seconds)
#   scripts/fuzz.sh 1800       every target for 30 minutes each, growing a scratch copy of the corpus
#   scripts/fuzz.sh 600 archive  one target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-0}"
only="${2:-}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBERA_FUZZ=ON \
  -DNUBERA_TESTS=ON >/dev/null
status=0
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  [ -n "$only" ] && [ "$only" != "$name" ] && continue
  cmake --build build-fuzz --target "nubera_fuzz_$name" -j"$(nproc)" >/dev/null
  corpus="tests/fuzz/corpus/$name"
  dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=("-dict=tests/fuzz/$name.dict")
  if [ "$seconds" = 0 ]; then
    echo "fuzz $name: corpus run"
    "build-fuzz/bin/nubera-fuzz-$name" "${dict[@]}" -runs=0 "$corpus" 2>&1 | tail -1 || status=1
  else
    scratch="build-fuzz/corpus-$name"
    mkdir -p "$scratch"
    echo "fuzz $name: ${seconds}s"
    "build-fuzz/bin/nubera-fuzz-$name" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/" "$scratch" "$corpus" \
      2>&1 | tail -15 || status=1
  fi
done
exit $status
