#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test:
# each on its own under ctest, then the whole test program once in a single process, where state one
# test leaves behind would break the next.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSTILLCUT_SANITIZE=ON -DSTILLCUT_WERROR=ON -DSTILLCUT_BENCH=OFF >/dev/null
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests labelled "display" need an X server; a virtual one is started when none is there.
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1400x24" ctest --test-dir build-test --output-on-failure -j"$jobs"
else
  ctest --test-dir build-test --output-on-failure -j"$jobs"
fi
echo "stillcut_tests: every test in one process"
build-test/stillcut_tests --gtest_brief=1
