#!/usr/bin/env bash
# The checks scripts/test.sh runs before its builds; each also runs alone:
#   bash scripts/lint.sh format   names every tracked C/C++ file that .clang-format would change;
#   bash scripts/lint.sh tidy     runs clang-tidy (.clang-tidy) over the C++ sources and headers changed since
#                                 the commit named in scripts/lint-base, as committed or still in the work tree
#                                 (a header through sources that include it, see header_includers).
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

# The commit a change is measured from (scripts/lint-base). CI's clone has it in its history; a clone that
# lacks it measures from the last commit.
lint_base() {
    local base
    base=$(tr -d '[:space:]' <scripts/lint-base)
    if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
        echo "lint base $base is not in this clone's history: checking the last commit's changes" >&2
        base=HEAD~1
    fi
    echo "$base"
}

# The files of the given patterns a change touches: those changed since the base that still exist, and new ones
# git does not ignore.
changed_files() {
    local base=$1
    shift
    { git diff --name-only --diff-filter=d "$base" -- "$@"; git ls-files --others --exclude-standard -- "$@"; } |
        { grep -vE "$vendored" || true; } | sort -u
}

# The files of the given patterns in the work tree, tracked or new and not ignored.
project_files() {
    { git ls-files -- "$@"; git ls-files --others --exclude-standard -- "$@"; } | sort -u
}

