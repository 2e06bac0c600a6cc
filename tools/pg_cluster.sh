#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and the benchmark.
#   pg_cluster.sh start STATE_DIR [durable]   starts one, writes STATE_DIR/server.url
#   pg_cluster.sh stop STATE_DIR              stops it and removes its files
#   pg_cluster.sh kill STATE_DIR              kills the server as a crash would
#   pg_cluster.sh restart STATE_DIR           starts a killed or stopped server again
# The cluster listens on a Unix socket in its own directory only, belongs to
# an unprivileged user (postgres when run as root) and trusts local users:
# it is for this machine's tests and nothing else.
set -euo pipefail
command=${1:?start, stop, kill or restart}
state=${2:?a state directory}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[[ -x "$bin/pg_ctl" ]] || { echo "pg_cluster: PostgreSQL's server programs are not installed" >&2; exit 1; }

as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  as_owner=(runuser -u postgres --)
fi

data_dir() { cat "$state/cluster" 2>/dev/null || true; }

server_options() {
  local data=$1 durable=$2
  local options="-c listen_addresses='' -c unix_socket_directories=$data -c port=5432 -c max_connections=300"
  # Tests make and drop many small databases; the crash tests keep full durability.
  [[ $durable == durable ]] || options+=" -c fsync=off -c full_page_writes=off"
  echo "$options"
}

case $command in
start)
  durable=${3:-fast}
  old=$(data_dir)
  [[ -n "$old" && -d "$old" ]] && bash "$0" stop "$state"
  mkdir -p "$state"
  data=$(mktemp -d /tmp/rankwise-pg.XXXXXX)
  chmod 700 "$data"
  ((${#as_owner[@]})) && chown postgres "$data"
  echo "$data" > "$state/cluster"
  echo "$durable" > "$state/durability"
  "${as_owner[@]}" "$bin/initdb" -D "$data/db" -U rankwise --auth=trust -E UTF8 --locale=C > "$state/initdb.log" 2>&1 \
    || { cat "$state/initdb.log" >&2; exit 1; }
  "${as_owner[@]}" "$bin/pg_ctl" -D "$data/db" -w -t 60 -l "$data/server.log" \
    -o "$(server_options "$data" "$durable")" start > /dev/null \
    || { cat "$data/server.log" >&2; exit 1; }
  echo "postgresql://rankwise@/postgres?host=$data" > "$state/server.url"
  ;;
stop)
  data=$(data_dir)
  if [[ -n "$data" && -d "$data" ]]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$data/db" -m immediate stop > /dev/null 2>&1 || true
    rm -rf "$data"
  fi
  rm -f "$state/cluster" "$state/server.url"
  ;;
kill)
  data=$(data_dir)
  pid=$(head -1 "$data/db/postmaster.pid")
  # The server and every process of it at once, as when the machine fails.
  processes=("$pid" $(pgrep -P "$pid" || true))
  kill -KILL "${processes[@]}" 2>/dev/null || true
  for p in "${processes[@]}"; do
    while kill -0 "$p" 2>/dev/null; do sleep 0.05; done
  done
  rm -f "$data/db/postmaster.pid" "$data"/.s.PGSQL.*
  ;;
restart)
  data=$(data_dir)
  "${as_owner[@]}" "$bin/pg_ctl" -D "$data/db" -w -t 60 -l "$data/server.log" \
    -o "$(server_options "$data" "$(cat "$state/durability")")" start > /dev/null
  ;;
*)
  echo "pg_cluster: unknown command $command" >&2
  exit 2
  ;;
esac
