#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan, build-fuzz/) and runs each for FUZZ_SECONDS
# (default 60) from its seed corpus. Inputs found new go to build-fuzz/corpus/<name>/, crashes to
# build-fuzz/crashes/<name>/; keep a crash input under tests/fuzz/regressions/<name>/ once mended, so
# the ordinary test run replays it. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
bash scripts/setup-fuzz.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVALIS_FUZZ=ON -DORVALIS_SANITIZE=ON -DORVALIS_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j2

failed=()
for fuzzer in build-fuzz/bin/fuzz_*; do
  name=${fuzzer#build-fuzz/bin/fuzz_}
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/crashes/$name"
  seeds=()
  for dir in "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  echo "== $name (${seconds}s)"
  if "$fuzzer" "build-fuzz/corpus/$name" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/crashes/$name/" >"build-fuzz/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "build-fuzz/$name.log" | tr '\n' ' '
    echo
  else
    failed+=("$name")
    tail -n 40 "build-fuzz/$name.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz failures: ${failed[*]} (inputs in build-fuzz/crashes/)" >&2
  exit 1
fi
