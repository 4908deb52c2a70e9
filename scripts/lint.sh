#!/usr/bin/env bash
# The checks scripts/test.sh runs before its builds; each also runs alone:
#   bash scripts/lint.sh format   names every tracked C/C++ file that .clang-format would change;
#   bash scripts/lint.sh tidy     runs clang-tidy (.clang-tidy) over the C++ sources changed since the commit
#                                 named in scripts/lint-base, as committed or still in the work tree.
# Either fails on a finding. Vendored folders (third_party, vendor, external) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
vendored='(^|/)(third_party|vendor|external)/'

# A missing tool must fail the check, not pass it silently.
need() {
    command -v "$1" >/dev/null || {
        echo "$1 is not installed (scripts/install-deps.sh installs it)"
        return 1
    }
}

format() {
    local off
    need clang-format || return 1
    # clang-format names the file on each line it would change. Each batch's names go through a pipe of its
    # own and out in one short write, so that the batches running side by side never mix their lines.
    off=$(git ls-files -z '*.cpp' '*.h' '*.c' '*.cc' | grep -zvE "$vendored" |
        xargs -0 -r -n 40 -P "$jobs" sh -c 'clang-format --dry-run --Werror "$@" 2>&1 |
            sed -n "s/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p" | sort -u' _ |
        sort) || true
    if [ -n "$off" ]; then
        echo "These files do not follow .clang-format (clang-format -i FILE puts them right):"
        echo "$off"
        echo "$(echo "$off" | wc -l) files"
        return 1
    fi
    echo "every file follows .clang-format"
}

# The sources a change touches: those changed since the base commit that still exist, and new ones git does
# not ignore. CI's clone has the base in its history; a clone that lacks it checks the last commit's sources.
changed_sources() {
    local base
    base=$(tr -d '[:space:]' <scripts/lint-base)
    if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
        echo "lint base $base is not in this clone's history: checking the last commit's sources" >&2
        base=HEAD~1
    fi
    { git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.cc'; git ls-files --others --exclude-standard -- '*.cpp' '*.cc'; } |
        { grep -vE "$vendored" || true; } | sort -u
}

tidy() {
    local files build=build-lint
    need clang-tidy || return 1
    files=$(changed_sources)
    if [ -z "$files" ]; then
        echo "no C++ source changed since $(cat scripts/lint-base)"
        return 0
    fi
    # The shipped configuration, one source at a time (no unity batches, no precompiled headers), fuzz targets
    # included: only the compile database is made, nothing is built.
    mkdir -p "$build"
    cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIK_UNITY=OFF -DTAVIK_FUZZ=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$build/configure.log" 2>&1 || {
        cat "$build/configure.log"
        return 1
    }
    local listed=() file
    for file in $files; do
        if grep -qF "\"file\": \"$PWD/$file\"" "$build/compile_commands.json"; then
            listed+=("$file")
        else
            echo "not compiled in this configuration, not checked: $file"
        fi
    done
    [ ${#listed[@]} -ne 0 ] || return 0
    echo "clang-tidy over ${#listed[@]} changed sources"
    # Each finding is an error (.clang-tidy), so a file with one makes its clang-tidy fail.
    printf '%s\n' "${listed[@]}" |
        xargs -r -n 1 -P "$jobs" clang-tidy -p "$build" --quiet 2>&1 | grep --line-buffered -v '^[0-9]* warnings* generated\.$' |
        tee "$build/clang-tidy.log" || true
    if grep -qE ': (warning|error): ' "$build/clang-tidy.log"; then
        echo "clang-tidy found the above in the changed sources"
        return 1
    fi
    echo "clang-tidy found nothing"
}

case "${1:-}" in
format) format ;;
tidy) tidy ;;
*)
    echo "usage: $0 format|tidy" >&2
    exit 2
    ;;
esac
