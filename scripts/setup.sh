#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/setup.sh [test|docs]   (test adds what the test run needs: a virtual display;
# docs adds what tools/levelplot.py draws with)
set -euo pipefail

packages=(g++ cmake make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libglm-dev libbullet-dev libsqlite3-dev libsdl2-dev
          libgl-dev libfreetype-dev libpng-dev fonts-wqy-microhei python3 librsvg2-bin
          libsdl2-mixer-dev sox libsox-fmt-base)
if [[ "${1:-}" == test ]]; then
  # clang and its libFuzzer runtime: the test command builds and runs the fuzz targets; strace:
  # the kill tests stop the game at chosen writes; chromium: the browser build's checks
  # (tools/web/check.sh; scripts/web.sh installs the browser build's own tools);
  # python3-fonttools: the check of the browser build's font subset (tools/fontsubset_test.py).
  packages+=(xvfb xauth libgl1-mesa-dri libcgal-dev xdotool clang libclang-rt-14-dev strace chromium python3-fonttools)
fi
[[ "${1:-}" == docs ]] && packages+=(python3-matplotlib)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
