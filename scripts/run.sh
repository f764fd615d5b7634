#!/usr/bin/env bash
# Installs what is missing, builds TALLUX and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" build
exec "$here/build/qt/tallux" "$@"
