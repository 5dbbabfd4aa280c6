#!/usr/bin/env bash
# Makes a folder of Windows programs self-contained, as windeployqt would (Debian's Qt has none): the
# Qt plugins the client loads, Qt's Brazilian Portuguese translation, a qt.conf that points Qt at
# them, the icon, and every DLL that the programs and plugins import, found in the Windows libraries'
# cache or in mingw's runtime (Windows' own DLLs are found in neither and stay out).
# Usage: scripts/windows-deploy.sh FOLDER
set -euo pipefail
folder=$1
cache=${ORVALIS_WIN_CACHE:-/var/cache/orvalis-windows}
prefix=$cache/x86_64-w64-mingw32
repo=$(cd "$(dirname "$0")/.." && pwd)
search=("$prefix/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)

for kind in platforms styles imageformats printsupport; do
  [ -d "$prefix/plugins/$kind" ] || continue
  mkdir -p "$folder/plugins/$kind"
  cp "$prefix/plugins/$kind"/*.dll "$folder/plugins/$kind/"
done
mkdir -p "$folder/translations"
cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$folder/translations/"
printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$folder/qt.conf"

# The icon of the Start-menu entry and of the uninstaller, drawn from the same SVG as on Linux.
icons=$(mktemp -d)
trap 'rm -rf "$icons"' EXIT
for size in 16 24 32 48 256; do
  rsvg-convert --width $size --height $size --output "$icons/$size.png" "$repo/packaging/orvalis.svg"
done
icotool --create --output "$folder/orvalis.ico" "$icons"/*.png

# The DLLs each program or DLL imports, until nothing new comes in.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
find_dll() {
  local dir
  for dir in "${search[@]}"; do
    find "$dir" -maxdepth 1 -iname "$1" -print -quit
  done | head -n1
}
mapfile -t queue < <(find "$folder" -iname '*.exe' -o -iname '*.dll')
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -n "$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    found=$(find_dll "$dll")
    [ -n "$found" ] || continue
    cp "$found" "$folder/"
    queue+=("$folder/$(basename "$found")")
  done < <(imports "$file")
done
