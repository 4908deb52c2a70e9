#!/usr/bin/env bash
# Installs what the project needs, builds it under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then builds the fuzz targets with clang and runs each for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_DEPS:-0}" = 1 ] || bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIK_SANITIZE=ON -DTAVIK_BENCH=OFF
cmake --build build-ci -j "$jobs"

# intercept_tls_get_addr=0: the runtime misreads the GL driver's dynamic thread-local blocks under this C
# library and the leak check at exit crashes now and then (the blocks are still scanned as heap blocks).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy EGL_PLATFORM=surfaceless
(cd build-ci && ctest --output-on-failure -j "$jobs" --timeout 300)

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIK_FUZZ=ON
    cmake --build build-fuzz -j "$jobs"
    seconds=${FUZZ_SECONDS:-20}
    for target in build-fuzz/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus="fuzz/corpus/${name#fuzz_}"
        work=$(mktemp -d)
        [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
        echo "== $name for ${seconds}s"
        "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>&1 | tail -n 3
        rm -rf "$work"
    done
fi
