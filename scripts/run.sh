#!/usr/bin/env bash
# Installs what is missing, builds the program optimised and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DKESTROM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/Kestrom ]; then
  echo "The program itself is not built yet: only its libraries are." >&2
  exit 1
fi
exec build/release/Kestrom "$@"
