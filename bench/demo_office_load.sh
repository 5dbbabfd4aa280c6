#!/usr/bin/env bash
# Load on the demo office: starts orvalis-demo-office on a free loopback port over a generated office,
# runs 50 concurrent clients of small queries for at most 20 seconds, prints the figures, stops it.
# Usage: bench/demo_office_load.sh [BUILD_DIR] [CLIENTS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
clients=${2:-50}
seconds=${3:-20}
server="$build/bin/orvalis-demo-office"
driver="$build/bin/office_load_driver"
for program in "$server" "$driver"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --db "$work/office.db" --port 0 --today 05/03/2024 >"$work/out" 2>"$work/err" &
pid=$!
url=
for _ in $(seq 1 600); do # the first start fills the database: allow a minute
  url=$(grep -o 'http://[^ ]*' "$work/out" 2>/dev/null || true)
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/err" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "the server did not start" >&2; exit 1; }

echo "== demo office load: $clients clients, at most $seconds s, against $url"
"$driver" --url "$url" --clients "$clients" --seconds "$seconds" --max-queries 400000
