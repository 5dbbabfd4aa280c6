#!/usr/bin/env bash
# Installs the Debian packages the Windows build needs (mingw-w64, Wine, NSIS) and builds the Windows
# libraries from Debian's own source packages into a cache outside the repository, once per machine:
# $ORVALIS_WIN_CACHE (default /var/cache/orvalis-windows), libraries under x86_64-w64-mingw32/.
# A library already built (its stamp is there) is skipped, so a second run only checks.
# Usage: scripts/setup-windows.sh [LIBRARY...]   (default: all, Qt first; see `all` below)
# ORVALIS_WIN_JOBS (default 2) limits the parallel jobs: the machine's cores are shared.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${ORVALIS_WIN_CACHE:-/var/cache/orvalis-windows}
triple=x86_64-w64-mingw32
prefix=$cache/$triple
jobs=${ORVALIS_WIN_JOBS:-2}
toolchain=$repo/cmake/windows-toolchain.cmake

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 nsis nasm tcl dpkg-dev cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n fonts-dejavu-core fonts-liberation librsvg2-bin icoutils
  libsimpleini-dev
)

# `apt-get source` needs the source lines of Debian's main archive.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/orvalis-src.sources
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src ' /etc/apt/sources.list; then
    return
  fi
  echo "setup-windows: adding Debian's source lines ($list)"
  cat >"$list" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -q
}

