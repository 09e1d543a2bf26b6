#!/usr/bin/env bash
# The suite's main job on its embedded default: build, write the demo study with the
# suite's own writer, prepare the embedded database (SQLite through ODBC: data sources,
# schema) and file the demo study in it, then start the archive manager on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
tolmar="$root/build/bin/tolmar"
data="${XDG_DATA_HOME:-$HOME/.local/share}/tolmar"
demo="$data/demo"
mkdir -p "$data"
if [ ! -d "$demo/CT" ]; then
  "$tolmar" make-demo "$demo"
fi
# unixODBC looks for the user's data sources in the password-file home unless ODBCINI
# names the file; name it, so that the data sources follow $HOME.
export ODBCINI="${ODBCINI:-$HOME/.odbc.ini}"
TOLMAR="$tolmar" sh "$root/scripts/setup-database.sh" "$demo"
"$tolmar" db studies --dsn TolmarPacs
# The demo study gets one written report (once: a report written since is kept).
demo_study=$("$tolmar" db studies --dsn TolmarPacs | awk -F'\t' 'NR == 1 {print $1}')
if [ -n "$demo_study" ] && "$tolmar" report start-file "$demo_study" "$data/demo-report.kt" --dsn TolmarPacs |
    grep -q 'no report yet'; then
  "$tolmar" report write "$demo_study" --dsn TolmarPacs \
    "108=胸廓对称，两肺纹理清晰，未见明确实质性病变。纵隔居中，心影大小形态正常，未见胸腔积液。" \
    "109=胸部CT平扫未见明显异常。" 98=1
fi
rm -f "$data/demo-report.kt"
"$tolmar" scan --full "$demo"
# Start the archive manager on the embedded database when there is a display to show
# it on; the demo study is its first device's list, and "图像" opens it in the viewer.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    "$root/build/bin/Stowmark"
  else
    # The programs talk over the session bus; give them one for this run.
    dbus-run-session -- "$root/build/bin/Stowmark"
  fi
else
  echo "run: no display; start the archive manager with: build/bin/Stowmark"
  echo "run: or open the study in the viewer with: sh scripts/view-demo.sh build '$demo'"
fi
