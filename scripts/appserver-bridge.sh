#!/usr/bin/env bash
# The Linux kavex-appserver for test programs that cannot start it themselves (the Windows build's,
# under Wine), with a registry folder of its own:
#   appserver-bridge.sh start <folder> <kavex-appserver> [<wine>]
#   appserver-bridge.sh stop <folder>
#   appserver-bridge.sh journals <folder>
# start makes <folder> afresh: the shared secrets, a demo firm in which jdoe has a new random
# password (<folder>/password, the user's alone) and the OS login of the programs' user, then
# serves on a free loopback port: <folder>/url holds the base URL, <folder>/pid the server's pid.
# A fault written to <folder>/fault (http500, garbage, wrong-envelope, delay:MS) breaks that
# server's next request alone.
# A second server on the same firm serves HTTPS (<folder>/https-url, <folder>/https-pid) with a
# certificate for localhost signed by a test CA (<folder>/tls/ca.pem); <folder>/tls/other-ca.pem
# is a CA that signed nothing. The private keys stay in <folder>/tls, the user's alone.
# With <wine>, the Security key goes into the registry of Wine's prefix ($WINEPREFIX) and the OS
# login is Wine's user name. stop ends the servers with SIGTERM, waits, and takes the Security key
# out of Wine's registry again. journals prints the journals the firm holds.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECURITY_KEY='HKEY_LOCAL_MACHINE\Software\Kavex\KavexOffice\Security'

usage() {
  echo "usage: $0 start <folder> <kavex-appserver> [<wine>] | stop <folder> | journals <folder>" >&2
  exit 2
}

# The environment of kavex-appserver: its own registry and temp folders, a sanitizer build's
# settings. Only its own (set in a subshell): Wine keeps its server's socket under TMPDIR, so a
# Wine program given another TMPDIR talks to a wineserver of its own on the same prefix.
appserver_environment() {
  export KAVEX_REGISTRY_DIR=$1/registry TMPDIR=$1/tmp
  source "$ROOT/scripts/sanitizer-env.sh"
}

# Waits until this environment's wineserver has ended, so the registry it changed is on disk
# before a Wine program with a wineserver of its own (another TMPDIR: every test's) reads it.
wine_settle() {
  local server
  server=$(dirname "$1")/wineserver
  [[ -x $server ]] || server=wineserver
  "$server" -w
}

