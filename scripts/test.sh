#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: first the
# normal build, then the build with the address and undefined sanitizers.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
status=0
"$here/scripts/build.sh" build
(cd "$here/build" && ctest --output-on-failure -j"$jobs") || status=1
if [ "${TALLUX_SKIP_SANITIZE:-0}" != 1 ]; then
  "$here/scripts/build.sh" build-asan -DTALLUX_SANITIZE=ON -DTALLUX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  (cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs") || status=1
fi
exit $status
