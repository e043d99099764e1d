#!/usr/bin/env bash
# The browser build's checks in headless Chromium (docs/web.md, "Tests"), one after the other:
# builds build-web/ (scripts/web.sh: the library cache built when missing, reused when there),
# serves it on a free port of 127.0.0.1 and runs each check against it. Fails, naming the checks
# that failed and showing their output, when any does.
# Usage: tools/web/check.sh [--built] STILLCUT
#   STILLCUT  the desktop program the browser's game is compared with (samegame.py)
#   --built   build-web/ is built already (scripts/web.sh --no-serve ran)
set -euo pipefail
cd "$(dirname "$0")/../.."

built=0
if [[ ${1:-} == --built ]]; then built=1; shift; fi
[[ $# -eq 1 ]] || { echo "usage: tools/web/check.sh [--built] STILLCUT" >&2; exit 2; }
stillcut=$(realpath "$1")
[[ $built -eq 1 ]] || scripts/web.sh --no-serve

out=$(mktemp -d)
python3 scripts/web/serve.py build-web 0 >"$out/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$out"' EXIT
url=
for _ in $(seq 100); do
  url=$(head -n 1 "$out/serve.log")
  [[ $url == http* ]] && break
  sleep 0.1
done
[[ $url == http* ]] || { cat "$out/serve.log"; echo "browser checks: the page could not be served" >&2; exit 1; }

passed=0
failed=()
check() {  # name, then the command
  local name=$1 start=$SECONDS
  shift
  if "$@" >"$out/$name.log" 2>&1; then
    passed=$((passed + 1))
    echo "browser check $name: passed ($((SECONDS - start)) s): $(tail -n 1 "$out/$name.log")"
  else
    failed+=("$name")
    echo "browser check $name: FAILED ($((SECONDS - start)) s)"
    sed 's/^/  /' "$out/$name.log" | tail -n 40
  fi
}
check firstframe tools/web/firstframe.py "${url}?scene=1&autoplay=1&seed=1" "$out/level1.png"
check touch tools/web/touch.py "$url"
check canvas tools/web/canvas.py "$url"
check progress tools/web/progress.py "$url"
check buttons tools/web/buttons.py "$url"
check samegame tools/web/samegame.py "$url" "$stillcut"

echo "browser: $passed passed, ${#failed[@]} failed"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "browser checks failed: ${failed[*]} (their output is above; docs/web.md says what each checks)" >&2
  exit 1
fi
