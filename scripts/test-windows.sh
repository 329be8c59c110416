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

# The facade's tests reach the Linux build's kavex-appserver (scripts/appserver-bridge.sh). When
# the Linux test build has not made it yet, that one target is built, in a build folder configured
# as test.sh configures it.
LINUX_BUILD=${KAVEX_TEST_BUILD_DIR:-build-test}
[[ $LINUX_BUILD == /* ]] || LINUX_BUILD=$ROOT/$LINUX_BUILD
APPSERVER=$LINUX_BUILD/tools/kavex-appserver/kavex-appserver
if [[ ! -x $APPSERVER ]]; then
  echo "Building kavex-appserver in $LINUX_BUILD for the facade's tests under Wine"
  if [[ ! -f $LINUX_BUILD/build.ninja ]]; then
    flock "$LOCK" cmake -S "$ROOT" -B "$LINUX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKAVEX_SANITIZE=ON -DKAVEX_WERROR=ON -DCMAKE_CXX_FLAGS="-O1 -g"
  fi
  flock "$LOCK" cmake --build "$LINUX_BUILD" -j2 --target kavex-appserver
fi

if [[ ! -f $BUILD/build.ninja ]] ||
  ! grep -qxF "KAVEX_LINUX_APPSERVER:FILEPATH=$APPSERVER" "$BUILD/CMakeCache.txt"; then
  flock "$LOCK" cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" -DKAVEX_WERROR=ON \
    -DKAVEX_LINUX_APPSERVER="$APPSERVER"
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
