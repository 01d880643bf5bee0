#!/usr/bin/env bash
# Throw-away PostgreSQL cluster for the "pg" test suites.
#
#   eval "$(scripts/pg_cluster.sh start)"   # prints export lines
#   scripts/pg_cluster.sh stop              # uses QX_PG_DATADIR from start
#
# The cluster lives in a fresh temporary directory, listens only on
# 127.0.0.1 on a free port with trust authentication, uses the C collation
# (so ORDER BY on text sorts as SQLite does) and holds one database "qx".
# As root the server runs as the "postgres" user.
set -euo pipefail

PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
STATE_FILE=${QX_PG_STATE_FILE:-${TMPDIR:-/tmp}/qx_pg_cluster_$(id -u).env}

die() { echo "pg_cluster: $*" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  die "no free port found"
}

start() {
  [ -x "$PG_BIN/initdb" ] || die "PostgreSQL server binaries not found (set PG_BIN)"
  local dir port
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qx_pg.XXXXXX")
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$PG_BIN/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
  port=$(free_port)
  as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c full_page_writes=off" start >/dev/null \
    || { cat "$dir/server.log" >&2; die "server did not start"; }
  as_owner "$PG_BIN/createdb" -h 127.0.0.1 -p "$port" -U postgres qx \
    || die "createdb failed"
  {
    echo "export QX_PG_DATADIR=\"$dir\""
    echo "export QX_PG_CONNINFO=\"host=127.0.0.1 port=$port dbname=qx user=postgres\""
  } | tee "$STATE_FILE"
}

stop() {
  local dir=${QX_PG_DATADIR:-}
  if [ -z "$dir" ] && [ -f "$STATE_FILE" ]; then
    dir=$(sed -n 's/^export QX_PG_DATADIR="\(.*\)"$/\1/p' "$STATE_FILE")
  fi
  [ -n "$dir" ] || die "no cluster to stop (QX_PG_DATADIR unset)"
  case "$dir" in */qx_pg.*) ;; *) die "refusing to remove $dir" ;; esac
  if [ -d "$dir/data" ]; then
    as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  rm -f "$STATE_FILE"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
