#!/usr/bin/env bash
# Opening a report and printing it, side by side in one run.
#
# Open: `Reporter START_FILE` under one virtual X server and session bus, from
# the moment the program is launched to the first painted page (start file
# read and deleted, user and format read from the database, page built from
# the largest format the tests use: the built-in CT format, 32 controls and a
# sub-page), against Qt starting and painting an empty main window
# (bench/reporter/EmptyWindow.cpp), timed from its launch the same way; the
# two alternate run by run.
# Print: `tolmar report print STUDY-KEY OUT.pdf` against a bare QPdfWriter
# program drawing the same texts (bench/reporter/BarePdf.cpp), both whole
# processes, through farm-bench --vs.
#
# usage: bench/reporter-bench.sh [BUILD_DIR] [RUNS]
# REPORTER_BENCH_RAW=1 also prints every run's figures on standard error.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-11}

cmake --build "$build" --target tolmar Reporter -j2 >/dev/null
work=$(mktemp -d /tmp/tolmar-reporter-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
qt_flags=$(pkg-config --cflags --libs Qt6Widgets Qt6Gui)
g++ -std=c++17 -O2 -fPIC "$root/bench/reporter/EmptyWindow.cpp" $qt_flags -o "$work/empty-window"
g++ -std=c++17 -O2 -fPIC "$root/bench/reporter/BarePdf.cpp" $qt_flags -o "$work/bare-pdf"

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ODBCINI="$work/odbc.ini"
printf '[TolmarPacs]\nDriver=SQLite3\nDatabase=%s\nTimeout=10000\n' "$work/pacs.db" >"$ODBCINI"
tolmar="$build/bin/tolmar"
"$tolmar" make-demo "$work/demo" --slices 2 >/dev/null
"$tolmar" db init >/dev/null
"$tolmar" import "$work/demo" >/dev/null 2>&1
study=$("$tolmar" db studies | awk -F'\t' 'NR == 1 {print $1}')
"$tolmar" report write "$study" "108=两肺纹理清晰，未见明确实质性病变。纵隔居中，心影大小形态正常。" \
  "109=胸部CT平扫未见异常。" 98=1 >/dev/null

cat >"$work/runs.sh" <<'RUNS'
#!/usr/bin/env bash
set -euo pipefail
build=$1 work=$2 study=$3 runs=$4
now() { date +%s%N; }
for ((i = 0; i < runs; i++)); do
  "$build/bin/tolmar" report start-file "$study" "$work/KTQVBENCH.tmp" >/dev/null
  out=$(TOLMAR_REPORTER_TIMING=$(now) timeout 60 "$build/bin/Reporter" "$work/KTQVBENCH.tmp" 2>&1)
  echo "$out" | awk -v run="$i" '/^first-paint-ms/ {print run, "reporter-ms", $2}'
  out=$(timeout 60 "$work/empty-window" "$(now)" 2>&1)
  echo "$out" | awk -v run="$i" '/^first-paint-ms/ {print run, "empty-ms", $2}'
done
RUNS
chmod +x "$work/runs.sh"
xvfb-run -a dbus-run-session -- "$work/runs.sh" "$build" "$work" "$study" "$runs" >"$work/results" 2>/dev/null
[[ -n ${REPORTER_BENCH_RAW:-} ]] && cat "$work/results" >&2

median() { sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]; else print 0}'; }
r=$(awk '$2 == "reporter-ms" {print $3}' "$work/results" | median)
e=$(awk '$2 == "empty-ms" {print $3}' "$work/results" | median)
ratio=$(awk '{v[$1, $2] = $3} END {for (i = 0; (i, "reporter-ms") in v; i++) if (v[i, "empty-ms"] > 0) print v[i, "reporter-ms"] / v[i, "empty-ms"]}' "$work/results" | median)
echo "open to first paint, median of $runs: Reporter ${r} ms, empty Qt main window ${e} ms, ratio (run by run) ${ratio}"
echo "goal: Reporter within 300 ms and within 3 x the empty window"

echo "print to PDF (whole processes):"
farm-bench -n "$runs" --vs "$work/bare-pdf $work/bare.pdf" -- "$tolmar" report print "$study" "$work/report.pdf"
