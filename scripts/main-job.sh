#!/usr/bin/env bash
# The main job: the demo set-up and the stand-in application server. The host with the add-in joins it
# when it lands.
set -euo pipefail
BUILD_DIR=${1:-build}
shift || true
DATA_DIR=${XDG_DATA_HOME:-$HOME/.local/share}/kavex
APPSERVER="$BUILD_DIR/tools/kavex-appserver/kavex-appserver"
mkdir -p "$DATA_DIR"
chmod 700 "$DATA_DIR"

echo "Kavex Plenwise: programs built in $BUILD_DIR/tools:"
find "$BUILD_DIR/tools" -maxdepth 2 -type f -perm -u+x -name 'kavex-*' -printf '  %f\n' | sort

# The shared secrets (envelope password, keys) are made once in the registry stand-in and never shown.
"$APPSERVER" secrets init

# The demo firm's database; the person jdoe logs in with this machine's user name (trusted login).
DB="$DATA_DIR/appserver.db"
"$APPSERVER" user --db "$DB" --user jdoe --os-login "$(id -un)"

PORT=${KAVEX_APPSERVER_PORT:-8099}
echo "Starting the stand-in application server on http://127.0.0.1:$PORT (Ctrl-C stops it)."
exec "$APPSERVER" serve --port "$PORT" --db "$DB" "$@"