# Wine's name for a file of the Linux file system (drive Z:).
wine_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# The Security key of the Linux hive copied into Wine's registry. The hive is already a .reg file
# (regedit's export form, ASCII values), so only that key is kept, after a line that removes what
# an earlier run left there. The file is the user's alone and goes as soon as Wine has read it.
import_secrets() {
  local folder=$1 wine=$2
  local file=$folder/tmp/security.reg
  # The key through the environment: awk -v would read its backslashes as escapes.
  KEY="[$SECURITY_KEY]" awk '
    BEGIN { key = ENVIRON["KEY"] }
    NR == 1 { print; print "\r"; print "[-" substr(key, 2) "\r"; print "\r"; next }
    /^\[/ { line = $0; sub(/\r$/, "", line); keep = (line == key) }
    keep' "$folder/registry/HKEY_LOCAL_MACHINE.reg" >"$file"
  local status=0
  "$wine" reg import "$(wine_path "$file")" >/dev/null || status=$?
  rm -f "$file"
  wine_settle "$wine"
  if ((status != 0)); then
    echo "appserver-bridge: wine reg import failed ($status)" >&2
    return 1
  fi
}

# A process that has ended but is not yet reaped (a zombie) counts as gone.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

start() {
  local folder=$1 program=$2 wine=${3:-}
  [[ -x $program ]] || { echo "appserver-bridge: no program $program" >&2; exit 1; }
  # What an interrupted run left: its server goes first.
  if [[ -f $folder/pid || -f $folder/https-pid ]]; then stop "$folder" || true; fi
  rm -rf "$folder"
  umask 077
  mkdir -p "$folder/registry" "$folder/tmp" "$folder/emaildata"
  printf '%s\n' "$program" >"$folder/program"

  local login
  if [[ -n $wine ]]; then
    printf '%s\n' "$wine" >"$folder/wine"
    login=${KAVEX_USERNAME:-$("$wine" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r\n')}
  else
    login=${KAVEX_USERNAME:-$(id -un)}
  fi
  [[ -n $login ]] || { echo "appserver-bridge: no user name" >&2; exit 1; }

  (appserver_environment "$folder" && exec "$program" secrets init >/dev/null)
  head -c 18 /dev/urandom | base64 >"$folder/password"
  (appserver_environment "$folder" &&
    exec "$program" user --db "$folder/firm.db" --user jdoe --password-stdin \
      --os-login "$login" <"$folder/password")
  if [[ -n $wine ]]; then import_secrets "$folder" "$wine"; fi

  local tls=$folder/tls
  if ! make_certificates "$tls" || ! serve "$folder" "" --fault-file "$folder/fault" ||
    ! serve "$folder" https- --tls-cert "$tls/server.pem" --tls-key "$tls/server.key"; then
    stop "$folder" || true
    exit 1
  fi
}

# A test CA that signs a certificate for localhost (and 127.0.0.1), and a CA that signs nothing.
# openssl writes keys to files only (private by the umask, and made so), its chatter kept aside
# and shown only when it fails.
make_certificates() {
  local dir=$1
  mkdir -p "$dir"
  if ! sign_certificates "$dir" >"$dir/openssl.log" 2>&1; then
    echo "appserver-bridge: openssl failed:" >&2
    cat "$dir/openssl.log" >&2
    return 1
  fi
  chmod 600 "$dir"/*.key
  rm -f "$dir/server.csr" "$dir/server.ext" "$dir/openssl.log"
}

sign_certificates() {
  local dir=$1 ca
  for ca in ca other-ca; do
    openssl req -x509 -newkey rsa:2048 -noenc -keyout "$dir/$ca.key" -out "$dir/$ca.pem" \
      -days 2 -subj "/CN=Kavex bridge test $ca" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign ||
      return 1
  done
  openssl req -new -newkey rsa:2048 -noenc -keyout "$dir/server.key" -out "$dir/server.csr" \
    -subj /CN=localhost || return 1
  printf '%s\n' 'subjectAltName=DNS:localhost,IP:127.0.0.1' 'basicConstraints=CA:FALSE' \
    'keyUsage=critical,digitalSignature,keyEncipherment' 'extendedKeyUsage=serverAuth' \
    >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
    -set_serial "0x$(openssl rand -hex 8)" -days 1 -extfile "$dir/server.ext" \
    -out "$dir/server.pem"
}

# One kavex-appserver on the folder's firm, on a free port, with the given options:
# <folder>/<prefix>url and <folder>/<prefix>pid.
serve() {
  local folder=$1 prefix=$2
  shift 2
  local program
  program=$(<"$folder/program")
  local out=$folder/${prefix}server.out err=$folder/${prefix}server.err
  # No standard stream of this script's: the test runner waits for those to close. The subshell
  # becomes the server (exec), so $! is the server's pid.
  (appserver_environment "$folder" &&
    exec "$program" serve --port 0 --db "$folder/firm.db" --data-dir "$folder/emaildata" "$@") \
    </dev/null >"$out" 2>"$err" &
  local pid=$!
  printf '%s\n' "$pid" >"$folder/${prefix}pid"
  local line=""
  for ((i = 0; i < 600; ++i)); do
    line=$(grep -m1 '^listening on ' "$out" 2>/dev/null || true)
    [[ -n $line ]] && break
    if ! alive "$pid"; then
      echo "appserver-bridge: the server ended:" >&2
      cat "$err" >&2
      rm -f "$folder/${prefix}pid"
      return 1
    fi
    sleep 0.1
  done
  if [[ -z $line ]]; then
    echo "appserver-bridge: no 'listening on' line" >&2
    return 1
  fi
  printf '%s\n' "${line#listening on }" >"$folder/${prefix}url"
  echo "appserver-bridge: kavex-appserver $pid ${line}"
}

# Ends the server of <folder>/<prefix>pid.
stop_server() {
  local folder=$1 prefix=$2
  [[ -f $folder/${prefix}pid ]] || return 0
  local pid status=0
  pid=$(<"$folder/${prefix}pid")
  # Only a server this folder started, not a process that got its pid since.
  if ! alive "$pid"; then
    echo "appserver-bridge: kavex-appserver $pid had ended before the stop" >&2
    status=1
  elif ! tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF "serve --port 0 --db $folder/firm.db"; then
    echo "appserver-bridge: process $pid is not this folder's kavex-appserver" >&2
    status=1
  else
    kill -TERM "$pid"
    for ((i = 0; i < 300; ++i)); do
      alive "$pid" || break
      sleep 0.1
    done
    if alive "$pid"; then
      echo "appserver-bridge: kavex-appserver $pid did not stop on SIGTERM" >&2
      kill -KILL "$pid"
      status=1
    fi
  fi
  rm -f "$folder/${prefix}pid" "$folder/${prefix}url"
  return "$status"
}

stop() {
  local folder=$1 status=0
  stop_server "$folder" "" || status=1
  stop_server "$folder" https- || status=1
  if [[ -f $folder/wine ]]; then
    local wine
    wine=$(<"$folder/wine")
    "$wine" reg delete "$SECURITY_KEY" /f >/dev/null 2>&1 || true
    wine_settle "$wine"
    rm -f "$folder/wine"
  fi
  return "$status"
}

journals() {
  local folder=$1
  local program
  program=$(<"$folder/program")
  (appserver_environment "$folder" &&
    exec "$program" journals --db "$folder/firm.db" --data-dir "$folder/emaildata")
}

case ${1:-} in
  start) (($# == 3 || $# == 4)) || usage; start "$2" "$3" "${4:-}" ;;
  stop) (($# == 2)) || usage; stop "$2" ;;
  journals) (($# == 2)) || usage; journals "$2" ;;
  *) usage ;;
esac
