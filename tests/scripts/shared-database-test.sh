#!/usr/bin/env bash
# Two workstations (two home folders with their own data sources and password files)
# set up against one PostgreSQL server with scripts/setup-database.sh --postgresql, both
# at the same time: both succeed, the schema and its seeds exist once, no password lands
# in a data source; password files readable by others, a password on the command line
# and a file without a line for the server are refused. Then each workstation imports a
# study of its own and lists the other's.
#
#   shared-database-test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail

source_dir=$1
build_dir=$2
tolmar=$build_dir/bin/tolmar
pg_bin=/usr/lib/postgresql/15/bin
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# A missing program is an oracle missing: a failure under CI, a skip (77) elsewhere.
missing() {
  if [ -n "${CI:-}" ]; then echo "FAIL: $1" >&2; exit 1; fi
  echo "SKIP: $1" >&2
  exit 77
}
[ -x "$pg_bin/initdb" ] && [ -x "$pg_bin/pg_ctl" ] || missing "the PostgreSQL 15 server is not installed"
command -v psql >/dev/null || missing "psql is not installed"
command -v dcmodify >/dev/null || missing "dcmodify (DCMTK) is not installed"
odbcinst -q -d -n "PostgreSQL Unicode" >/dev/null 2>&1 || missing "the ODBC driver \"PostgreSQL Unicode\" is not registered"

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmar-shared-db-XXXXXX")
chmod 0755 "$work"
# shellcheck source=loopback-postgres.sh
. "$(dirname "$0")/loopback-postgres.sh"
trap 'pg_stop; rm -rf "$work"' EXIT

# --- the server: password logins over loopback, the socket in the private folder
pg_options="-c fsync=off"
pg_start "$work/server" || { echo "FAIL: the server did not start" >&2; exit 1; }
port=$pg_port
admin() { pg_admin "$@"; }
admin -d postgres -c "CREATE ROLE radiology LOGIN PASSWORD 'Se cret:pw'" -c "CREATE DATABASE pacs OWNER radiology" ||
  { echo "FAIL: cannot create the role and the database" >&2; exit 1; }
sql() { admin -d pacs -t -A -c "$1"; }

# --- two workstations
workstation() {  # NAME -> its home folder with a 0600 password file
  local home=$work/$1
  mkdir -p "$home"
  printf '# the shared archive\n127.0.0.1:%s:pacs:radiology:Se cret\\:pw\n' "$port" >"$home/.pgpass"
  chmod 0600 "$home/.pgpass"
  echo "$home"
}
home_a=$(workstation a)
home_b=$(workstation b)
# Runs a command as the workstation's user would: its home, its data sources.
on() {
  local home=$1
  shift
  env -u PGPASSFILE -u PGPASSWORD HOME="$home" ODBCINI="$home/.odbc.ini" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" TOLMAR="$tolmar" "$@"
}
setup=$source_dir/scripts/setup-database.sh

# Refusals first: nothing may be set up by them.
chmod 0644 "$home_a/.pgpass"
out=$(on "$home_a" sh "$setup" --postgresql "127.0.0.1:$port" pacs radiology 2>&1)
[ $? = 1 ] && grep -q "can be read by others" <<<"$out" || fail "a 0644 password file was not refused: $out"
chmod 0640 "$home_a/.pgpass"
out=$(on "$home_a" sh "$setup" --postgresql "127.0.0.1:$port" pacs radiology 2>&1)
[ $? = 1 ] && grep -q "can be read by others" <<<"$out" || fail "a 0640 password file was not refused: $out"
chmod 0600 "$home_a/.pgpass"
out=$(on "$home_a" sh "$setup" --postgresql "127.0.0.1:$port" pacs radiology --password 'Se cret:pw' 2>&1)
[ $? = 1 ] && grep -q "never given on the command line" <<<"$out" || fail "a password on the command line was not refused: $out"
out=$(on "$home_a" sh "$setup" --postgresql "127.0.0.1:$port" pacs otheruser 2>&1)
[ $? = 1 ] && grep -q "no line for 127.0.0.1:$port:pacs:otheruser" <<<"$out" || fail "a file without the user's line was not refused: $out"
[ ! -e "$home_a/.odbc.ini" ] || fail "a refused set-up wrote data sources"
[ -z "$(sql "SELECT 1 FROM pg_tables WHERE tablename = 'T_STUDY'")" ] || fail "a refused set-up made tables"

# Both workstations at once.
on "$home_a" sh "$setup" --postgresql "127.0.0.1:$port" pacs radiology >"$work/setup-a.log" 2>&1 &
pid_a=$!
on "$home_b" sh "$setup" --postgresql "127.0.0.1:$port" pacs radiology >"$work/setup-b.log" 2>&1 &
pid_b=$!
wait "$pid_a" || { cat "$work/setup-a.log" >&2; fail "set-up of workstation a"; }
wait "$pid_b" || { cat "$work/setup-b.log" >&2; fail "set-up of workstation b"; }
# Once more on a: nothing changes.
before=$(sql "SELECT (SELECT COUNT(*) FROM \"T_RPT_FORMAT\"), (SELECT COUNT(*) FROM \"T_COL_CFG\"), (SELECT COUNT(*) FROM \"T_RPT_TEMPL_DICT\"), (SELECT COUNT(*) FROM \"T_RPT_TERM_DICT\")")
on "$home_a" sh "$setup" --postgresql "127.0.0.1:$port" pacs radiology >"$work/setup-a2.log" 2>&1 ||
  { cat "$work/setup-a2.log" >&2; fail "second set-up of workstation a"; }
