#!/usr/bin/env bash
# Builds the Windows variant (mingw-w64, cmake/toolchain-mingw64.cmake) in build-win and runs its
# tests under Wine: headless, in a Wine prefix of its own inside build-win.
# Usage: scripts/test-windows.sh [ctest arguments ...]
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-win
LOCK=/tmp/kavex-build.lock

"$ROOT/scripts/setup.sh"

# Builds share the machine: one at a time, through ccache.
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=true
if [[ ! -f $BUILD/build.ninja ]]; then
  flock "$LOCK" cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" -DKAVEX_WERROR=ON
fi
flock "$LOCK" cmake --build "$BUILD" -j2

# No display: the test programs are console programs. No prompt to install Mono or Gecko.
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
# Windows need a display driver; without X, Wine's null driver keeps them in the window manager.
if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w
fi

status=0
(cd "$BUILD" && ctest --output-on-failure "$@") || status=$?
# The Wine server of the prefix lingers after the last program; it is waited for, not left behind.
wineserver -w
exit "$status"
