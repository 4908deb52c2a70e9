#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the game set: in a window when a display is
# there, headless otherwise. Options after the script's name go to `gameset` (see README). With `--kit [NAME]`
# first, it runs `editkit` instead: the editing kit's screens, the list or the one named.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_DEPS:-0}" = 1 ] || bash scripts/install-deps.sh
# Compiled objects are shared with other clones of the project through the compiler cache (see test.sh).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# Built with clang, as the sanitized tests are: it compiles the project in a fifth less processor time than GCC.
# Warnings stay warnings here, though test.sh, sharing the folder, builds it with them as errors.
cmake -S . -B build -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVIK_WERROR=OFF >/dev/null
# Large allocations (decoded pictures, bitmaps, textures) on huge pages: under a hypervisor each fresh 4K page
# faults in at a cost: a third of the processor time of launching to a screen on a virtual machine.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
if [ "${1:-}" = --kit ]; then
    shift
    screen=()
    if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
        screen=(--screen "$1")
        shift
    fi
    cmake --build build -j "$(nproc)" --target editkit
    exec build/app/editkit "${screen[@]}" "$@"
fi
cmake --build build -j "$(nproc)" --target gameset
exec build/app/gameset "$@"
