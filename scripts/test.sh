#!/usr/bin/env bash
# Installs what the project needs, checks the format of every C/C++ file and lints the changed sources
# (scripts/lint.sh), and checks it in two builds:
#  - clang with AddressSanitizer and UndefinedBehaviorSanitizer, every object also carrying the fuzzer's
#    coverage: runs every test, then each fuzz target over its committed corpus with a fixed seed and a fixed
#    number of runs, so that the same commit always gets the same verdict;
#  - the shipped configuration, in the folder scripts/run.sh builds: runs every test again.
# Each stage's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
fuzz_runs=${FUZZ_RUNS:-4000}

# A build that fails ends the run; failing tests or fuzz targets do not, so that one run gives the whole verdict.
stage_times=()
stage_name=
stage_start=0
stage_cpu=(0 0)
failed=()
failure_logs=()
# Processor time, in clock ticks, of everything this script has run and waited for (user, then system): a
# stage's share tells what it would take on fewer cores than this machine has.
children_cpu() {
    local stat fields
    read -r stat </proc/$$/stat
    read -ra fields <<<"${stat##*) }"
    echo "${fields[13]} ${fields[14]}"
}
ticks=$(getconf CLK_TCK)
begin() {
    stage_name=$1
    stage_start=$SECONDS
    read -ra stage_cpu <<<"$(children_cpu)"
    echo "==== $stage_name"
}
end() {
    local took=$((SECONDS - stage_start)) verdict=${1:-} cpu user system
    read -ra cpu <<<"$(children_cpu)"
    user=$(((cpu[0] - stage_cpu[0]) * 10 / ticks / 60))
    system=$(((cpu[1] - stage_cpu[1]) * 10 / ticks / 60))
    stage_times+=("$(printf '%-34s %3d:%02d   cpu %4d.%d + %3d.%d min %s' "$stage_name" $((took / 60)) \
        $((took % 60)) $((user / 10)) $((user % 10)) $((system / 10)) $((system % 10)) "$verdict")")
    [ -z "$verdict" ] || failed+=("$stage_name")
    stage_name=
}
check() {
    if "$@"; then end; else end FAILED; fi
}
report() {
    local status=$?
    [ -z "$stage_name" ] || end FAILED
    local log
    for log in "${failure_logs[@]}"; do
        echo "==== Failed tests in $log"
        print_failures "$log"
    done
    echo "==== Stage times ($jobs jobs; processor minutes, user + system)"
    printf '%s\n' "${stage_times[@]}"
    printf '%-34s %3d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
    echo "processor time (user, system) of this script, then of all it ran:"
    times
    if [ ${#failed[@]} -ne 0 ]; then
        echo "Failed: ${failed[*]}"
        [ $status -ne 0 ] || status=1
    fi
    exit $status
}
trap report EXIT

if [ "${SKIP_DEPS:-0}" != 1 ]; then
    begin "packages"
    bash scripts/install-deps.sh
    end
fi

# The quick checks first, so that a change learns of them without waiting for the builds: every tracked C/C++
# file follows .clang-format, and clang-tidy finds nothing in the sources changed since scripts/lint-base (see
# scripts/lint.sh; it makes a compile database of its own, building nothing).
begin "format"
check bash scripts/lint.sh format
begin "clang-tidy (changed sources)"
check env JOBS="$jobs" bash scripts/lint.sh tidy

# The compiler cache keys on paths relative to the checkout, so that another clone of the same commit (a
# worktree, CI's fresh clone) reuses what was compiled before instead of building everything again.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

# intercept_tls_get_addr=0: the runtime misreads the GL driver's dynamic thread-local blocks under this C
# library and the leak check at exit crashes now and then (the blocks are still scanned as heap blocks).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy EGL_PLATFORM=surfaceless
# Large allocations on huge pages, as scripts/run.sh runs the app (the sanitizers' allocator ignores it).
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}

# A test's time-out allows for a loaded machine: it is there to end a hang, not to judge speed. Tests are
# registered in batches (TAVIK_TEST_BATCHES): each test still runs in a process of its own, forked from its
# batch's loaded program, and a failure names the test.
# A failing test's output is kept and repeated at the end of the run, where a reader of the last lines sees it.
run_tests() {
    local log=$1/ctest.log status=0
    (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 600) 2>&1 | tee "$log" || status=$?
    [ $status -eq 0 ] || failure_logs+=("$log")
    return $status
}
# Each failed test's lines from a CTest log: its verdict, the lines that say what failed, and its last lines.
print_failures() {
    awk '
        function flush() {
            if (n == 0) return
            print "---- " lines[1]
            shown = 0
            for (i = 2; i <= n && shown < 15; i++)
                if (lines[i] ~ /FAILED|Failure|ERROR|runtime error|SUMMARY|still running|signal|Expected|Which is/) {
                    print lines[i]; shown++
                }
            print "  (last lines)"
            for (i = (n > 25 ? n - 24 : 2); i <= n; i++) print lines[i]
            n = 0
        }
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { flush(); if ($0 !~ / Passed /) lines[++n] = $0; next }
        /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { flush(); next }
        n > 0 { lines[++n] = $0 }
        END { flush() }
    ' "$1"
    sed -n '/^The following tests FAILED:/,$p' "$1"
}

# Line tables are all the sanitizers' reports need, and much quicker to build than full debug information. The
# libraries are optimised a little: the sanitized tests then take about half the processor time, for a third
# more to compile them (the test sources stay unoptimised, see tests/CMakeLists.txt).
begin "sanitizer build"
cmake -S . -B build-ci -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DTAVIK_SANITIZE=ON -DTAVIK_FUZZ=ON \
    -DTAVIK_BENCH=OFF -DTAVIK_TEST_BATCHES=ON -DTAVIK_WERROR=ON >/dev/null
cmake --build build-ci -j "$jobs"
end

begin "sanitizer tests"
check run_tests build-ci

# Each target runs from its committed corpus (fuzz/corpus/<name>, read only); what it finds new goes to a
# scratch folder. The run count, not a time, bounds the run, so that a slow machine reaches the same inputs.
# Targets run side by side, as many as there are jobs; their verdicts are printed in name order. The movie
# target opens each input through the media library's five readers, each probing it with the codec library:
# a run costs it tens of times another target's, so it gets a quarter of the runs and still ends last.
fuzz_one() {
    local target=$1 name=${1##*/fuzz_} runs=$fuzz_runs
    local scratch=build-ci/fuzz-scratch/$name log=build-ci/fuzz-$name.log
    [ "$name" != movie_asset ] || runs=$(((fuzz_runs + 3) / 4))
    rm -rf "$scratch" && mkdir -p "$scratch" "fuzz/corpus/$name"
    if "$target" -seed=1 -runs="$runs" -timeout=120 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-ci/fuzz-crashes/$name-" "$scratch" "fuzz/corpus/$name" >"$log" 2>&1; then
        echo passed >"$log.verdict"
    else
        echo FAILED >"$log.verdict"
    fi
}
run_fuzz() {
    local status=0 target name log
    mkdir -p build-ci/fuzz-crashes
    rm -f build-ci/fuzz-*.log.verdict
    export -f fuzz_one
    export fuzz_runs
    for target in build-ci/fuzz/fuzz_*; do
        [ -x "$target" ] && echo "$target"
    done | xargs -r -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
    for target in build-ci/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        name=${target##*/fuzz_}
        log=build-ci/fuzz-$name.log
        if [ "$(cat "$log.verdict" 2>/dev/null)" = passed ]; then
            echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, passed"
        else
            echo "fuzz_$name: FAILED (crash inputs in build-ci/fuzz-crashes/; once fixed, commit each to fuzz/corpus/$name/)"
            tail -n 60 "$log"
            status=1
        fi
    done
    return $status
}
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
    begin "fuzzing ($fuzz_runs runs a target)"
    check run_fuzz
fi

# The shipped configuration is built as scripts/run.sh builds it, with clang too, but stops at a warning.
begin "shipped build"
cmake -S . -B build -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVIK_TEST_BATCHES=ON -DTAVIK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
end

begin "shipped tests"
check run_tests build
