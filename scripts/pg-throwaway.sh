# Sourced by scripts/test, or by hand in sh or bash: a throwaway PostgreSQL server on 127.0.0.1 and
# a free port, its folder in the temporary folder and its socket in a short folder of its own in
# /tmp (a socket's path holds at most 107 bytes, which a long TMPDIR would pass). pg_start exports
# PGHOST, PGPORT and PGUSER for the tests; pg_stop removes both folders again, also after a pg_start
# that was interrupted half-way (a script calls it from its traps). Plain POSIX sh: a user's login
# shell may be dash.

pg_start() {
  PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$PGBIN" ]; then
    echo "PostgreSQL server binaries not found" >&2
    return 1
  fi
  # Root runs the server as postgres (it refuses root). Split into words where it is used.
  PG_RUNAS=
  [ "$(id -u)" -eq 0 ] && PG_RUNAS="runuser -u postgres --"
  pg_base=${TMPDIR:-/tmp}
  if [ -n "$PG_RUNAS" ] && ! $PG_RUNAS test -x "$pg_base"; then
    pg_base=/tmp # a temporary folder of root's own that postgres cannot reach
  fi
  PGTMP=
  PG_SOCKETS=
  pg_folder "$pg_base/palvenora-pg" PGTMP || return 1
  pg_folder /tmp/pgs PG_SOCKETS || return 1
  [ -z "$PG_RUNAS" ] || chown postgres:postgres "$PGTMP" "$PG_SOCKETS"
  PGPORT=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  $PG_RUNAS "$PGBIN/initdb" -D "$PGTMP/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >"$PGTMP/initdb.log" 2>&1 || { cat "$PGTMP/initdb.log"; return 1; }
  # pg_ctl hands the options to a shell: the folder is quoted there.
  $PG_RUNAS "$PGBIN/pg_ctl" -D "$PGTMP/data" -l "$PGTMP/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PGPORT -k '$PG_SOCKETS' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null || { cat "$PGTMP/server.log"; return 1; }
  export PGHOST=127.0.0.1 PGPORT PGUSER=postgres
}

# Makes a new folder "<prefix>.XXXXXX", 0700, and sets the variable named to it. The name is set
# before the folder is made, so that pg_stop finds it however early an interrupt comes.
pg_folder() { # prefix, variable
  while :; do
    pg_name=$(mktemp -u "$1.XXXXXX") || return 1
    eval "$2=\$pg_name"
    mkdir -m 700 "$pg_name" 2>/dev/null && return 0
    eval "$2="
    [ -d "$pg_name" ] || { echo "cannot make a folder in $(dirname "$1")" >&2; return 1; }
  done
}

pg_stop() {
  [ -n "${PGTMP:-}" ] || return 0
  # A server interrupted while it started may write its pid file only now: stopped and removed
  # again until the folders are gone.
  pg_tries=0
  while { [ -e "$PGTMP" ] || [ -e "${PG_SOCKETS:-}" ]; } && [ "$pg_tries" -lt 20 ]; do
    if [ -f "$PGTMP/data/postmaster.pid" ]; then
      ${PG_RUNAS:-} "$PGBIN/pg_ctl" -D "$PGTMP/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PGTMP" ${PG_SOCKETS:+"$PG_SOCKETS"} 2>/dev/null || sleep 0.5
    pg_tries=$((pg_tries + 1))
  done
  PGTMP=
  PG_SOCKETS=
}
