#!/usr/bin/env bash
# The Windows build's tests under Wine (after `make windows-installer`): every unit and widget test
# through ctest, with scripts/wine-run.sh as the emulator; then the setup program installs Orvalis
# silently into the test Wine prefix, the installed orvalis.exe answers --version, and the installed
# client takes its offscreen tour against the installed demo office and demo SMS gateway (pictures in
# build-windows/demo/tour/); last its uninstaller removes it, Start-menu entry included. Fails on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${ORVALIS_WIN_CACHE:-/var/cache/orvalis-windows}
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
version=$(sed -n 's/^project(Orvalis VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$PWD/build-windows/orvalis-setup-$version.exe

# One Wine server for the whole run, its services started here, away from the tests' output pipes:
# no start-up per test, and no two tests starting it at once.
/usr/lib/wine/wineserver -p 2>/dev/null || true # one already running serves as well
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1

start=$SECONDS
ctest --preset windows
echo "windows-test: the tests under Wine took $((SECONDS - start)) s"

start=$SECONDS
/usr/lib/wine/wine64 "$setup" /S
installed="$WINEPREFIX/drive_c/Program Files/Orvalis"
answer=$(scripts/wine-run.sh "$installed/orvalis.exe" --version | tr -d "\r") # Windows ends lines in CR LF
expected="Orvalis $(cut -d. -f1,2 <<<"$version")"
if [ "$answer" != "$expected" ]; then
  echo "windows-test: the installed orvalis.exe --version answered '$answer', not '$expected'" >&2
  exit 1
fi
echo "windows-test: installed silently; orvalis.exe --version: $answer"
ORVALIS_RUN=$PWD/scripts/wine-run.sh ORVALIS_EXE_SUFFIX=.exe \
  bash tests/app/demo_tour_test.sh "$installed" "$PWD/build-windows/demo"
echo "windows-test: install and tour under Wine took $((SECONDS - start)) s; pictures in build-windows/demo/tour/"

# NSIS's uninstaller runs on from a copy of itself: wait for the folder to go.
/usr/lib/wine/wine64 "$installed/uninstall.exe" /S
for _ in $(seq 1 60); do
  [ -e "$installed" ] || break
  sleep 0.5
done
if [ -e "$installed" ] || [ -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvalis.lnk" ]; then
  echo "windows-test: the uninstaller left Orvalis behind" >&2
  exit 1
fi
echo "windows-test: uninstalled silently"
