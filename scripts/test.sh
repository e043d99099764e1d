#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test
# on its own under ctest and, beside it, the in-process tests all in a single process, where state one
# test leaves behind would break the next. Tests of suites named ...Run run the real program in a
# child process: their state lives there, so they run once, under ctest (docs/testing.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc 2>/dev/null || echo 2)
# The browser build and its checks (tools/web/check.sh, docs/web.md "Tests"). With 4 cores or more
# the browser build goes beside the desktop's and its checks beside the fuzz targets; on fewer
# they come last, one thing at a time, so two cores are not asked for four jobs.
web_log=$(mktemp)
web_pid=
# Each runs in a process group of its own, so a run that stops early stops it whole.
stop_web() { [[ -z $web_pid ]] || kill -- -"$web_pid" 2>/dev/null || true; }
trap stop_web EXIT
if (( jobs >= 4 )); then
  setsid scripts/web.sh --no-serve >"$web_log" 2>&1 &
  web_pid=$!
fi
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSTILLCUT_SANITIZE=ON -DSTILLCUT_WERROR=ON -DSTILLCUT_BENCH=OFF >/dev/null
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
one_process=$(mktemp)
build-test/stillcut_tests --gtest_brief=1 --gtest_filter='-*Run.*' >"$one_process" 2>&1 &
one_process_pid=$!
# Tests labelled "display" need an X server; a virtual one is started when none is there.
ctest_status=0
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1400x24" ctest --test-dir build-test --output-on-failure -j"$jobs" || ctest_status=$?
else
  ctest --test-dir build-test --output-on-failure -j"$jobs" || ctest_status=$?
fi
one_process_status=0
wait "$one_process_pid" || one_process_status=$?
echo "stillcut_tests: every in-process test in one process"
cat "$one_process"
rm -f "$one_process"
if (( ctest_status || one_process_status )); then
  echo "tests failed (ctest: $ctest_status, one process: $one_process_status)" >&2
  exit 1
fi

# The browser checks compare the page's game with this build's desktop program.
web_status=0
if [[ -n $web_pid ]]; then
  wait "$web_pid" || web_status=$?
  web_pid=
  if (( web_status == 0 )); then
    setsid tools/web/check.sh --built build-test/stillcut >>"$web_log" 2>&1 &
    web_pid=$!
  fi
fi

# Fuzz targets (docs/fuzzing.md): built with clang's libFuzzer, each run a short fixed time from its
# committed seeds. New inputs go to a scratch folder, so the seeds stay as committed.
if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DSTILLCUT_FUZZ=ON -DSTILLCUT_SANITIZE=ON -DSTILLCUT_TESTS=OFF -DSTILLCUT_BENCH=OFF -DSTILLCUT_DESKTOP=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"; stop_web' EXIT
  for seeds in fuzz/seeds/*/; do
    name=$(basename "$seeds")
    mkdir -p "$scratch/$name"
    echo "fuzzing $name for ${STILLCUT_FUZZ_SECONDS:-10} s"
    if ! build-fuzz/"${name}_fuzz" "$scratch/$name" "$seeds" -max_total_time="${STILLCUT_FUZZ_SECONDS:-10}" \
         -artifact_prefix="build-fuzz/$name-" >"$scratch/$name.log" 2>&1; then
      tail -n 40 "$scratch/$name.log"
      echo "fuzz target $name found a fault (its input is in build-fuzz/)" >&2
      exit 1
    fi
    tail -n 1 "$scratch/$name.log"
  done
fi

if [[ -n $web_pid ]]; then
  wait "$web_pid" || web_status=$?
  web_pid=
elif (( web_status == 0 )); then
  tools/web/check.sh build-test/stillcut >"$web_log" 2>&1 || web_status=$?
fi
echo "the browser build and its checks"
cat "$web_log"
rm -f "$web_log"
if (( web_status )); then
  echo "browser build or checks failed (exit $web_status): see above (tools/web/check.sh, docs/web.md)" >&2
  exit 1
fi
