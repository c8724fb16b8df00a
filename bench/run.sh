#!/usr/bin/env bash
# Times prumer on a million numbers against the block-I/O floor and against
# the tools one would otherwise use to average a column.
#
#   bench/run.sh [REPETITIONS]      (default 9; environment: COUNT, BUILD_DIR)
#
# Every contender runs once per repetition, in turn, so background load hits
# them alike; the table gives median, min and max wall time.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-9}
count=${COUNT:-1000000}
build=${BUILD_DIR:-build-bench}
seed=20240501
work=$build/bench-run

if ! command -v datamash >/dev/null; then
  echo "== installing datamash"
  apt-get install -y datamash >/dev/null || { apt-get update >/dev/null && apt-get install -y datamash >/dev/null; }
fi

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
printf '   mawk says: %s' "$(mawk "$average" <"$input")"
command -v datamash >/dev/null && printf ', datamash says: %s' "$(datamash --header-in mean 1 <"$column")"
echo

for name in "${names[@]}"; do : >"$work/$name.times"; done
echo "== timing: $repetitions repetitions on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
for ((repetition = 1; repetition <= repetitions; repetition++)); do
  for i in "${!names[@]}"; do
    eval "$work/measure $work/${names[$i]}.times ${commands[$i]}"
  done
done

# One line per contender: median, min and max seconds, and the largest peak RSS in KiB.
summary() {
  sort -g "$work/$1.times" | awk '
    { seconds[NR] = $1; if ($2 > memory) memory = $2 }
    END {
      middle = int((NR + 1) / 2)
      median = NR % 2 ? seconds[middle] : (seconds[middle] + seconds[middle + 1]) / 2
      printf "%.3f %.3f %.3f %d\n", median, seconds[1], seconds[NR], memory
    }'
}
declare -A median
printf '\n%-16s %8s %8s %8s %10s\n' contender median min max 'peak KiB'
for name in "${names[@]}"; do
  read -r med min max mem < <(summary "$name")
  median[$name]=$med
  printf '%-16s %8s %8s %8s %10s\n' "$name" "$med" "$min" "$max" "$mem"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
report() { printf '%-38s %6s   %s\n' "$1" "$2" "$3"; }
echo
report 'prumer/floor, to a file' "$(ratio "${median[prumer-file]}" "${median[floor-file]}")" \
  '(target <= 1.5)'
report 'prumer to /dev/null / floor to a file' \
  "$(ratio "${median[prumer-devnull]}" "${median[floor-file]}")" \
  '(a character device: one write per number)'
for peer in mawk gawk datamash; do
  [[ -n ${median[$peer]:-} ]] || continue
  report "prumer/$peer, to a file" "$(ratio "${median[prumer-file]}" "${median[$peer]}")" \
    '(target <= 0.5)'
  report "floor/$peer" "$(ratio "${median[floor-file]}" "${median[$peer]}")" \
    '(the least prumer/peer can be)'
done

: >"$work/idle.times"
printf '0\n\n' | "$work/measure" "$work/idle.times" "$prumer" >/dev/null
idle=$(cut -d' ' -f2 "$work/idle.times")
peak=$(summary prumer-file | cut -d' ' -f4)
budget=$((count * 4 / 1024 + 2048))
printf '\npeak memory: %d KiB, idle %d KiB, above idle %d KiB = %.2f bytes per number (budget %d KiB)\n' \
  "$peak" "$idle" "$((peak - idle))" "$(ratio "$(((peak - idle) * 1024))" "$count")" "$budget"
