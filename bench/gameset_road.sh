#!/usr/bin/env bash
# Timed commands of the game road, run against a built `gameset` (default build/app/gameset), headless at the
# device's full size (iPhone 6 Plus, 1242 x 2208 pixels):
#   launch: process start to the first frame drawn, as the host logs it (median of 7 launches), with the
#   machine's load and the number of shared libraries loaded at start;
#   60 s of DaroriraRava (play, game over, over scene and its ad, replay, again): peak resident memory;
#   90 s of seeded random taps and drags in the Chinese interface (menu, games, over scenes, ads): peak
#   resident memory.
# With --long also 300 s of the DaroriraRava road, its resident memory sampled every 10 s of the run's clock
# (the host's --log-memory): the growth from the first minute's end to the last sample; no samples fail the
# bench. Targets: launch under 300 ms on a quiet machine, 130 MB, 170 MB, growth
# under 5 MB.
#   bench/gameset_road.sh [path/to/gameset] [--long]
set -euo pipefail
bin=build/app/gameset
long=false
for arg in "$@"; do
    case $arg in
    --long) long=true ;;
    *) bin=$arg ;;
    esac
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

peak() { # label, then the gameset arguments
    local label=$1
    shift
    rm -rf "$dir/data"
    /usr/bin/time -v -o "$dir/time" "$bin" --headless --data-dir "$dir/data" "$@" >/dev/null 2>&1
    echo "$label: peak $(awk -F': ' '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$dir/time")," \
        "$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$dir/time") wall"
}

# The portal's play button, an answer button, a spot that closes the interstitial ad ("Tap to close") and
# the over scene's replay button, in points.
play="207 510"
answer="120 563"
close="207 400"
replay="323 463"
# DaroriraRava for `seconds`: play, then every 6 s two answers (the game ends within a question or two,
# the screen shakes for 1 s, the over scene and its ad follow), the ad closed and replay.
road() {
    local seconds=$1
    echo "1.0 began $play"
    echo "1.05 ended $play"
    awk -v s="$seconds" -v a="$answer" -v c="$close" -v r="$replay" 'BEGIN {
        n = split("0 " a " 1.5 " a " 3.0 " c " 4.5 " c " 5.5 " r, w, " ")
        for (t = 2; t + 6 < s; t += 6)
            for (i = 1; i < n; i += 3)
                printf "%.2f began %s %s\n%.2f ended %s %s\n", t + w[i], w[i + 1], w[i + 2], t + w[i] + 0.05,
                    w[i + 1], w[i + 2]
    }'
}

# Seeded taps (two in three) and drags anywhere on the 414 x 736 point screen, one every 0.4 s.
random_touches() {
    awk -v s="$1" -v seed="$2" 'BEGIN {
        srand(seed)
        for (t = 1; t + 0.4 < s; t += 0.4) {
            x = int(rand() * 414); y = int(rand() * 736)
            if (rand() < 0.67) {
                printf "%.2f began %d %d\n%.2f ended %d %d\n", t, x, y, t + 0.05, x, y
            } else {
                x2 = int(rand() * 414); y2 = int(rand() * 736)
                printf "%.2f began %d %d\n", t, x, y
                for (i = 1; i <= 4; i++)
                    printf "%.2f moved %d %d\n", t + i * 0.05, x + (x2 - x) * i / 4, y + (y2 - y) * i / 4
                printf "%.2f ended %d %d\n", t + 0.25, x2, y2
            }
        } }'
}

launches=()
for i in 1 2 3 4 5 6 7; do
    rm -rf "$dir/data"
    "$bin" --headless --data-dir "$dir/data" --seconds 0.1 >"$dir/log" 2>&1 || true
    ms=$(sed -n 's/.*First frame drawn \([0-9]*\) ms after the process started.*/\1/p' "$dir/log" | head -1)
    [ -n "$ms" ] && launches+=("$ms")
done
if [ ${#launches[@]} -gt 0 ]; then
    # Wall times swing with the machine's load, so the load is printed beside them; the libraries the loader
    # maps at start are a count that does not.
    echo "launch to the first frame: median $(printf '%s\n' "${launches[@]}" | sort -n |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }') ms (${launches[*]})," \
        "load average $(cut -d' ' -f1 /proc/loadavg)," \
        "$(LD_TRACE_LOADED_OBJECTS=1 "$bin" | grep -c '=>') shared libraries at start"
fi

road 61 >"$dir/road60"
peak "60 s of DaroriraRava" --seconds 61 --seed 1 --script "$dir/road60"

random_touches 90 7 >"$dir/random90"
peak "90 s of random taps and drags in Chinese" --seconds 90 --lang zh-Hans --seed 7 --script "$dir/random90"

if $long; then
    # Sampled on the run's clock (the host logs its resident memory every 10 s of the run): a scripted
    # headless run steps its clock and ends long before 300 s of wall time.
    road 301 >"$dir/road300"
    rm -rf "$dir/data"
    "$bin" --headless --data-dir "$dir/data" --seconds 301 --seed 1 --script "$dir/road300" --log-memory 10 \
        >"$dir/long.log" 2>&1 || true
    mapfile -t samples < <(sed -n 's/.*Resident memory at \([0-9.]*\) s of the run: \([0-9.]*\) MB.*/\2/p' \
        "$dir/long.log")
    if [ ${#samples[@]} -lt 7 ]; then
        echo "300 s of DaroriraRava: no figure, ${#samples[@]} resident memory samples logged (7 or more wanted)" >&2
        tail -5 "$dir/long.log" >&2
        exit 1
    fi
    first=${samples[5]} # at 60 s
    last=${samples[-1]}
    max=$(printf '%s\n' "${samples[@]:5}" | sort -n | tail -1)
    echo "300 s of DaroriraRava: resident $first MB at 60 s, $last MB at the end, at most $max MB after the" \
        "first minute: growth $(awk -v a="$first" -v b="$last" 'BEGIN { printf "%.1f", b - a }') MB"
fi
