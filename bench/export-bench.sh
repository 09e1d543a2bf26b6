#!/usr/bin/env bash
# The viewer's output against peers, in one run, on the 300-slice demo CT series
# (512 x 512, 16 bits allocated, 12 stored):
#  1. JPEG: `tolmar export --format jpeg` over the series (quality 100, the file's
#     first window) against DCMTK's dcmj2pnm writing the same JPEGs
#     (+oj +Jq 100 +Wi 1), one file per call as dcmj2pnm is used; and our export
#     called file by file too, so that process start-up weighs the same.
#  2. AVI: `tolmar export --format avi` (one Motion-JPEG clip of the 300 slices,
#     quality 90, from the DICOM files) against ffmpeg encoding the same 300
#     frames, already rendered to raw 8-bit grey, to a Motion-JPEG AVI (-q:v 2).
#  3. Thumbnails: Pictorium on the series with the thumbnail bar shown, until
#     every thumbnail is ready, against the same viewer's full load of the series
#     with the bar hidden (the last cell), under one virtual X server.
# Each pair runs alternately through farm-bench --vs (ratio ours / peer, pair by pair).
#
# usage: bench/export-bench.sh [BUILD_DIR] [SLICES] [RUNS]
# EXPORT_BENCH_ONLY=jpeg|avi|thumbnails runs one part.
# Needs dcmtk, ffmpeg, xvfb and farm-bench.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
slices=${2:-300}
runs=${3:-5}
bin="$build/bin"

cmake --build "$build" --target tolmar Pictorium imginfo_table -j2 >/dev/null
work=$(mktemp -d /tmp/tolmar-export-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$bin/tolmar" make-demo "$work/demo" --slices "$slices" >/dev/null
series="$work/demo/CT"
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), $slices slices"
only=${EXPORT_BENCH_ONLY:-all}
part() { [[ $only == all || $only == "$1" ]]; }

if part jpeg; then

echo "## JPEG: tolmar export over the series (A) against dcmj2pnm file by file (B)"
farm-bench -n "$runs" --timeout 900 \
  --vs "sh -c 'rm -rf $work/b && mkdir $work/b && for f in $series/*; do dcmj2pnm +oj +Jq 100 +Wi 1 \"\$f\" \"$work/b/\${f##*/}.jpg\" || exit 1; done'" \
  -- sh -c "rm -rf $work/a && exec $bin/tolmar export $series --format jpeg $work/a"

echo "## JPEG: tolmar export file by file (A) against dcmj2pnm file by file (B)"
farm-bench -n "$runs" --timeout 900 \
  --vs "sh -c 'rm -rf $work/b && mkdir $work/b && for f in $series/*; do dcmj2pnm +oj +Jq 100 +Wi 1 \"\$f\" \"$work/b/\${f##*/}.jpg\" || exit 1; done'" \
  -- sh -c "rm -rf $work/c && mkdir $work/c && for f in $series/*; do $bin/tolmar export \"\$f\" --format jpeg $work/c >/dev/null || exit 1; done"

fi

if part avi; then
# The frames ffmpeg encodes: our export's rendering of the slices, as raw grey.
"$bin/tolmar" export "$series" --format bmp "$work/bmp" >/dev/null
ffmpeg -v error -y -pattern_type glob -i "$work/bmp/*.BMP" -f rawvideo -pix_fmt gray "$work/frames.gray"
echo "## AVI: tolmar export of the series as one Motion-JPEG clip (A) against ffmpeg encoding the frames (B)"
farm-bench -n "$runs" --timeout 900 \
  --vs "ffmpeg -v error -y -f rawvideo -pix_fmt gray -s 512x512 -r 20 -i $work/frames.gray -c:v mjpeg -q:v 2 $work/ffmpeg.avi" \
  -- sh -c "rm -rf $work/avi && exec $bin/tolmar export $series --format avi $work/avi"
ffprobe -v error -count_frames -show_entries stream=nb_read_frames,width,height -of csv=p=0 "$work/avi/"*.AVI |
  sed 's/^/ours: /'
ls -l "$work/avi/"*.AVI "$work/ffmpeg.avi" | awk '{print $5, $NF}'

fi

if part thumbnails; then
echo "## Thumbnails ready (bar shown) against the full load (bar hidden), Pictorium"
mkdir -p "$work/shown/Tolmar/Tolmar PACS" "$work/hidden/Tolmar/Tolmar PACS"
printf '[Bars]\nV_Bar_MiniImg=1\n' >"$work/shown/Tolmar/Tolmar PACS/Pictorium.ini"
printf '[Bars]\nV_Bar_MiniImg=0\n' >"$work/hidden/Tolmar/Tolmar PACS/Pictorium.ini"
cat >"$work/runs.sh" <<'RUNS'
#!/usr/bin/env bash
set -euo pipefail
bin=$1 work=$2 series=$3 runs=$4
now() { date +%s%N; }
for ((i = 0; i <= runs; i++)); do  # run 0 warms the caches and is not counted
  for bar in hidden shown; do
    "$bin/tolmar" start-file viewer "$work/QVBENCH.TMP" "$series" >/dev/null
    out=$(XDG_CONFIG_HOME="$work/$bar" TOLMAR_VIEWER_TIMING=$(now) timeout 300 "$bin/Pictorium" "$work/QVBENCH.TMP" 2>&1)
    echo "$out" | awk -v run="$i" -v bar="$bar" '/^(last-cell-ms|thumbnails-ms)/ {print run, bar "-" $1, $2}'
  done
done
RUNS
chmod +x "$work/runs.sh"
xvfb-run -a dbus-run-session -- "$work/runs.sh" "$bin" "$work" "$series" "$runs" >"$work/results"
median() { awk -v key="$1" '$1 > 0 && $2 == key {print $3}' "$work/results" | sort -n |
  awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]; else print 0}'; }
load=$(median hidden-last-cell-ms)
shownLoad=$(median shown-last-cell-ms)
thumbs=$(median shown-thumbnails-ms)
echo "full load, bar hidden: $load ms; bar shown: last cell $shownLoad ms, every thumbnail $thumbs ms (medians of $runs)"
# Hidden and shown ran in turn: the ratio is taken run by run, its median quoted.
awk '$1 > 0 && $2 == "hidden-last-cell-ms" {l[$1] = $3} $1 > 0 && $2 == "shown-thumbnails-ms" {t[$1] = $3}
  END {for (r in t) if (l[r] > 0) print t[r] / l[r]}' "$work/results" | sort -n |
  awk '{a[NR] = $1} END {if (NR) printf "thumbnails ready / full load, run by run: median %.2f, min %.2f, max %.2f (goal 1.5)\n", a[int((NR + 1) / 2)], a[1], a[NR]}'
fi