# Unpacks Debian's source of PACKAGE (patches applied) under $cache/src and prints its folder.
fetch() {
  local package=$1 dir
  mkdir -p "$cache/src/$package"
  dir=$(find "$cache/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n1)
  if [ -z "$dir" ]; then
    (cd "$cache/src/$package" && apt-get source -q "$package" >&2)
    dir=$(find "$cache/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n1)
  fi
  echo "$dir"
}

cmake_cross() {
  local src=$1 build=$2
  shift 2
  cmake -G Ninja -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVALIS_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

build_qt() {
  local src
  src=$(fetch qt6-base)
  # Debian's host Qt (same version) supplies moc, rcc and uic. Every FEATURE_* is passed explicitly,
  # since a cached one survives reconfiguration. The +dfsg source lacks wintab (tabletevent off);
  # turning direct2d off breaks PrintSupport's link in 6.4.2, so only direct2d1_1 goes.
  # Without OpenGL, dynamic OpenGL must go too, or the Windows platform plugin does not compile.
  cmake_cross "$src" "$cache/build/qt6-base" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
    -DFEATURE_testlib=ON -DFEATURE_printsupport=ON -DFEATURE_widgets=ON -DFEATURE_pkg_config=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF -DFEATURE_dynamicgl=OFF
}

# zlib as a static libz.a (no DLL to ship), under the name the other libraries' link lines use.
build_zlib() {
  local src build=$cache/build/zlib
  src=$(fetch zlib)
  rm -rf "$build" && mkdir -p "$build"
  local file
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    $triple-gcc-posix -O2 -I"$src" -c "$src/$file.c" -o "$build/$file.o"
  done
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libz.a"
  $triple-ar rcs "$prefix/lib/libz.a" "$build"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_curl() {
  local src
  src=$(fetch curl)
  # Schannel: certificates are checked against the Windows store (and CURLOPT_CAINFO when given).
  # With zlib, so that answers may come compressed over a slow link.
  cmake_cross "$src" "$cache/build/curl" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
    -DCURL_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_DISABLE_LDAP=ON \
    -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
}

build_libjpeg() {
  local src
  src=$(fetch libjpeg-turbo)
  cmake_cross "$src" "$cache/build/libjpeg-turbo" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF
}

build_sqlite() {
  local src build=$cache/build/sqlite3
  src=$(fetch sqlite3)
  rm -rf "$build" && mkdir -p "$build"
  # The amalgamation is generated by a native configure (its generators run on the host, with tclsh),
  # then cross-compiled into a static library, so there is no DLL to ship.
  (cd "$build" && "$src/configure" --disable-tcl --disable-readline --disable-editline >/dev/null &&
    make sqlite3.c >/dev/null)
  # With the options of Debian's own build (debian/rules) that need no regenerated parser, so that the
  # demo office answers the same SQL as on Linux.
  $triple-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_SECURE_DELETE \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 \
    -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_JSON1 \
    -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1 \
    -DSQLITE_MAX_VARIABLE_NUMBER=250000 -c "$build/sqlite3.c" \
    -o "$build/sqlite3.o"
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  $triple-ar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$build/sqlite3ext.h" "$prefix/include/"
}

# Qt's Brazilian Portuguese translation (Debian's, the same version) where the Windows Qt looks for it,
# so that the tests in the build tree read Portuguese buttons as the installed program does.
build_translations() {
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$prefix/translations/"
}

# One folder of fonts for the Windows programs under Wine (Qt reads one folder there): Debian's DejaVu
# and Liberation, whose Sans stands in for Arial as on Linux.
build_fonts() {
  mkdir -p "$cache/fonts"
  cp /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/liberation/*.ttf "$cache/fonts/"
}

# Static, with its own minizip; the spreadsheet export's only library.
build_xlsxwriter() {
  local src
  src=$(fetch libxlsxwriter)
  cmake_cross "$src" "$cache/build/libxlsxwriter" -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=OFF \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_googletest() {
  local src
  src=$(fetch googletest)
  cmake_cross "$src" "$cache/build/googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
}

build_pugixml() {
  local src
  src=$(fetch pugixml)
  cmake_cross "$src" "$cache/build/pugixml" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
}

# Header-only on Windows: cpp-httplib (with OpenSSL for the demo gateway's HTTPS) and SimpleIni. The
# archive no longer serves SimpleIni's source package, so its header comes from Debian's
# libsimpleini-dev (the same file; the program compiles its definitions itself).
build_headers() {
  local httplib
  httplib=$(fetch cpp-httplib)
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp "$httplib/httplib.h" /usr/include/SimpleIni.h "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$prefix
Name: cpp-httplib
Description: header-only HTTP(S) server and client, with OpenSSL
Version: $(basename "$httplib" | sed 's/^cpp-httplib-//')
Cflags: -I\${prefix}/include -DCPPHTTPLIB_OPENSSL_SUPPORT
Libs: -L\${prefix}/lib -lssl -lcrypto -lws2_32 -lcrypt32
EOF
}

build_openssl() {
  local src build=$cache/build/openssl
  src=$(fetch openssl)
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && "$src/Configure" mingw64 --cross-compile-prefix=$triple- --prefix="$prefix" --libdir=lib \
    shared no-tests)
  make -C "$build" -j "$jobs" build_sw
  make -C "$build" install_sw
}

# One Wine prefix for the tests, made once (its first start takes a while).
build_wine() {
  WINEPREFIX=$cache/wine WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i
  WINEPREFIX=$cache/wine /usr/lib/wine/wineserver -w
}

all=(qt translations fonts zlib curl libjpeg sqlite xlsxwriter googletest pugixml headers openssl wine)

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-windows: run as root (it installs packages and writes $cache)" >&2
  exit 1
fi
bash "$repo/scripts/apt-install.sh" setup-windows "${packages[@]}"
ensure_deb_src
mkdir -p "$cache/stamps" "$prefix"

for library in "${@:-${all[@]}}"; do
  stamp=$cache/stamps/$library
  [ -e "$stamp" ] && continue
  echo "setup-windows: building $library ($(date -u +%H:%M:%S))"
  start=$SECONDS
  "build_$library"
  echo "$((SECONDS - start)) s" >"$stamp"
  echo "setup-windows: $library done in $((SECONDS - start)) s"
done
echo "setup-windows: the Windows libraries are in $prefix"
