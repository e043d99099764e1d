#!/usr/bin/env bash
# Runs the autoplay bot on levels (default: all 188), one headless run each, and prints one JSON
# line per level. Usage: tools/autoplay.sh [FIRST [LAST]] [-- extra stillcut options]
# Needs a build: cmake -S . -B build && cmake --build build --target stillcut
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:-1}
last=${2:-188}
shift $(( $# > 2 ? 2 : $# )) || true
[[ "${1:-}" == "--" ]] && shift
bin=${STILLCUT:-build/stillcut}
[[ -x "$bin" ]] || { echo "error: $bin not found; build it first (see README)" >&2; exit 2; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
wins=0
for ((n = first; n <= last; ++n)); do
  rm -rf "$data/run"
  # Ninety seconds of game time at most per level (30 frames a second).
  line=$("$bin" --headless --scene 1 --autoplay --frames 2700 --data-dir "$data/run" \
         --pref lvlV20=$((n - 1)) --pref lvlGA=$n "$@" 2>/dev/null)
  echo "$line"
  [[ "$line" == *'"result":"win"'* ]] && wins=$((wins + 1))
done
echo "won $wins of $((last - first + 1))" >&2
