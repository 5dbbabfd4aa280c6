#!/usr/bin/env bash
# Packs the Windows build (build-windows/, made by `make windows`) into the setup program
# build-windows/orvalis-setup-VERSION.exe: the programs are installed into a staging folder, made
# self-contained by scripts/windows-deploy.sh, stripped, and packed by NSIS.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-windows
stage=$build/stage
version=$(sed -n 's/^project(Orvalis VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
bash scripts/windows-deploy.sh "$stage"
find "$stage" -iname '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
setup=$build/orvalis-setup-$version.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" packaging/windows/orvalis.nsi
echo "$setup ($(du -h "$setup" | cut -f1); the installed folder $(du -sh "$stage" | cut -f1))"
