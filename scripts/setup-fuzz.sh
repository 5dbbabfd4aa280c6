#!/usr/bin/env bash
# Installs what the libFuzzer targets need (clang and its fuzzer runtime). Idempotent: when all are
# present it only checks. Nothing else needs these, so scripts/setup.sh leaves them out.
# Then: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVALIS_FUZZ=ON -DORVALIS_BENCH=OFF
set -euo pipefail

packages=(clang-14 libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-fuzz: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
