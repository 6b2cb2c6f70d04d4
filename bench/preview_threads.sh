#!/bin/sh
# The warm preview of bench_effect_render (1500 x 1125 on the CPU road, the
# start values warm) at each thread count given, through TESSARYN_THREADS,
# in interleaved rounds so that a change of the machine's load falls on
# every count alike. Prints each run, then each count's median and its ratio
# to the median of the last count, with `uptime` before and after.
#
#   bench/preview_threads.sh <bench_effect_render> [rounds] [count ...]
#
# Defaults: 3 rounds of 2 and 8 threads (the preview on 2 threads / on 8).
# Pin the whole run to the cores you mean to measure, for example
#   taskset -c 2-3 bench/preview_threads.sh build/release/bench_effect_render 3 2
# The benchmark needs an X server for its framework (xvfb-run -a).
set -eu

program=${1:?usage: preview_threads.sh <bench_effect_render> [rounds] [count ...]}
rounds=${2:-3}
[ $# -ge 2 ] && shift 2 || shift $#
[ $# -gt 0 ] || set -- 2 8

results=$(mktemp)
trap 'rm -f "$results"' EXIT

echo "uptime before: $(uptime)"
round=1
while [ "$round" -le "$rounds" ]; do
    for count in "$@"; do
        seconds=$(TESSARYN_THREADS=$count "$program" --benchmark_filter='^previewRender/0/' 2>/dev/null \
                  | sed -n 's/.*preview, start values warm: render \([0-9.]*\) s.*/\1/p' | head -n 1)
        if [ -z "$seconds" ]; then
            echo "round $round, $count threads: the benchmark printed no warm preview" >&2
            exit 1
        fi
        echo "round $round, $count threads: warm preview $seconds s"
        echo "$count $seconds" >> "$results"
    done
    round=$((round + 1))
done
echo "uptime after: $(uptime)"

median() {
    awk -v c="$1" '$1 == c { print $2 }' "$results" | sort -g \
        | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for last in "$@"; do :; done
reference=$(median "$last")
for count in "$@"; do
    m=$(median "$count")
    awk -v c="$count" -v m="$m" -v r="$reference" -v l="$last" \
        'BEGIN { printf "%s threads: median %.3f s, %.2f x the time on %s\n", c, m, m / r, l }'
done
