# shellcheck shell=bash
# Sourced by shell tests and benchmarks: starts a private PostgreSQL 15 server on a free
# loopback port, with its data and socket in FOLDER, password logins over TCP and trust on
# the socket; stops it by its process id.
#
#   pg_start FOLDER   sets pg_port and pg_pid; answers 1 with the log on failure
#   pg_admin ARGS...  psql as the server's superuser over the socket
#   pg_stop           stops the server (also safe when it never started)
pg_bin=${pg_bin:-/usr/lib/postgresql/15/bin}
pg_folder=
pg_port=
pg_pid=

pg_as_server() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

pg_start() {
  pg_folder=$1
  mkdir -p "$pg_folder"
  chmod 0755 "$pg_folder"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$pg_folder"; fi
  pg_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  pg_as_server "$pg_bin/initdb" -D "$pg_folder/data" -U postgres -E UTF8 --no-locale -N \
    --auth-local=trust --auth-host=scram-sha-256 >"$pg_folder/initdb.log" 2>&1 ||
    { cat "$pg_folder/initdb.log" >&2; return 1; }
  pg_as_server "$pg_bin/pg_ctl" -D "$pg_folder/data" -l "$pg_folder/server.log" -w -t 60 \
    -o "-p $pg_port -k $pg_folder -c listen_addresses=127.0.0.1 ${pg_options:-}" start >/dev/null ||
    { cat "$pg_folder/server.log" >&2; return 1; }
  pg_pid=$(head -n 1 "$pg_folder/data/postmaster.pid")
}

pg_admin() { pg_as_server psql -X -q -v ON_ERROR_STOP=1 -h "$pg_folder" -p "$pg_port" -U postgres "$@"; }

pg_stop() {
  [ -n "$pg_pid" ] || return 0
  kill -INT "$pg_pid" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 "$pg_pid" 2>/dev/null || break; sleep 0.1; done
  pg_pid=
}
