#!/usr/bin/env bash
# The single-quoted dollars throughout are awk's fields, not the shell's:
# shellcheck disable=SC2016
# Times prumer on a million numbers against the block-I/O floor and against
# the tools one would otherwise use to average a column, and counts the
# instructions each spends per number (callgrind, 100,000 numbers).
#
#   bench/run.sh [REPETITIONS]      (default 9; environment: COUNT, BUILD_DIR,
#                                    BENCH_CPU, WASM_BUILD_DIR)
#
# Where the WebAssembly program is built (WASM_BUILD_DIR, default build-wasm)
# and node is there, `node prumer.js` runs beside the others, to a file, and
# on an empty input (its start-up), with the floor's calls made by Node.js.
#
# Every contender runs once per repetition, in turn, so background load hits
# them alike; the table gives median, min and max wall time. Every timed run
# is pinned to one processor (BENCH_CPU, default 0): the virtual processors of
# a machine can differ in speed, and a contender must not gain or lose by
# where the scheduler happens to put it.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-9}
count=${COUNT:-1000000}
build=${BUILD_DIR:-build-bench}
seed=20240501
work=$build/bench-run

for tool in datamash gawk valgrind; do
  if ! command -v "$tool" >/dev/null; then
    echo "== installing $tool"
    apt-get install -y "$tool" >/dev/null || { apt-get update >/dev/null && apt-get install -y "$tool" >/dev/null; }
  fi
done

echo "== building"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target prumer -j2 >/dev/null
mkdir -p "$work"
cc=${CC:-cc}
for tool in generate_input floor measure; do
  "$cc" -O2 -Wall -Wextra -o "$work/$tool" "bench/$tool.c"
done

input=$work/input.txt
column=$work/column.txt
"$work/generate_input" "$count" "$seed" >"$input"
# The same numbers under their header line, without the final empty line,
# which datamash refuses as a row without fields.
head -n -1 "$input" >"$column"

prumer=$build/prumer
wasm_program=${WASM_BUILD_DIR:-build-wasm}/prumer.js
"$prumer" <"$input" >"$work/prumer.out"
output_size=$(stat -c %s "$work/prumer.out")
printf '== input: %d numbers, %d bytes, sha256 %.16s...; prumer writes %d bytes\n' \
  "$count" "$(stat -c %s "$input")" "$(sha256sum "$input" | cut -c1-64)" "$output_size"
printf '   prumer says: %s\n' "$(tail -n 1 "$work/prumer.out" | tr -d '\r')"

average='NR > 1 && NF { sum += $1; n++ } END { if (n) printf "%.2f\n", sum / n }'
names=(prumer-file prumer-devnull floor-file mawk)
commands=(
  "$prumer <$input >$work/prumer.out"
  "$prumer <$input >/dev/null"
  "$work/floor $output_size <$input >$work/floor.out"
  "mawk '$average' <$input >/dev/null"
)
if command -v gawk >/dev/null; then
  names+=(gawk)
  commands+=("gawk '$average' <$input >/dev/null")
fi
if command -v datamash >/dev/null; then
  names+=(datamash)
  commands+=("datamash --header-in mean 1 <$column >/dev/null")
fi
if [[ -f $wasm_program ]] && command -v node >/dev/null; then
  node "$wasm_program" <"$input" >"$work/node.out"
  cmp "$work/prumer.out" "$work/node.out" ||
    { echo "node $wasm_program writes other bytes than $prumer" >&2; exit 1; }
  names+=(node-file node-empty node-floor)
  commands+=("node $wasm_program <$input >$work/node.out"
    "node $wasm_program </dev/null >$work/node-empty.out"
    "node bench/node_floor.js $output_size <$input >$work/node-floor.out")
  printf '   node %s writes the same bytes\n' "$wasm_program"
fi
printf '   mawk says: %s' "$(mawk "$average" <"$input")"
command -v datamash >/dev/null && printf ', datamash says: %s' "$(datamash --header-in mean 1 <"$column")"
echo

for name in "${names[@]}"; do : >"$work/$name.times"; done
cpu=${BENCH_CPU:-0}
echo "== timing: $repetitions repetitions on processor $cpu of $(nproc):$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
for ((repetition = 1; repetition <= repetitions; repetition++)); do
  for i in "${!names[@]}"; do
    eval "taskset -c $cpu $work/measure $work/${names[$i]}.times ${commands[$i]}"
  done
done

# Median, min and max of the numbers on standard input, one per line.
statistics() {
  sort -g | awk '{ v[NR] = $1 }
    END { m = int((NR + 1) / 2); printf "%.3f %.3f %.3f\n", NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2, v[1], v[NR] }'
}
column_of() { awk "{ print $2 }" "$work/$1.times"; }

