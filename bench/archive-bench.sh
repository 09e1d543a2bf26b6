#!/usr/bin/env bash
# The archive manager on a device with 10,000 studies, side by side in one run:
#   list:  the browser's list of the device (click to sorted list model ready; the
#          child load runs on its own thread) against the sqlite3 command-line tool
#          running the same statement for the same rows;
#   query: `tolmar query --device 1 --modality CT` against sqlite3 running the same
#          condition for the same columns.
# Goals: the list ready within 2x the plain query and within 300 ms; the window's
# thread never busy for more than 100 ms while the device opens.
# Figures go to bench/RESULTS.md.
#
# usage: bench/archive-bench.sh [BUILD_DIR] [STUDIES] [RUNS]
# Needs hyperfine, sqlite3, unixodbc and libsqliteodbc (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
studies=${2:-10000}
runs=${3:-10}
tolmar=$build/bin/tolmar

cmake --build "$build" --target tolmar tolmar_archive -j2 >/dev/null
work=$(mktemp -d /tmp/tolmar-archive-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 -fPIC -I"$root" "$root/bench/archive/ListBench.cpp" -o "$work/archive-list-bench" \
  "$build/lib/libtolmar_archive.a" "$build/lib/libtolmar_database.a" "$build/lib/libtolmar_suite.a" \
  "$build/lib/libtolmar_image.a" "$build/lib/libtolmar_dicom.a" \
  $(pkg-config --cflags --libs Qt6Sql Qt6Gui Qt6DBus Qt6Core) -lodbc -ldl -lz -lpthread -lrt

export ODBCINI=$work/odbc.ini
db=$work/bench.db
printf '[BenchPacs]\nDriver=SQLite3\nDatabase=%s\nTimeout=60000\n' "$db" >"$ODBCINI"
"$tolmar" db init --dsn BenchPacs >/dev/null
# The studies: one patient each, on device 1, with dates over four years.
sqlite3 "$db" <<SQL
INSERT INTO T_DEVICE (F_DEV_ID,F_DEV_NAME,F_TYPE_ID,F_DEV_OWNER,F_DEV_FLAG) VALUES (1,'本地存档',0,0,0);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<$studies)
INSERT INTO T_PATIENT (F_PAT_ID,F_DEV_ID,F_PAT_NO,F_PAT_NAME,F_SEX,F_PAT_BIRTH)
  SELECT i,1,printf('P%06d',i),printf('NAME%05d^PATIENT',(i*7919)%$studies),
         CASE i%3 WHEN 0 THEN 'M' WHEN 1 THEN 'F' ELSE 'O' END,'1970.01.01' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<$studies)
INSERT INTO T_STUDY (F_STU_ID,F_PAT_ID,F_DEV_ID,F_STU_UID,F_STU_NO,F_REQ_NO,F_PAT_AGE,F_STU_DATE,F_STU_PLACE,
                     F_STU_DESCRIB,F_MODALITY,F_REF_DOCTOR,F_STU_SPARE9,F_SER_COUNT,F_IMG_COUNT,F_STU_FLAG,F_STU_PERCENT)
  SELECT i,i,1,'1.2.826.0.1.3680043.9.7.'||i,printf('A%07d',i),printf('R%07d',i),'045Y',
         printf('%04d.%02d.%02d 10:%02d:00',2020+i%4,1+i%12,1+i%28,i%60),'CHEST','CT CHEST',
         CASE i%4 WHEN 0 THEN 'CT' WHEN 1 THEN 'MR' WHEN 2 THEN 'CR' ELSE 'US' END,'DR','2024.01.01',3,120,0,0 FROM n;
SQL

list_sql=$("$work/archive-list-bench" --print-sql)
query_sql="SELECT F_STU_ID,F_PAT_NO,F_PAT_NAME,F_STU_DATE,F_MODALITY,F_SER_COUNT,F_IMG_COUNT FROM V_STUDY WHERE F_DEV_ID=1 AND (F_MODALITY LIKE '%CT%') ORDER BY F_STU_DATE,F_STU_ID;"

# Every command must succeed before anything is timed.
"$tolmar" query --dsn BenchPacs --device 1 --modality CT | wc -l
sqlite3 "$db" "$query_sql" | wc -l
sqlite3 "$db" "$list_sql" | wc -l

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "studies: $studies"
hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/list.json" \
  -n "sqlite3 list statement" "sqlite3 $db \"$list_sql\""
"$work/archive-list-bench" BenchPacs 1 "$runs" | tee "$work/list.txt"
# Wall times on a busy machine follow its load; processor times (user and system,
# all threads) are compared as well.
python3 - "$work/list.json" "$work/list.txt" <<'PY'
import json, sys
plain = json.load(open(sys.argv[1]))['results'][0]
figures = dict(line.split() for line in open(sys.argv[2]) if line.strip())
wall, cpu = float(figures['list-ready-ms']), float(figures['list-ready-cpu-ms'])
plain_wall, plain_cpu = plain['median'] * 1000, (plain['user'] + plain['system']) * 1000
print('list ready / plain sqlite3 query: wall %.2f (%.1f ms / %.1f ms), processor %.2f (%.1f ms / %.1f ms)'
      % (wall / plain_wall, wall, plain_wall, cpu / plain_cpu, cpu, plain_cpu))
PY
hyperfine -N --warmup 2 --runs "$runs" \
  -n "tolmar query --modality CT" "$tolmar query --dsn BenchPacs --device 1 --modality CT" \
  -n "sqlite3 same condition" "sqlite3 $db \"$query_sql\""
