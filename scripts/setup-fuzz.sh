#!/usr/bin/env bash
# Installs what the libFuzzer targets need (clang and its fuzzer runtime). Idempotent: when all are
# present it only checks. Nothing else needs these, so scripts/setup.sh leaves them out.
# Then: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVALIS_FUZZ=ON -DORVALIS_BENCH=OFF
set -euo pipefail

bash "$(dirname "$0")/apt-install.sh" setup-fuzz clang-14 libclang-rt-14-dev
