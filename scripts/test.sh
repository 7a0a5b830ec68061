#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, all tests and
#      the replay of every fuzz corpus;
#   2. the threaded suites (tests/tsan.list) with ThreadSanitizer;
#   3. the libFuzzer targets with clang, each fuzzed for a short bounded time;
#   4. an optimised build of the libraries and benchmarks (compiled, not run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${KESTROM_FUZZ_SECONDS:-15}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== build: sanitizers (address, undefined)"
cmake -S . -B build/asan -G Ninja -DKESTROM_SANITIZE=ON -DKESTROM_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/asan -j "$jobs"

echo "== build: thread sanitizer"
cmake -S . -B build/tsan -G Ninja -DKESTROM_TSAN=ON -DKESTROM_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/tsan -j "$jobs"

echo "== build: fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKESTROM_FUZZ=ON -DKESTROM_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$jobs"

echo "== build: optimised libraries and benchmarks"
cmake -S . -B build/release -G Ninja -DKESTROM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"

echo "== fuzz: ${fuzz_seconds}s per target"
for bin in build/fuzz/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin"); name=${name#fuzz_}
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "-- $name"
  "$bin" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done

echo "== tests: thread sanitizer"
if [ -n "$(ls build/tsan/tests 2>/dev/null | grep -v -E 'CMake|cmake|Makefile|\.ninja|CTest' || true)" ]; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build/tsan --output-on-failure -j "$jobs" --no-tests=ignore
fi

echo "== tests: sanitizers (address, undefined)"
ctest --test-dir build/asan --output-on-failure -j "$jobs"
