# Sourced by scripts/test, or by hand in sh or bash: a throwaway PostgreSQL server on 127.0.0.1 and
# a free port. pg_start exports PGHOST, PGPORT and PGUSER for the tests; pg_stop removes it again.
# Plain POSIX sh: a user's login shell may be dash.

pg_start() {
  PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$PGBIN" ]; then
    echo "PostgreSQL server binaries not found" >&2
    return 1
  fi
  PGTMP=$(mktemp -d /tmp/palvenora-pg.XXXXXX)
  # Root runs the server as postgres (it refuses root). Split into words where it is used.
  PG_RUNAS=
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$PGTMP"
    PG_RUNAS="runuser -u postgres --"
  fi
  chmod 700 "$PGTMP"
  PGPORT=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  $PG_RUNAS "$PGBIN/initdb" -D "$PGTMP/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >"$PGTMP/initdb.log" 2>&1 || { cat "$PGTMP/initdb.log"; return 1; }
  $PG_RUNAS "$PGBIN/pg_ctl" -D "$PGTMP/data" -l "$PGTMP/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PGPORT -k $PGTMP -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null || { cat "$PGTMP/server.log"; return 1; }
  export PGHOST=127.0.0.1 PGPORT PGUSER=postgres
}

pg_stop() {
  [ -n "${PGTMP:-}" ] && [ -d "$PGTMP/data" ] || return 0
  ${PG_RUNAS:-} "$PGBIN/pg_ctl" -D "$PGTMP/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$PGTMP"
  PGTMP=
}
