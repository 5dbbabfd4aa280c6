#!/usr/bin/env bash
# Starts the demo office and the client on it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/bin/orvalis ] || [ ! -x build/bin/orvalis-demo-office ]; then
  echo "The demo is not built yet: the client (build/bin/orvalis) and the demo office"
  echo "(build/bin/orvalis-demo-office) come with later work. What exists today:"
  echo "  printf 'José da Silva\\nAnna\\n' | build/bin/orvalis-cli phonetic"
  exit 0
fi
