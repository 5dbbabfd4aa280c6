# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
# The Windows libraries come from the cache that scripts/setup-windows.sh fills: ORVALIS_WIN_PREFIX
# (or the environment's ORVALIS_WIN_CACHE) names it; nothing is taken from the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar)
set(CMAKE_RANLIB ${triple}-ranlib)

if(NOT ORVALIS_WIN_PREFIX)
  if(DEFINED ENV{ORVALIS_WIN_CACHE})
    set(ORVALIS_WIN_PREFIX $ENV{ORVALIS_WIN_CACHE}/${triple})
  else()
    set(ORVALIS_WIN_PREFIX /var/cache/orvalis-windows/${triple})
  endif()
endif()
# Try-compile projects see the toolchain file again; hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVALIS_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${ORVALIS_WIN_PREFIX})
set(CMAKE_PREFIX_PATH ${ORVALIS_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the cache's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} ${ORVALIS_WIN_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
