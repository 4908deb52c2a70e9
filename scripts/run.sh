#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the game set: in a window when a display is
# there, headless otherwise. Options after the script's name go to `gameset` (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_DEPS:-0}" = 1 ] || bash scripts/install-deps.sh
# Compiled objects are shared with other clones of the project through the compiler cache (see test.sh).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target gameset
exec build/app/gameset "$@"
