#!/usr/bin/env bash
# The Windows build's tests under Wine (after `make windows`): every unit and widget test through
# ctest, with scripts/wine-run.sh as the emulator, then the client's offscreen tour against the
# Windows demo office and demo SMS gateway; its pictures stay in build-windows/demo/tour/. Fails on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
ctest --preset windows
echo "windows-test: the tests under Wine took $((SECONDS - start)) s"
start=$SECONDS
ORVALIS_RUN=$PWD/scripts/wine-run.sh ORVALIS_EXE_SUFFIX=.exe \
  bash tests/app/demo_tour_test.sh "$PWD/build-windows/bin" "$PWD/build-windows/demo"
echo "windows-test: the tour under Wine took $((SECONDS - start)) s; pictures in build-windows/demo/tour/"
