#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: the Windows libraries' and mingw runtime's folders on
# WINEPATH, the cache's Wine prefix, and the QT_* variables passed on as WINEQT_* (Wine hands Windows
# programs only those). Used as CMake's cross-compiling emulator, so ctest runs the Windows tests.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARG...]
set -euo pipefail
cache=${ORVALIS_WIN_CACHE:-/var/cache/orvalis-windows}
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
winpath() { echo "Z:${1//\//\\}"; }
# An installed (deployed) folder carries its own DLLs: the build's DLL folders stay out of its way, so
# that one missing from it shows.
if [ ! -e "$(dirname "$1")/Qt6Core.dll" ]; then
  WINEPATH="$(winpath "$cache/x86_64-w64-mingw32/bin");$(winpath /usr/lib/gcc/x86_64-w64-mingw32/12-posix)"
  WINEPATH+=";$(winpath /usr/x86_64-w64-mingw32/lib)"
  export WINEPATH
fi
for name in $(compgen -e); do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-$(winpath "$cache/fonts")}
exec /usr/lib/wine/wine64 "$@"
