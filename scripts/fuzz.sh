#!/usr/bin/env bash
# Long random fuzzing, for whoever changes a decoder: `bash scripts/fuzz.sh [name...]` fuzzes the named
# targets (fuzz/<name>.cpp; all of them when none is named) for FUZZ_SECONDS each (default 600) from a fresh
# random seed, in the sanitizer build of scripts/test.sh. What a run finds new is kept in
# build-ci/fuzz-corpus/<name> for the next run; crash inputs land in build-ci/fuzz-crashes/. Once a crash is
# fixed, commit its input to fuzz/corpus/<name>/, where every CI run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-600}

cmake -S . -B build-ci -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DTAVIK_SANITIZE=ON -DTAVIK_FUZZ=ON \
    -DTAVIK_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
    set -- $(cd fuzz && ls *.cpp | sed 's/\.cpp$//')
fi
cmake --build build-ci -j "$(nproc)" --target "${@/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-ci/fuzz-crashes
failed=()
for name in "$@"; do
    corpus=build-ci/fuzz-corpus/$name
    mkdir -p "$corpus" "fuzz/corpus/$name"
    echo "== fuzz_$name for ${seconds}s"
    if ! build-ci/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-ci/fuzz-crashes/$name-" "$corpus" "fuzz/corpus/$name"; then
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "Crashed: ${failed[*]}; inputs in build-ci/fuzz-crashes/ (commit each, once fixed, to fuzz/corpus/<name>/)"
    exit 1
fi
