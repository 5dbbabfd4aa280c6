#!/usr/bin/env bash
# The .deb from the build folder: CPack packs what is built, the package is unpacked into a scratch
# root, and the programs run from there on the system's libraries alone, without a display.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack failed"
}
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = orvalis ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libcurl4 libsqlite3-0 libpugixml1v5 libssl3 libxlsxwriter4 libc6 qt6-translations-l10n; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
programs=$(ls "$root/usr/bin" | tr '\n' ' ')
[ "$programs" = "orvalis orvalis-cli orvalis-demo-office orvalis-demo-sms " ] || fail "usr/bin holds: $programs"
[ -z "$(find "$root" -name '*_tests' -o -name '*_bench')" ] || fail "a test or bench program is packed"

desktop="$root/usr/share/applications/orvalis.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$desktop" || fail "desktop entry does not validate"
fi
[ -f "$root/usr/share/icons/hicolor/scalable/apps/orvalis.svg" ] || fail "no SVG icon"
for size in 16 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/orvalis.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  # Width and height of the PNG's header chunk, big-endian at bytes 16..23.
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] || fail "${size}px icon is ${width}x${height}"
done

for program in "$root"/usr/bin/*; do
  libraries=$(ldd "$program")
  [[ $libraries != *"not found"* ]] || fail "$program misses a library: $libraries"
  [[ $libraries != *"$build"* ]] || fail "$program links from the build folder: $libraries"
done

# No display, no Qt platform chosen, a home of its own: what a technician's ssh session has.
clean=(env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8)
version=$("${clean[@]}" "$root/usr/bin/orvalis" --version) || fail "orvalis --version failed"
[ "$version" = "Orvalis 1.0" ] || fail "orvalis --version printed: $version"
"${clean[@]}" "$root/usr/bin/orvalis" --help | grep -q -- "--data-dir" || fail "orvalis --help lacks --data-dir"
key=$(printf 'Jos\xC3\xA9 da Silva\n' | "${clean[@]}" "$root/usr/bin/orvalis-cli" phonetic) ||
  fail "orvalis-cli phonetic failed"
[ "$key" = $'Jos\xC3\xA9 da Silva\tJOSESILVA' ] || fail "orvalis-cli phonetic printed: $key"

echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
