#!/usr/bin/env bash
# Runs every benchmark of the release build once and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
benches=(build/bin/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
  echo "no benchmarks in build/bin: run 'make build' first" >&2
  exit 1
fi
for bench in "${benches[@]}"; do
  echo "== $(basename "$bench")"
  "$bench"
done
