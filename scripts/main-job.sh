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
REG="$BUILD_DIR/tools/kavex-reg/kavex-reg"
OFFICE_KEY='HKCU\Software\Kavex\KavexOffice'
# On the first run the add-in is pointed at the demo server with the trusted login; later runs keep
# what the user has set since.
if [[ -x "$REG" ]] && ! "$REG" query "$OFFICE_KEY" /v ServerIP >/dev/null; then
  "$REG" add "$OFFICE_KEY" /v ServerIP /t REG_SZ /d localhost /f >/dev/null
  "$REG" add "$OFFICE_KEY" /v ServerPort /t REG_DWORD /d "$PORT" /f >/dev/null
  "$REG" add "$OFFICE_KEY" /v UseOSID /t REG_DWORD /d 1 /f >/dev/null
  echo "The add-in is set to use the demo server at localhost:$PORT, logging in as $(id -un)."
fi

ADDIN="$BUILD_DIR/src/addin/libKavexPlenwiseOutlookAddin.so"
OUTLOOK="$BUILD_DIR/tools/kavex-outlook/kavex-outlook"
REGSVR="$BUILD_DIR/tools/kavex-regsvr/kavex-regsvr"

if [[ ! -x "$OUTLOOK" || ! -f "$ADDIN" ]]; then
  # Without the host and the add-in the job is the server alone.
  echo "Starting the stand-in application server on http://127.0.0.1:$PORT (Ctrl-C stops it)."
  exec "$APPSERVER" serve --port "$PORT" --db "$DB" "$@"
fi

server_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

SERVER_PID=
if server_answers; then
  echo "The stand-in application server already answers on http://127.0.0.1:$PORT."
else
  echo "Starting the stand-in application server on http://127.0.0.1:$PORT."
  "$APPSERVER" serve --port "$PORT" --db "$DB" "$@" &
  SERVER_PID=$!
  # The server this job started ends with it, however it ends.
  trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  for _ in $(seq 150); do
    server_answers && break
    kill -0 "$SERVER_PID" 2>/dev/null || { echo "The application server did not start." >&2; exit 1; }
    sleep 0.1
  done
fi

# The add-in registers for this user only, as the .ini beside it says.
printf '[CONFIG]\nPRIVILEGES=USER\n' >"${ADDIN%.so}.ini"
"$REGSVR" /s "$ADDIN"
echo "Registered $(basename "$ADDIN") for this user in the registry stand-in."

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "Starting kavex-outlook (close its main window to end it)."
  "$OUTLOOK"
else
  SECONDS_TO_RUN=${KAVEX_OUTLOOK_SECONDS:-5}
  echo "No display: kavex-outlook runs headless for $SECONDS_TO_RUN seconds."
  "$OUTLOOK" --headless --run-seconds "$SECONDS_TO_RUN"
fi

if [[ -n "$SERVER_PID" ]]; then
  echo "The stand-in application server keeps running on http://127.0.0.1:$PORT (Ctrl-C stops it)."
  wait "$SERVER_PID"
fi