declare -A wall cpu
echo
printf '%-16s %8s %8s %8s | %8s %8s %8s | %9s\n' '' 'wall s' '' '' 'CPU s' '' '' 'peak'
printf '%-16s %8s %8s %8s | %8s %8s %8s | %9s\n' contender median min max user+sys user sys KiB
for name in "${names[@]}"; do
  read -r median min max < <(column_of "$name" '$1' | statistics)
  read -r cpu_median _ < <(column_of "$name" '$2 + $3' | statistics)
  read -r user _ < <(column_of "$name" '$2' | statistics)
  read -r system _ < <(column_of "$name" '$3' | statistics)
  peak=$(awk '$4 > peak { peak = $4 } END { print peak }' "$work/$name.times")
  wall[$name]=$median
  cpu[$name]=$cpu_median
  printf '%-16s %8s %8s %8s | %8s %8s %8s | %9s\n' "$name" "$median" "$min" "$max" \
    "$cpu_median" "$user" "$system" "$peak"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
report() { printf '%-40s %6s   %s\n' "$1" "$2" "${3:-}"; }
echo
report 'prumer/floor, to a file (wall)' "$(ratio "${wall[prumer-file]}" "${wall[floor-file]}")" \
  '(target <= 1.15)'
report 'prumer/floor, to a file (CPU)' "$(ratio "${cpu[prumer-file]}" "${cpu[floor-file]}")"
report 'prumer to /dev/null / floor (wall)' \
  "$(ratio "${wall[prumer-devnull]}" "${wall[floor-file]}")" \
  '(a character device: one write per number)'
if [[ -n ${wall[node-file]:-} ]]; then
  report 'node prumer.js / prumer (wall)' "$(ratio "${wall[node-file]}" "${wall[prumer-file]}")"
  report 'node prumer.js / mawk (wall)' "$(ratio "${wall[node-file]}" "${wall[mawk]}")"
  report 'node floor / floor (wall)' "$(ratio "${wall[node-floor]}" "${wall[floor-file]}")" \
    '(the least node prumer.js / prumer can be)'
  report 'node prumer.js / node floor (wall)' "$(ratio "${wall[node-file]}" "${wall[node-floor]}")"
fi
for peer in mawk gawk datamash; do
  [[ -n ${wall[$peer]:-} ]] || continue
  report "prumer/$peer, to a file (wall)" "$(ratio "${wall[prumer-file]}" "${wall[$peer]}")"
  report "floor/$peer (wall)" "$(ratio "${wall[floor-file]}" "${wall[$peer]}")" \
    '(the least prumer/peer can be)'
done

: >"$work/idle.times"
printf '0\n\n' | "$work/measure" "$work/idle.times" "$prumer" >/dev/null
idle=$(cut -d' ' -f4 "$work/idle.times")
peak=$(awk '$4 > peak { peak = $4 } END { print peak }' "$work/prumer-file.times")
budget=$((count * 4 / 1024 + 2048))
printf '\npeak memory: %d KiB, idle %d KiB: %d KiB above idle = %s bytes per number (budget %d KiB)\n' \
  "$peak" "$idle" "$((peak - idle))" "$(ratio "$(((peak - idle) * 1024))" "$count")" "$budget"

# Instructions per number in user space, as callgrind counts them (exact and
# repeatable, unlike time): each program's count on the numbers less its count
# on an input without numbers, divided by the count of numbers. The awk
# programs only add the column; prumer also stores and lists every number.
counted=100000
"$work/generate_input" "$counted" "$seed" >"$work/counted.txt"
head -n -1 "$work/counted.txt" >"$work/counted-column.txt"
printf '0\n\n' >"$work/idle.txt"
printf '0\n' >"$work/idle-column.txt"
# NAME FULL-INPUT IDLE-INPUT COMMAND...: sets per_number[NAME] and idle_count[NAME].
declare -A per_number idle_count
count_per_number() {
  local name=$1 full_input=$2 idle_input=$3 full idle
  shift 3
  full=$(bench/count_instructions.sh "$full_input" "$@")
  idle=$(bench/count_instructions.sh "$idle_input" "$@")
  idle_count[$name]=$idle
  per_number[$name]=$(awk -v f="$full" -v i="$idle" -v n="$counted" 'BEGIN { printf "%.1f", (f - i) / n }')
}
count_per_number prumer "$work/counted.txt" "$work/idle.txt" "$prumer"
count_per_number mawk "$work/counted.txt" "$work/idle.txt" mawk '{s+=$1}'
count_per_number gawk "$work/counted.txt" "$work/idle.txt" gawk '{s+=$1}'
count_per_number datamash "$work/counted-column.txt" "$work/idle-column.txt" datamash mean 1

printf '\n== instructions per number: callgrind, %d numbers (seed %d), the run without numbers subtracted\n' \
  "$counted" "$seed"
printf '%-10s %12s %12s %16s\n' program 'per number' 'idle run' 'this / prumer'
for name in prumer mawk gawk datamash; do
  printf '%-10s %12s %12s %16s\n' "$name" "${per_number[$name]}" "${idle_count[$name]}" \
    "$(ratio "${per_number[$name]}" "${per_number[prumer]}")"
done
echo '(targets: prumer at most 250 per number; every peer at least 4 times prumer)'
