#!/usr/bin/env bash
# Installs what the libFuzzer targets need (clang and its fuzzer runtime). Idempotent: when all are
# present it only checks. Nothing else needs these, so scripts/setup.sh leaves them out.
# Then: make fuzz (scripts/fuzz.sh builds build-fuzz/ with clang++-14 and runs every target).
set -euo pipefail

bash "$(dirname "$0")/apt-install.sh" setup-fuzz clang-14 libclang-rt-14-dev
