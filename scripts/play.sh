#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to stillcut.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSTILLCUT_TESTS=OFF -DSTILLCUT_BENCH=OFF >/dev/null
cmake --build build -j"$jobs" --target stillcut
exec build/stillcut "$@"
