# Sourced by scripts/test, or by hand in sh or bash: a throwaway PostgreSQL server on 127.0.0.1 and
# a free port, its folder in the temporary folder. pg_start exports PGHOST, PGPORT and PGUSER for the
# tests; pg_stop removes it again, also after a pg_start that was interrupted half-way (a script
# calls it from its traps). Plain POSIX sh: a user's login shell may be dash.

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
  # The name is known before the folder is made, so that pg_stop finds it however early an
  # interrupt comes.
  PGTMP=
  while [ -z "$PGTMP" ]; do
    pg_name=$(mktemp -u "$pg_base/palvenora-pg.XXXXXX") || return 1
    PGTMP=$pg_name
    if ! mkdir -m 700 "$pg_name" 2>/dev/null; then
      PGTMP=
      [ -d "$pg_name" ] || { echo "cannot make a folder in $pg_base" >&2; return 1; }
    fi
  done
  [ -z "$PG_RUNAS" ] || chown postgres:postgres "$PGTMP"
  PGPORT=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  $PG_RUNAS "$PGBIN/initdb" -D "$PGTMP/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >"$PGTMP/initdb.log" 2>&1 || { cat "$PGTMP/initdb.log"; return 1; }
  $PG_RUNAS "$PGBIN/pg_ctl" -D "$PGTMP/data" -l "$PGTMP/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PGPORT -k $PGTMP -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null || { cat "$PGTMP/server.log"; return 1; }
  export PGHOST=127.0.0.1 PGPORT PGUSER=postgres
}

pg_stop() {
  [ -n "${PGTMP:-}" ] || return 0
  # A server interrupted while it started may write its pid file only now: stopped and removed
  # again until the folder is gone.
  pg_tries=0
  while [ -e "$PGTMP" ] && [ "$pg_tries" -lt 20 ]; do
    if [ -f "$PGTMP/data/postmaster.pid" ]; then
      ${PG_RUNAS:-} "$PGBIN/pg_ctl" -D "$PGTMP/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PGTMP" 2>/dev/null || sleep 0.5
    pg_tries=$((pg_tries + 1))
  done
  PGTMP=
}
