#!/usr/bin/env bash
# Runs every benchmark of the project on the release build (build/), each printing its own figures and
# ratios against the peer it runs on the same input, then one summary of those lines at the end. The
# outputs stay in build/bench-results/. A new Google Benchmark program bench_* runs with no change here;
# a benchmark of another kind is one `section` line.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build
out=$build/bench-results
mkdir -p "$out"
rm -f "$out"/*.txt
order=()
failed=()

# section NAME PATTERN COMMAND...: runs the command, keeps its output, and marks the lines that match
# PATTERN (an extended regular expression) for the summary.
section() {
  local name=$1 pattern=$2
  shift 2
  echo "== $name"
  "$@" 2>&1 | tee "$out/$name.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || failed+=("$name")
  printf '%s\n' "$pattern" >"$out/$name.pattern"
  order+=("$name")
}

gbench() {
  "$build/bin/$1" --benchmark_color=false
}

shopt -s nullglob
programs=("$build"/bin/bench_*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmarks in $build/bin: run 'make build' first" >&2
  exit 1
fi

section core '^BM_' gbench bench_core
section tables '^BM_' gbench bench_data
section agenda '^BM_|=|budget' gbench bench_agenda
section sms '^BM_|x\)' gbench bench_sms
section relay '^answer|KB ' "$build/bin/bench_relay"
section decode '^(answer|mixed|wide|fixed)' bash bench/decode_bench.sh
section office_load '^(clients|latency|first error)' bash bench/demo_office_load.sh
section link '^(link|action|login|patient|open|agenda|all|run of)' "$build/bin/link_bench"
# Google Benchmark programs added since.
for program in "${programs[@]}"; do
  name=$(basename "$program")
  case $name in bench_core | bench_data | bench_agenda | bench_sms | bench_relay | bench_decode) continue ;; esac
  section "${name#bench_}" '^BM_' gbench "$name"
done

echo
echo "================ summary ($(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), load $(cut -d' ' -f1-3 /proc/loadavg))"
for name in "${order[@]}"; do
  echo "-- $name"
  # Colours off, whatever the program's reporter did.
  sed 's/\x1b\[[0-9;]*m//g' "$out/$name.txt" | grep -E -f "$out/$name.pattern" | sed 's/^/   /'
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (outputs in $out/)" >&2
  exit 1
fi
