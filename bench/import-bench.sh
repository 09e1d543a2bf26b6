#!/usr/bin/env bash
# Importing a study into the embedded database, side by side in one run, on a 300-slice
# demo CT series:
#   import: `tolmar import` of the series into a fresh SQLite database (through the
#           SQLite3 ODBC driver) against dcmdump reading every header of the same files
#           in one process, stopping before the pixel data (+sb 7fe0,0010);
#   list:   `tolmar db studies` of the device afterwards.
# Goal: importing costs at most 3 times the bare header read. Figures go to
# bench/RESULTS.md.
#
# usage: [BASELINE_TOLMAR=OLD/bin/tolmar] bench/import-bench.sh [BUILD_DIR] [SLICES] [RUNS]
# Needs hyperfine, dcmtk, unixodbc and libsqliteodbc (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
slices=${2:-300}
runs=${3:-10}
tolmar=$build/bin/tolmar

cmake --build "$build" --target tolmar -j2 >/dev/null
work=$(mktemp -d /tmp/tolmar-import-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$tolmar" make-demo "$work/demo" --slices "$slices" >/dev/null
series="$work/demo/CT"

# A private data source on a database file that every timed import starts from empty.
export ODBCINI=$work/odbc.ini
printf '[BenchPacs]\nDriver=SQLite3\nDatabase=%s\nTimeout=60000\nJournalMode=WAL\nSyncPragma=NORMAL\n' \
  "$work/bench.db" >"$ODBCINI"
"$tolmar" db init --dsn BenchPacs >/dev/null
cp "$work/bench.db" "$work/empty.db"
cat >"$work/reset.sh" <<RESET
rm -f "$work/bench.db-wal" "$work/bench.db-shm"
cp "$work/empty.db" "$work/bench.db"
RESET

# Every command must succeed before anything is timed.
sh "$work/reset.sh"
"$tolmar" import "$series" --dsn BenchPacs >/dev/null 2>&1
dcmdump -q +sb 7fe0,0010 "$series"/* >/dev/null

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "series: $slices slices, $(du -sh "$series" | cut -f1)"
cd "$series"
hyperfine -N --warmup 2 --runs "$runs" \
  --prepare "sh $work/reset.sh" \
  -n "tolmar import" "$tolmar import $series --dsn BenchPacs" \
  -n "dcmdump +sb 7fe0,0010" "dcmdump -q +sb 7fe0,0010 $(ls | tr '\n' ' ')"
"$tolmar" import "$series" --dsn BenchPacs >/dev/null 2>&1
hyperfine -N --warmup 2 --runs "$runs" \
  -n "tolmar db studies" "$tolmar db studies --device 1 --dsn BenchPacs"

# With BASELINE_TOLMAR (a tolmar built from an earlier revision) the import is also timed
# against that build, pair by pair, on SQLite and on a private PostgreSQL server (Unix
# socket in the work folder): each side files the series into a fresh database made by
# its own `db init`. Goal: the importer's unique keys and per-batch counts cost at most
# 1.1 times the earlier import.
[ -n "${BASELINE_TOLMAR:-}" ] || exit 0
pgbin=/usr/lib/postgresql/15/bin
as_postgres() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }
pg="$work/pg"
mkdir -p "$pg"
if [ "$(id -u)" -eq 0 ]; then chmod 755 "$work"; chown postgres: "$pg"; fi
as_postgres "$pgbin/initdb" -D "$pg/data" -U postgres -A trust -E UTF8 >/dev/null
as_postgres "$pgbin/pg_ctl" -D "$pg/data" -l "$pg/log" -w -o "-k $pg -c listen_addresses= -c fsync=off" start >/dev/null
trap 'as_postgres "$pgbin/pg_ctl" -D "$pg/data" -m fast stop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
printf '[BenchPg]\nDriver=PostgreSQL Unicode\nServername=%s\nPort=5432\nDatabase=bench\nUsername=postgres\n' "$pg" >>"$ODBCINI"

fresh() {  # fresh ENGINE TOLMAR: an empty database made by that build
  if [ "$1" = sqlite ]; then
    rm -f "$work/bench.db" "$work/bench.db-wal" "$work/bench.db-shm"
    "$2" db init --dsn BenchPacs >/dev/null
  else
    PGOPTIONS='-c client_min_messages=warning' psql -q -h "$pg" -U postgres -d postgres -c 'DROP DATABASE IF EXISTS bench' -c 'CREATE DATABASE bench' >/dev/null
    "$2" db init --dsn BenchPg >/dev/null
  fi
}
timed_import() {  # timed_import ENGINE TOLMAR: milliseconds of one import
  local dsn=BenchPacs; [ "$1" = postgres ] && dsn=BenchPg
  fresh "$1" "$2"
  local start end
  start=$(date +%s%N)
  "$2" import "$series" --dsn "$dsn" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
for engine in sqlite postgres; do
  timed_import "$engine" "$BASELINE_TOLMAR" >/dev/null
  timed_import "$engine" "$tolmar" >/dev/null
  : >"$work/pairs"
  for _ in $(seq "$runs"); do
    b=$(timed_import "$engine" "$BASELINE_TOLMAR")
    n=$(timed_import "$engine" "$tolmar")
    echo "$n $b" >>"$work/pairs"
  done
  echo "$engine: import now $(cut -d' ' -f1 "$work/pairs" | median) ms, before $(cut -d' ' -f2 "$work/pairs" | median) ms" \
    "(medians of $runs), ratio now / before pair by pair: median $(awk '{print $1 / $2}' "$work/pairs" | median)"
done
