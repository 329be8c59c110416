#!/usr/bin/env bash
# The main job: the road of one email. The demo set-up, the stand-in application server and the host
# with the add-in registered for this user; without a display the host plays the demo walk-through
# headless, with one it opens its window (or plays the walk-through in it with --demo). Either way
# it ends with the journals this run filed, as the server holds them, and stops the server it
# started.
set -euo pipefail
BUILD_DIR=${1:-build}
shift || true

usage() { echo "usage: run.sh [--demo]" >&2; }
DEMO=0
for argument in "$@"; do
  case "$argument" in
    --demo) DEMO=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run.sh: unknown option $argument" >&2; usage; exit 2 ;;
  esac
done
DISPLAY_THERE=0
[[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && DISPLAY_THERE=1

DATA_DIR=${XDG_DATA_HOME:-$HOME/.local/share}/kavex
APPSERVER="$BUILD_DIR/tools/kavex-appserver/kavex-appserver"
REG="$BUILD_DIR/tools/kavex-reg/kavex-reg"
REGSVR="$BUILD_DIR/tools/kavex-regsvr/kavex-regsvr"
OUTLOOK="$BUILD_DIR/tools/kavex-outlook/kavex-outlook"
ADDIN="$BUILD_DIR/src/addin/libKavexPlenwiseOutlookAddin.so"
for needed in "$APPSERVER" "$REG" "$REGSVR" "$OUTLOOK" "$ADDIN"; do
  [[ -f "$needed" ]] || { echo "main job: $needed is not built." >&2; exit 1; }
done
mkdir -p "$DATA_DIR"
chmod 700 "$DATA_DIR"

# The shared secrets (envelope password, keys) are made once in the registry stand-in and never shown.
"$APPSERVER" secrets init

# The demo firm's database; the person jdoe logs in with this machine's user name (trusted login).
DB="$DATA_DIR/appserver.db"
"$APPSERVER" user --db "$DB" --user jdoe --os-login "$(id -un)"
# jdoe is a timekeeper and a manager: at a firm with no document management system the add-in files
# the emails such a person sends as journals, the road this job shows.
"$APPSERVER" firm --db "$DB" --document-management none

PORT=${KAVEX_APPSERVER_PORT:-8099}
OFFICE_KEY='HKCU\Software\Kavex\KavexOffice'
# On the first run the add-in is pointed at the demo server with the trusted login; later runs keep
# what the user has set since.
if ! "$REG" query "$OFFICE_KEY" /v ServerIP >/dev/null; then
  "$REG" add "$OFFICE_KEY" /v ServerIP /t REG_SZ /d localhost /f >/dev/null
  "$REG" add "$OFFICE_KEY" /v ServerPort /t REG_DWORD /d "$PORT" /f >/dev/null
  "$REG" add "$OFFICE_KEY" /v UseOSID /t REG_DWORD /d 1 /f >/dev/null
  echo "The add-in is set to use the demo server at localhost:$PORT, logging in as $(id -un)."
fi

server_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

SERVER_PID=
stop_server() {
  [[ -n "$SERVER_PID" ]] || return 0
  kill "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=
  echo "The stand-in application server is stopped."
}
if server_answers; then
  echo "The stand-in application server already answers on http://127.0.0.1:$PORT; it keeps running."
else
  echo "Starting the stand-in application server on http://127.0.0.1:$PORT."
  "$APPSERVER" serve --port "$PORT" --db "$DB" &
  SERVER_PID=$!
  # The server this job started ends with it, however it ends.
  trap stop_server EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  for _ in $(seq 150); do
    server_answers && break
    kill -0 "$SERVER_PID" 2>/dev/null || { echo "The application server did not start." >&2; exit 1; }
    sleep 0.1
  done
  server_answers || { echo "The application server does not answer on port $PORT." >&2; exit 1; }
fi

# The add-in registers for this user only, as the .ini beside it says.
printf '[CONFIG]\nPRIVILEGES=USER\n' >"${ADDIN%.so}.ini"
"$REGSVR" /s "$ADDIN"
echo "Registered $(basename "$ADDIN") for this user in the registry stand-in."

# Journals already in the database are not this run's.
BEFORE=$("$APPSERVER" journals --db "$DB" --newest-oid)

# The demo walks a mailbox of its own, so it finds its mail and leaves the kept mailbox as it was.
if ((DISPLAY_THERE && DEMO)); then
  echo "kavex-outlook plays the demo walk-through in its window, then ends."
  HOST=("$OUTLOOK" --demo --fresh-mailbox)
elif ((DISPLAY_THERE)); then
  echo "Starting kavex-outlook: file an email by hand (\"New Email\", pick a matter in its pane, send);"
  echo "close its main window to end. Its mailbox is kept for the next start."
  HOST=("$OUTLOOK")
else
  echo "No display: kavex-outlook plays the demo walk-through headless."
  HOST=("$OUTLOOK" --headless --demo --fresh-mailbox)
fi
HOST_STATUS=0
"${HOST[@]}" || HOST_STATUS=$?

echo "Journals filed in this run, as the server holds them:"
"$APPSERVER" journals --db "$DB" --after "$BEFORE" | sed 's/^No journals\.$/  none/'
stop_server
if ((HOST_STATUS != 0)); then
  echo "kavex-outlook ended with status $HOST_STATUS." >&2
  exit "$HOST_STATUS"
fi
