#!/usr/bin/env bash
# Timed commands of the game road, run against a built `gameset` (default build/app/gameset):
#   launch to the first portal frame; the quick-maths game's first frame at 1242 x 2208 (play tapped);
#   peak memory over 60 s of play with an answer tapped every half second.
set -euo pipefail
bin=${1:-build/app/gameset}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

measure() {
    local label=$1
    shift
    /usr/bin/time -f "%e s, peak %M KB" -o "$dir/time" "$bin" --headless --data-dir "$dir/data" "$@" >/dev/null 2>&1
    echo "$label: $(cat "$dir/time")"
}

# The portal's play button and the answer buttons, in points of the default phone.
printf '1.0 began 207 510\n1.05 ended 207 510\n' >"$dir/play"
{
    echo '1.0 began 207 510'
    echo '1.05 ended 207 510'
    awk 'BEGIN { for (i = 0; i < 119; i++) { t = 1.5 + i * 0.5; printf "%.2f began 120 563\n%.2f ended 120 563\n", t, t + 0.05 } }'
} >"$dir/play60"

measure "launch to the first portal frame" --seconds 0.5 --screenshot "$dir/portal.png"
measure "quick-maths frame at 1242 x 2208" --seconds 1.5 --scale 3 --script "$dir/play" --screenshot "$dir/game.png"
measure "60 s of play" --seconds 61 --scale 1 --script "$dir/play60"
