#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are present it only checks.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev zlib1g-dev libssl-dev libpugixml-dev libcpp-httplib-dev libjpeg62-turbo-dev libsqlite3-dev libsimpleini-dev libxlsxwriter-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core fonts-liberation poppler-utils
  librsvg2-bin dpkg-dev desktop-file-utils
  python3-zeep
)

bash "$(dirname "$0")/apt-install.sh" setup "${packages[@]}"