after=$(sql "SELECT (SELECT COUNT(*) FROM \"T_RPT_FORMAT\"), (SELECT COUNT(*) FROM \"T_COL_CFG\"), (SELECT COUNT(*) FROM \"T_RPT_TEMPL_DICT\"), (SELECT COUNT(*) FROM \"T_RPT_TERM_DICT\")")
[ "$before" = "$after" ] || fail "setting up again changed the seeds: $before -> $after"
# The seeds were filed by one of the two set-ups only: no format, column or phrase twice.
[ -z "$(sql "SELECT \"F_MODALITY_ID\" FROM \"T_RPT_FORMAT\" GROUP BY \"F_MODALITY_ID\", \"F_FMT_NAME\" HAVING COUNT(*) > 1")" ] ||
  fail "report formats filed twice"
[ -z "$(sql "SELECT \"F_COL_ID\" FROM \"T_COL_CFG\" GROUP BY \"F_DEV_ID\", \"F_TAB_ID\", \"F_COL_ID\" HAVING COUNT(*) > 1")" ] ||
  fail "column configuration filed twice"
[ -z "$(sql "SELECT \"F_TERM_INDEX\" FROM \"T_RPT_TERM_DICT\" GROUP BY \"F_TERM_INDEX\", \"F_TERM_DETAIL\" HAVING COUNT(*) > 1")" ] ||
  fail "phrases filed twice"
[ "$(cut -d'|' -f1 <<<"$after")" -gt 0 ] || fail "no report formats filed"

for home in "$home_a" "$home_b"; do
  ini=$home/.odbc.ini
  [ "$(stat -c %a "$ini")" = 600 ] || fail "$ini has mode $(stat -c %a "$ini")"
  grep -q "Se cret" "$ini" && fail "the password is in $ini"
  grep -qi '^password' "$ini" && fail "$ini has a Password entry"
  for dsn in TolmarPacs Pacs; do
    on "$home" odbcinst -q -s -n "$dsn" >/dev/null 2>&1 || fail "data source $dsn missing in $ini"
  done
done

# --- each workstation files a study of its own
on "$home_a" "$tolmar" make-demo "$work/demo" --slices 4 >/dev/null || fail "make-demo"
mkdir -p "$work/study-a" "$work/study-b"
cp "$work/demo/CT/"*.dcm "$work/study-a/"
cp "$work/demo/CT/"*.dcm "$work/study-b/"
# Workstation b's study: another patient, study and series, new image UIDs.
dcmodify -nb -q -m "(0010,0010)=LI^NA" -m "(0010,0020)=WSB0002" \
  -m "(0020,000d)=1.2.826.0.1.3680043.10.1978.2" -m "(0020,000e)=1.2.826.0.1.3680043.10.1978.2.1" \
  -gin "$work/study-b/"*.dcm || fail "dcmodify"
on "$home_a" "$tolmar" import "$work/study-a" --dsn TolmarPacs >"$work/import-a.log" 2>&1 ||
  { cat "$work/import-a.log" >&2; fail "import on workstation a"; }
on "$home_b" "$tolmar" import "$work/study-b" --dsn TolmarPacs >"$work/import-b.log" 2>&1 ||
  { cat "$work/import-b.log" >&2; fail "import on workstation b"; }

slices=$(ls "$work/study-a" | wc -l)
for home in "$home_a" "$home_b"; do
  name=$(basename "$home")
  list=$(on "$home" "$tolmar" db studies --dsn TolmarPacs) || fail "db studies on workstation $name"
  [ "$(wc -l <<<"$list")" = 2 ] || fail "workstation $name lists $(wc -l <<<"$list") studies: $list"
  # Columns: key, patient number, name, date, modality, series, images.
  grep -Eq "^[0-9]+	WSB0002	LI\^NA	.*	CT	1	$slices$" <<<"$list" || fail "workstation $name does not list b's study: $list"
  grep -Eq "^[0-9]+	[^	]+	ZHANG\^WEI[^	]*	.*	CT	1	$slices$" <<<"$list" || fail "workstation $name does not list a's study: $list"
  found=$(on "$home" "$tolmar" query --dsn TolmarPacs --number WSB0002) || fail "query on workstation $name"
  [ "$(wc -l <<<"$found")" = 1 ] && grep -q "LI^NA" <<<"$found" || fail "query on workstation $name: $found"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "two workstations share 127.0.0.1:$port/pacs: $(sql "SELECT COUNT(*) FROM \"T_STUDY\"") studies, $(sql "SELECT COUNT(*) FROM \"T_IMAGE\"") images"
