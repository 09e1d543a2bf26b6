#!/bin/sh
# Sets up the database of a workstation: the ODBC data sources "TolmarPacs" and "Pacs",
# the schema, and optionally a folder of studies to import.
#
#   setup-database.sh [DEMO_FOLDER]
#       embedded default: both data sources on the user's SQLite file (kept when
#       "TolmarPacs" is already defined), the schema, the demo folder imported
#   setup-database.sh --postgresql HOST[:PORT] DB USER [--password-file FILE] [--import FOLDER]
#       a PostgreSQL server shared by several workstations: both data sources of this
#       user point at database DB on HOST (port 5432 unless given) as USER; the schema is
#       created when the database has none (workstations may run this at the same time,
#       and again at any time: what exists is kept)
#
# The password is never given on a command line nor written into the data sources: it is
# read by the database driver from a password file in the PostgreSQL format
# (HOST:PORT:DB:USER:PASSWORD, "*" matches anything), FILE, else $PGPASSFILE, else
# ~/.pgpass. The file must belong to the user and be readable by nobody else (mode 0600),
# or it is refused. The data sources name the file, so programs started from the desktop
# read the same one.
#
# Exit codes: 0 done, 1 the set-up failed (the reason on standard error), 2 wrong
# command line. The tolmar tool is taken from $TOLMAR, else from the program folder or
# the build folder beside this script, else from the PATH.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
usage() {
  sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
fail() { echo "setup-database.sh: $*" >&2; exit 1; }

tolmar=${TOLMAR:-}
if [ -z "$tolmar" ]; then
  # Installed: /opt/tolmar/scripts/ beside /opt/tolmar/tolmar; a source tree: build/bin/.
  for candidate in "$here/../tolmar" "$here/../build/bin/tolmar"; do
    if [ -x "$candidate" ]; then tolmar=$candidate; break; fi
  done
  [ -n "$tolmar" ] || tolmar=$(command -v tolmar || true)
fi
[ -n "$tolmar" ] && [ -x "$tolmar" ] || fail "the tolmar tool was not found (set TOLMAR)"

if [ "${1:-}" != --postgresql ]; then
  case ${1:-} in -h|--help|-*) usage ;; esac
  [ $# -le 1 ] || usage
  "$here/setup-odbc.sh" --keep-existing
  "$tolmar" db init --dsn TolmarPacs
  if [ $# -eq 1 ]; then
    # Importing again adds nothing, so this is safe on every start.
    "$tolmar" import "$1" --dsn TolmarPacs
  fi
  exit 0
fi

shift
[ $# -ge 3 ] || usage
server=$1 database=$2 user=$3
shift 3
password_file=${PGPASSFILE:-$HOME/.pgpass}
import=
while [ $# -gt 0 ]; do
  case $1 in
    --password-file) [ $# -ge 2 ] || usage; password_file=$2; shift 2 ;;
    --import) [ $# -ge 2 ] || usage; import=$2; shift 2 ;;
    --password|--password=*) fail "a password is never given on the command line; put it into a 0600 password file" ;;
    *) echo "setup-database.sh: unknown argument $1" >&2; usage ;;
  esac
done
host=${server%%:*}
port=5432
case $server in *:*) port=${server##*:} ;; esac
[ -n "$host" ] || usage
case $port in ''|*[!0-9]*) fail "port '$port' is not a number" ;; esac
for word in "$host" "$database" "$user"; do
  case $word in *[:\ \	]*|'') fail "'$word' cannot be a host, database or user name" ;; esac
done

# The password file: a regular file of this user that nobody else can read.
case $password_file in /*) ;; *) password_file=$(pwd)/$password_file ;; esac
[ -f "$password_file" ] || fail "no password file $password_file (HOST:PORT:DB:USER:PASSWORD, mode 0600)"
[ "$(stat -c %u "$password_file")" = "$(id -u)" ] || fail "$password_file does not belong to $(id -un)"
mode=$(stat -c %a "$password_file")
case $mode in
  ?00) ;;
  *) fail "$password_file can be read by others (mode $mode); chmod 600 it" ;;
esac
# A line for this server, database and user, as the driver will look for it.
awk -F: -v h="$host" -v p="$port" -v d="$database" -v u="$user" '
  function match_field(field, want) { return field == "*" || field == want }
  /^[ \t]*#/ || NF < 5 { next }
  match_field($1, h) && match_field($2, p) && match_field($3, d) && match_field($4, u) { found = 1 }
  END { exit found ? 0 : 1 }
' "$password_file" || fail "$password_file has no line for $host:$port:$database:$user"

"$here/setup-odbc.sh" --postgres "$host:$port" --database "$database" --user "$user" \
  --password-file "$password_file"

# Creates what is missing; on a server the whole set-up holds a lock, so workstations
# that run it at once take turns.
"$tolmar" db init --dsn TolmarPacs || fail "the schema could not be set up on $host:$port/$database"
if [ -n "$import" ]; then
  "$tolmar" import "$import" --dsn TolmarPacs
fi
