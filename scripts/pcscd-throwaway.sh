# Sourced by scripts/test: a throwaway pcsc-lite daemon with one virtual reader (vpcd) whose card
# the tests emulate. pcscd_start exports PCSCLITE_CSOCK_NAME (the daemon's socket) and
# PALVENORA_VPCD_PORT (where the first virtual reader waits for its card); pcscd_stop removes it again.
# The daemon runs in a mount namespace of its own with a private folder over /run/pcscd, so it
# touches no system service and parallel runs do not collide.

pcscd_start() {
  local pcscd driver
  pcscd=$(command -v pcscd || ls /usr/sbin/pcscd 2>/dev/null || true)
  driver=$(ls /usr/lib/pcsc/drivers/serial/libifdvpcd.so 2>/dev/null || true)
  if [ -z "$pcscd" ] || [ -z "$driver" ]; then
    echo "pcscd or the vpcd driver not found: the card reader tests skip" >&2
    return 1
  fi
  PCSCD_TMP=$(mktemp -d /tmp/palvenora-pcscd.XXXXXX)
  mkdir "$PCSCD_TMP/conf" "$PCSCD_TMP/run"
  # vpcd listens on the port and the next one (its two slots): find two free in a row.
  PALVENORA_VPCD_PORT=$(python3 -c '
import socket
while True:
    a = socket.socket(); a.bind(("127.0.0.1", 0)); p = a.getsockname()[1]
    b = socket.socket()
    try:
        b.bind(("127.0.0.1", p + 1)); print(p); break
    except OSError:
        pass
')
  cat >"$PCSCD_TMP/conf/vpcd" <<CONF
FRIENDLYNAME "Virtual PCD 0"
DEVICENAME   /dev/null:$PALVENORA_VPCD_PORT
LIBPATH      $driver
CHANNELID    $PALVENORA_VPCD_PORT
CONF
  local i
  local unshare=(unshare -m)
  [ "$(id -u)" -eq 0 ] || unshare=(unshare -rm)
  # Without /run/pcscd (no service ever ran) a tmpfs over /run, inside the namespace only, holds it.
  "${unshare[@]}" sh -c '{ [ -d /run/pcscd ] || { mount -t tmpfs tmpfs /run && mkdir /run/pcscd; }; } &&
    mount --bind "$1/run" /run/pcscd && exec "$2" -f -c "$1/conf"' \
    pcscd "$PCSCD_TMP" "$pcscd" >"$PCSCD_TMP/pcscd.log" 2>&1 &
  PCSCD_PID=$!
  export PCSCLITE_CSOCK_NAME="$PCSCD_TMP/run/pcscd.comm" PALVENORA_VPCD_PORT
  for i in $(seq 50); do
    [ -S "$PCSCLITE_CSOCK_NAME" ] && return 0
    kill -0 "$PCSCD_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "pcscd did not start:" >&2
  cat "$PCSCD_TMP/pcscd.log" >&2
  pcscd_stop
  return 1
}

pcscd_stop() {
  [ -n "${PCSCD_TMP:-}" ] || return 0
  if [ -n "${PCSCD_PID:-}" ]; then
    kill "$PCSCD_PID" 2>/dev/null || true
    wait "$PCSCD_PID" 2>/dev/null || true
  fi
  rm -rf "$PCSCD_TMP"
  unset PCSCLITE_CSOCK_NAME PALVENORA_VPCD_PORT
  PCSCD_TMP= PCSCD_PID=
}