# The sources that bring the changed headers into the check. clang-tidy reads a header only as part of a source
# that includes it, and a header's change can make a finding in the code that uses it (a copy where a reference
# was returned, a use after a move), so a changed header is checked through sources that include it:
#  - first, for every changed header, one source: its own .cpp, else the nearest source that includes it, through
#    other headers if none includes it directly; this one is always checked, so that the header itself is;
#  - then the sources that include a changed header directly, nearest first (the same folder, then the nearest
#    folders), taken in turns across the headers, up to $TIDY_INCLUDERS (40) in all.
# A source costs clang-tidy five to fifteen seconds of processor time, and a header such as platform/core/Log.h
# is included by nearly 400 sources: tidying them all would take CI most of an hour on two cores, while 40 add
# about three minutes there. Includes are found by their #include lines, resolved as the compiler does (the
# including file's folder, then the compile database's -I folders); only sources of the database are counted.
# $1 is the compile database, $2 a file of the sources checked anyway, $3 the changed headers, one a line.
# Prints the sources to add, one a line.
header_includers() {
    local database=$1 checked=$2 headers=$3
    [ -n "$headers" ] || return 0
    awk -v budget="${TIDY_INCLUDERS:-40}" '
        # "a/b/../c/./d.h" as "a/c/d.h".
        function normal(path,    parts, n, i, out, kept, k) {
            n = split(path, parts, "/")
            k = 0
            for (i = 1; i <= n; i++) {
                if (parts[i] == "." || parts[i] == "") continue
                if (parts[i] == ".." && k > 0) { k--; continue }
                kept[++k] = parts[i]
            }
            out = kept[1]
            for (i = 2; i <= k; i++) out = out "/" kept[i]
            return out
        }
        # The count of leading folders two paths share.
        function shared(a, b,    pa, pb, na, nb, i) {
            na = split(a, pa, "/")
            nb = split(b, pb, "/")
            for (i = 1; i < na && i < nb && pa[i] == pb[i]; i++) {}
            return i - 1
        }
        # Appends the sources that include `header` directly to the candidates (cand, up to count), each once,
        # keeping those from `first` on in order: nearest to `near` first (most leading folders shared), then by
        # name.
        function add_sources(header, near,    i, j, f, t) {
            for (i = 1; i <= nby[header]; i++) {
                f = by[header, i]
                if (!(f in sources) || (f in listed)) continue
                listed[f] = 1
                t = ++count
                cand[t] = f
                score[t] = shared(f, near)
                for (j = t; j > first && (score[j - 1] < score[j] ||
                                          (score[j - 1] == score[j] && cand[j - 1] > cand[j])); j--) {
                    f = cand[j]; cand[j] = cand[j - 1]; cand[j - 1] = f
                    f = score[j]; score[j] = score[j - 1]; score[j - 1] = f
                }
            }
        }
        section == "roots" { roots[++nroots] = $0; next }
        section == "known" { known[$0] = 1; next }
        section == "sources" { sources[$0] = 1; next }
        section == "checked" { checked[$0] = 1; next }
        section == "headers" { headers[++nheaders] = $0; next }
        section == "includes" {
            # path:#include "name"
            colon = index($0, ":")
            from = substr($0, 1, colon - 1)
            name = $0
            sub(/^[^"]*"/, "", name)
            sub(/".*$/, "", name)
            dir = from
            if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
            target = normal(dir == "" ? name : dir "/" name)
            for (r = 1; !(target in known) && r <= nroots; r++) target = normal(roots[r] name)
            if (target in known && target != from) by[target, ++nby[target]] = from
            next
        }
        END {
            count = 0
            for (h = 1; h <= nheaders; h++) {
                header = headers[h]
                delete listed
                start[h] = count + 1
                first = count + 1
                pair = header
                sub(/\.h$/, "", pair)
                if ((pair ".cpp") in sources) { cand[++count] = pair ".cpp"; listed[pair ".cpp"] = 1 }
                else if ((pair ".cc") in sources) { cand[++count] = pair ".cc"; listed[pair ".cc"] = 1 }
                first = count + 1
                add_sources(header, header)
                # Included by headers only: up through them, a level at a time, to the first sources.
                delete seen
                seen[header] = 1
                nlevel = 1
                level[1] = header
                while (count < start[h] && nlevel > 0) {
                    nnext = 0
                    for (l = 1; l <= nlevel; l++)
                        for (i = 1; i <= nby[level[l]]; i++) {
                            f = by[level[l], i]
                            if (f ~ /\.h$/ && !(f in seen)) { seen[f] = 1; upper[++nnext] = f }
                        }
                    for (l = 1; l <= nnext; l++) add_sources(upper[l], header)
                    nlevel = nnext
                    for (l = 1; l <= nnext; l++) level[l] = upper[l]
                    # Only the nearest source found there checks the header: the others do not use it directly.
                    if (count >= start[h]) count = start[h]
                }
                end[h] = count
            }
            # Each header once, then their direct includers in turns.
            for (h = 1; h <= nheaders; h++) {
                if (start[h] > end[h]) {
                    print "included by no source of this configuration, not checked: " headers[h] > "/dev/stderr"
                    continue
                }
                f = cand[start[h]]
                if (!(f in checked) && !(f in chosen)) { chosen[f] = 1; print f }
            }
            added = 0
            left = 0
            for (turn = 1; ; turn++) {
                more = 0
                for (h = 1; h <= nheaders; h++) {
                    t = start[h] + turn
                    if (t > end[h]) continue
                    more = 1
                    f = cand[t]
                    if ((f in checked) || (f in chosen)) continue
                    if (added >= budget) { left++; continue }
                    chosen[f] = 1
                    added++
                    print f
                }
                if (!more) break
            }
            if (left > 0)
                print left " more sources include the changed headers, past the " budget " taken (TIDY_INCLUDERS)" \
                    > "/dev/stderr"
        }
    ' section=roots <(grep -o -- ' -I[^ ]*' "$database" | sed "s| -I||; s|^$PWD/*||; s|[^/]\$|&/|" | sort -u) \
        section=known <(project_files '*.h' '*.cpp' '*.cc') \
        section=sources <(sed -n "s|^ *\"file\": \"$PWD/\(.*\)\",*\$|\1|p" "$database") \
        section=checked "$checked" \
        section=headers <(echo "$headers") \
        section=includes <(git grep -I --untracked -E '^\s*#\s*include\s*"' -- '*.h' '*.cpp' '*.cc' |
            { grep -vE "$vendored" || true; })
}

tidy() {
    local base files headers build=build-lint
    need clang-tidy || return 1
    base=$(lint_base)
    files=$(changed_files "$base" '*.cpp' '*.cc')
    headers=$(changed_files "$base" '*.h')
    if [ -z "$files" ] && [ -z "$headers" ]; then
        echo "no C++ source or header changed since $(cat scripts/lint-base)"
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
    local listed=() file includers filter
    for file in $files; do
        if grep -qF "\"file\": \"$PWD/$file\"" "$build/compile_commands.json"; then
            listed+=("$file")
        else
            echo "not compiled in this configuration, not checked: $file"
        fi
    done
    printf '%s\n' "${listed[@]}" >"$build/changed-sources.txt"
    includers=$(header_includers "$build/compile_commands.json" "$build/changed-sources.txt" "$headers")
    [ -z "$headers" ] ||
        echo "$(echo "$headers" | wc -l) changed headers, checked through $(echo "$includers" | grep -c .) more sources"
    for file in $includers; do
        listed+=("$file")
    done
    [ ${#listed[@]} -ne 0 ] || return 0
    echo "clang-tidy over ${#listed[@]} sources"
    # Findings are reported in the sources and in the changed headers, not in the headers a change left alone.
    filter='^$'
    [ -z "$headers" ] || filter="(^|/)($(echo "$headers" | sed 's/[][\.*^$()+?{}|]/\\&/g' | paste -sd '|'))\$"
    # Each finding is an error (.clang-tidy), so a file with one makes its clang-tidy fail. A finding in a header
    # comes once from every source checked that includes it: it is shown once.
    printf '%s\n' "${listed[@]}" |
        xargs -r -n 1 -P "$jobs" clang-tidy -p "$build" --quiet --header-filter="$filter" 2>&1 |
        grep --line-buffered -v '^[0-9]* warnings* generated\.$' |
        awk 'BEGIN { shown = 1 } /: (warning|error): / { shown = !seen[$0]++ } shown { print; fflush() }' |
        tee "$build/clang-tidy.log" || true
    if grep -qE ': (warning|error): ' "$build/clang-tidy.log"; then
        echo "clang-tidy found the above in the changed sources and headers"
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
