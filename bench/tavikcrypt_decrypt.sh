#!/usr/bin/env bash
# Container decryption of a 50 MB file: `tavikcrypt decrypt` against `openssl enc -d` on the same cipher
# text (the keys derived by `openssl kdf` from the container's salts). Prints the median wall time of each
# over several runs, their ratio and each one's peak memory. Run against a built tool (default
# build/tools/tavikcrypt).
set -euo pipefail
tool=${1:-build/tools/tavikcrypt}
runs=${RUNS:-7}
password=bench-password
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

head -c 50M /dev/urandom >"$dir/plain"
"$tool" encrypt "$dir/plain" "$dir/container" --password "$password"

# The container: version, options, 8-byte key salt, 8-byte HMAC salt, 16-byte IV, cipher text, 32-byte HMAC.
hex() { od -An -tx1 -v -j "$1" -N "$2" "$dir/container" | tr -d ' \n'; }
size=$(stat -c %s "$dir/container")
key=$(openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt "pass:$password" -kdfopt "hexsalt:$(hex 2 8)" \
    -kdfopt iter:10000 PBKDF2 | tr -d ':\n')
iv=$(hex 18 16)
tail -c +35 "$dir/container" | head -c $((size - 34 - 32)) >"$dir/cipher"

# Median wall time in milliseconds and peak memory in KB of a command, over $runs runs after a warm-up.
measure() {
    "$@" >/dev/null 2>&1
    local times=() peak=0
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        /usr/bin/time -f "%M" -o "$dir/mem" "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
        peak=$(($(cat "$dir/mem") > peak ? $(cat "$dir/mem") : peak))
    done
    echo "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p") $peak"
}

read -r ours oursPeak < <(measure "$tool" decrypt "$dir/container" "$dir/ours" --password "$password")
read -r theirs theirsPeak < <(measure openssl enc -d -aes-256-cbc -K "$key" -iv "$iv" -in "$dir/cipher" -out "$dir/theirs")
cmp -s "$dir/ours" "$dir/plain" && cmp -s "$dir/theirs" "$dir/plain" || { echo "outputs differ" >&2; exit 1; }

echo "tavikcrypt decrypt, 50 MB: ${ours} ms, peak ${oursPeak} KB"
echo "openssl enc -d, same cipher text: ${theirs} ms, peak ${theirsPeak} KB"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio: %.2f\n", a / b }'
