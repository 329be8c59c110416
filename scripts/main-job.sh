#!/usr/bin/env bash
# The main job: runs the programs of the release build. The host with the add-in joins when it lands.
set -euo pipefail
BUILD_DIR=${1:-build}
echo "Kavex Plenwise: programs built in $BUILD_DIR/tools:"
find "$BUILD_DIR/tools" -maxdepth 2 -type f -perm -u+x -name 'kavex-*' -printf '  %f\n' 2>/dev/null | sort
