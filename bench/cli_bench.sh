#!/usr/bin/env bash
# The command line on large hex files beside the common tools, time and peak memory from
# /usr/bin/time, the median of several runs:
#   - SHA256 of 1, 16 and 64 MiB of data written as hex text, beside sha256sum of the same file;
#   - AES-128 ECB and triple DES CBC of 16 MiB beside `xxd -r -p | openssl enc | xxd -p`, and
#     triple DES CBC of the same text through standard input (read whole before it prints);
#   - SHA256 through standard input at 64 MiB and at 1 GiB of text, to show that a digest run
#     keeps the same peak however long its input is.
# The ratio columns are the reference's CPU time over ours: above 1 we are faster.
#
# usage: bench/cli_bench.sh [BUILD_DIR] [WORK_DIR]   (RUNS=n sets the runs per figure, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/rz-cli-bench}
runs=${RUNS:-3}
cli=$(realpath "$build/cli/rizazovi-cli")
mkdir -p "$work"

keyA=0123456789ABCDEF
keyB=FEDCBA9876543210
keyC=89ABCDEF01234567
iv=0011223344556677

# MiB of pseudo-random data as hex text, 60 digits a line (as xxd -p writes it).
make_hex() {
    local mib=$1 file=$work/data-$1.hex
    if [[ ! -s $file ]]; then
        openssl enc -aes-128-ctr -K 000102030405060708090A0B0C0D0E0F -iv 0 -nosalt \
            -in <(head -c $((mib << 20)) /dev/zero) 2>/dev/null | xxd -p >"$file"
    fi
    echo "$file"
}

# Runs a shell command `runs` times; prints the median CPU seconds (user + system), wall seconds
# and peak resident memory in MiB.
measure() {
    local i out=$work/time.txt
    : >"$work/all.txt"
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f '%U %S %e %M' -o "$out" sh -c "$1" >/dev/null
        tail -n 1 "$out" >>"$work/all.txt"
    done
    awk '{ cpu[NR] = $1 + $2; wall[NR] = $3; mem[NR] = $4 }
         function median(a, n,   i, j, t) {
             for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
             return a[int((n + 1) / 2)]
         }
         END { printf "%.3f %.3f %.1f\n", median(cpu, NR), median(wall, NR), median(mem, NR) / 1024 }' \
        "$work/all.txt"
}

# One row: a name, our command, the reference command (or - for none).
row() {
    local name=$1 ours=$2 theirs=$3 size=$4 a b
    read -r -a a <<<"$(measure "$ours")"
    if [[ $theirs == - ]]; then
        printf '%-26s %9s %8.3f %8.3f %9.1f %8s %8s %9s %7s\n' "$name" "$size" "${a[0]}" "${a[1]}" "${a[2]}" - - - -
        return
    fi
    read -r -a b <<<"$(measure "$theirs")"
    printf '%-26s %9s %8.3f %8.3f %9.1f %8.3f %8.3f %9.1f %7.2f\n' "$name" "$size" "${a[0]}" "${a[1]}" "${a[2]}" \
        "${b[0]}" "${b[1]}" "${b[2]}" "$(awk -v x="${b[0]}" -v y="${a[0]}" 'BEGIN { print (y > 0 ? x / y : 0) }')"
}

# The cipher runs must give the pipeline's bytes.
check_same() {
    local file=$1 mode=$2 cipher=$3 keys=$4 flags=$5
    # shellcheck disable=SC2086
    diff <("$cli" --mode "$mode" $keys --data-file "$file" | tr -d ' \n' | tr 'A-F' 'a-f') \
        <(xxd -r -p "$file" | openssl enc "-$cipher" $flags -nopad | xxd -p | tr -d '\n') >/dev/null ||
        { echo "mode $mode differs from openssl $cipher" >&2; exit 1; }
}

one=$(make_hex 1)
sixteen=$(make_hex 16)
big=$(make_hex 64)
aes="--key-a $keyA --key-b $keyB"
des3="--key-a $keyA --key-b $keyB --key-c $keyC --iv $iv"
check_same "$one" "AES 128 ECB" aes-128-ecb "$aes" "-K $keyA$keyB"
check_same "$one" "Triple DES CBC" des-ede3-cbc "$des3" "-K $keyA$keyB$keyC -iv $iv"

echo "$runs runs each, medians; hex text of 1 MiB of data is $(stat -c %s "$one") bytes"
printf '%-26s %9s %8s %8s %9s %8s %8s %9s %7s\n' what hex-text cpu-s wall-s peak-MiB ref-cpu ref-wall \
    ref-peak ratio
for f in "$one" "$sixteen" "$big"; do
    row "SHA256 vs sha256sum" "'$cli' --mode SHA256 --data-file '$f'" "sha256sum '$f'" \
        "$(($(stat -c %s "$f") >> 20))MiB"
done
row "AES 128 ECB vs pipeline" "'$cli' --mode 'AES 128 ECB' $aes --data-file '$sixteen'" \
    "xxd -r -p '$sixteen' | openssl enc -aes-128-ecb -K $keyA$keyB -nopad | xxd -p" \
    "$(($(stat -c %s "$sixteen") >> 20))MiB"
row "3DES CBC vs pipeline" "'$cli' --mode 'Triple DES CBC' $des3 --data-file '$sixteen'" \
    "xxd -r -p '$sixteen' | openssl enc -des-ede3-cbc -K $keyA$keyB$keyC -iv $iv -nopad | xxd -p" \
    "$(($(stat -c %s "$sixteen") >> 20))MiB"
row "3DES CBC of stdin" "cat '$sixteen' | '$cli' --mode 'Triple DES CBC' $des3 --data -" - \
    "$(($(stat -c %s "$sixteen") >> 20))MiB"
# Standard input from a pipe: the same text repeated up to 64 MiB and 1 GiB.
for mib in 64 1024; do
    row "SHA256 of stdin" "yes '$(head -c 4095 "$one" | tr -d '\n')' | head -c $((mib << 20)) | '$cli' --mode SHA256 --data -" \
        - "${mib}MiB"
done
