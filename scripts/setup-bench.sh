#!/usr/bin/env bash
# Installs what the decode benchmark compares against: pandas (Debian's), Node.js with npm, and DuckDB's
# Node package under build/bench-node. Idempotent: when all are present it only checks. The tests never
# need any of this, so scripts/setup.sh leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."

duckdb_package="@duckdb/node-api@1.5.6-r.1"
node_dir=build/bench-node

packages=(python3-pandas nodejs)
# Node.js from another source may bring its own npm; Debian's is only needed when there is none.
command -v npm >/dev/null 2>&1 || packages+=(npm)
bash scripts/apt-install.sh setup-bench "${packages[@]}"

if [ ! -f "$node_dir/node_modules/@duckdb/node-api/package.json" ]; then
  echo "setup-bench: installing $duckdb_package into $node_dir"
  mkdir -p "$node_dir"
  npm install --prefix "$node_dir" --no-save --no-package-lock --no-audit --no-fund "$duckdb_package"
fi
