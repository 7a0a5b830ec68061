#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, all tests and
#      the replay of every fuzz corpus;
#   2. the crash-report suite without sanitizers, where a core dump can be taken;
#   3. the threaded suites (marked "// kestrom-test: threaded") with ThreadSanitizer;
#   4. the libFuzzer targets with clang, each fuzzed for a short bounded time.
# The benchmarks are compiled in the first build (not run: timing needs the optimised build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${KESTROM_FUZZ_SECONDS:-8}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== build: sanitizers (address, undefined)"
cmake -S . -B build/asan -G Ninja -DKESTROM_SANITIZE=ON -DKESTROM_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/asan -j "$jobs"

echo "== build: crash-report suite without sanitizers (the core dump needs a plain process)"
cmake -S . -B build/plain -G Ninja -DKESTROM_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/plain -j "$jobs" --target ZelCrashReportTest

echo "== build: thread sanitizer"
cmake -S . -B build/tsan -G Ninja -DKESTROM_TSAN=ON -DKESTROM_SHARED_LIBS=ON -DKESTROM_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/tsan -j "$jobs"

echo "== build: fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKESTROM_FUZZ=ON -DKESTROM_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$jobs"

echo "== fuzz: ${fuzz_seconds}s per target, $jobs at a time"
mkdir -p build/fuzz-artifacts
# One libFuzzer process uses one core: run as many targets side by side as there are cores.
fuzz_one() {
  local bin=$1 name work
  name=$(basename "$bin"); name=${name#fuzz_}
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  if ! "$bin" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$root/build/fuzz-artifacts/$name-" "$work" > "$work.log" 2>&1; then
    printf -- '-- %s\n%s\nfuzz target %s failed; the input is in build/fuzz-artifacts/\n' \
      "$name" "$(cat "$work.log")" "$name" >&2
    return 1
  fi
  printf -- '-- %s\n%s\n' "$name" "$(grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work.log")"
  rm -rf "$work" "$work.log"
}
export -f fuzz_one
export root fuzz_seconds
for bin in build/fuzz/fuzz/fuzz_*; do
  if [ -x "$bin" ]; then printf '%s\0' "$bin"; fi
done | xargs -0 -r -n 1 -P "$jobs" bash -c 'fuzz_one "$1"' _ || {
  echo "a fuzz target failed" >&2
  exit 1
}

echo "== tests: crash reports without sanitizers"
build/plain/tests/ZelCrashReportTest

echo "== tests: thread sanitizer"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build/tsan --output-on-failure -j "$jobs" --no-tests=ignore

echo "== tests: sanitizers (address, undefined)"
ctest --test-dir build/asan --output-on-failure -j "$jobs"
