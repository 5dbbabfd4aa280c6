#!/usr/bin/env bash
# Result table decoding: ours against pandas' read_csv and DuckDB's CSV reader, each on one core, on the
# same generated answers in the same run. Prints each figure in MB/s (10^6 bytes per second, best run)
# and the ratios.
#   bench/decode_bench.sh [--with-512]      sizes 1, 16 and 128 MiB, and 512 MiB with the flag
# BUILD_DIR (default build) is the build folder; the answers are written under it and removed after use.
# DECODE_BENCH_SIZES="1 16" replaces the list of sizes.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(1 16 128)
[ -n "${DECODE_BENCH_SIZES:-}" ] && read -r -a sizes <<<"$DECODE_BENCH_SIZES"
case "${1:-}" in
  "") ;;
  --with-512) sizes+=(512) ;;
  *) echo "usage: bench/decode_bench.sh [--with-512]" >&2; exit 2 ;;
esac

bash scripts/setup-bench.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel 2 --target bench_decode generate_answer >/dev/null
data=$build/bench-decode
mkdir -p "$data"

runs_for() {
  case $1 in 1) echo 10 ;; 16) echo 5 ;; 128) echo 3 ;; *) echo 1 ;; esac
}

# The value of key=... in a RESULT line.
field() {
  sed -n "s/.*[ ]$1=\([^ ]*\).*/\1/p" <<<" $2"
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

"$build/bin/bench_decode" --mb 1 --shape mixed | grep '^fixed cost'
printf '%-14s %12s %12s %12s %12s %12s %12s %10s %10s %10s %10s\n' answer "ours new" "ours reload" pandas \
  "pandas fmt" duckdb memcpy ours/pandas ours/duckdb ours/memcpy mem/answer
for shape in mixed wide; do
  for mb in "${sizes[@]}"; do
    file=$data/$shape-${mb}MB.txt
    "$build/bin/generate-answer" "$shape" "$mb" 1 >"$file"
    runs=$(runs_for "$mb")
    ours=$("$build/bin/bench_decode" "$file" | grep "^RESULT name=$shape")
    pandas=$(/usr/bin/python3 bench/decode/peer_pandas.py "$file" "$runs")
    duckdb=$(node bench/decode/peer_duckdb.mjs build/bench-node/node_modules "$file" "$runs")
    rows=$(field records "$ours")
    if [ "$rows" != "$(field rows "$pandas")" ] || [ "$rows" != "$(field rows "$duckdb")" ]; then
      echo "row counts differ on $file: ours $rows, pandas $(field rows "$pandas"), duckdb $(field rows "$duckdb")" >&2
      exit 1
    fi
    new=$(field ours_mbps "$ours")
    printf '%-14s %12s %12s %12s %12s %12s %12s %10s %10s %10s %10s\n' "$shape-${mb}MB" "$new" \
      "$(field reload_mbps "$ours")" "$(field pandas_mbps "$pandas")" "$(field pandas_format_mbps "$pandas")" \
      "$(field duckdb_mbps "$duckdb")" "$(field memcpy_mbps "$ours")" \
      "$(ratio "$new" "$(field pandas_mbps "$pandas")")" "$(ratio "$new" "$(field duckdb_mbps "$duckdb")")" \
      "$(ratio "$new" "$(field memcpy_mbps "$ours")")" "$(field memory_ratio "$ours")"
    rm -f "$file"
  done
done
echo "ours new: into a new table; ours reload: into the same table again (EmptyOnly); pandas: dates parsed"
echo "day-first by read_csv; pandas fmt: dates converted with their format; ratios use ours new and pandas."
