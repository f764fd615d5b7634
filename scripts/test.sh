#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: first the
# normal build, under C.UTF-8 and again under sv_SE.UTF-8 (the locale of a
# Swedish desktop, with its decimal comma), then the build with the address
# and undefined sanitizers under sv_SE.UTF-8.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# C.UTF-8 is built into the C library; sv_SE.UTF-8 is generated when missing.
if ! locale -a 2>/dev/null | grep -qix 'sv_SE\.utf-\?8'; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Skapar locale sv_SE.UTF-8"
  $SUDO localedef -i sv_SE -f UTF-8 sv_SE.UTF-8
fi

run_tests() {  # build directory, locale, extra environment
  local dir=$1 loc=$2
  shift 2
  echo "== ctest i $dir under $loc"
  (cd "$here/$dir" && env LANG="$loc" LC_ALL="$loc" "$@" ctest --output-on-failure -j"$jobs")
}

status=0
"$here/scripts/build.sh" build
run_tests build C.UTF-8 || status=1
run_tests build sv_SE.UTF-8 || status=1
if [ "${TALLUX_SKIP_SANITIZE:-0}" != 1 ]; then
  "$here/scripts/build.sh" build-asan -DTALLUX_SANITIZE=ON -DTALLUX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  run_tests build-asan sv_SE.UTF-8 ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 || status=1
fi
exit $status
