#!/usr/bin/env bash
# Installs what is missing, builds the program optimised and starts it.
set -euo pipefail
# logs.db is made in the folder the program is started from: keep the caller's.
start_dir=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DKESTROM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
cd "$start_dir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A machine without a desktop still runs the program, on a virtual X server.
  echo "No display: running Kestrom on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a "$root/build/release/Kestrom" "$@"
fi
exec "$root/build/release/Kestrom" "$@"
