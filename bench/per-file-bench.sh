#!/usr/bin/env bash
# One process per file, as scripts run the tools: the 300-slice demo CT series encoded to
# lossless JPEG and decoded again, `tolmar` against DCMTK's command-line tools.
#
#   encode: tolmar convert IN OUT --layout explicit --compress JPEGLOSSLESS  vs  dcmcjpeg +e1 IN OUT
#   decode: tolmar convert IN OUT --layout explicit --compress NONE          vs  dcmdjpeg IN OUT
#           tolmar pixels IN OUT                                             vs  dcmdjpeg IN OUT
#
# Both decoders read the same files: the slices in the standard lossless JPEG syntax as
# dcmcjpeg +e1 writes them. A job is one shell loop starting one process per file; the
# jobs of a pair run one after the other (ours first in odd rounds, DCMTK's first in even
# ones), and each pair gives a ratio ours / DCMTK's of CPU time (user + sys of every
# process of the loop) and of wall time. Printed: the median over the rounds of each
# figure and of each pair's ratio, with the lowest and highest ratio. A loop starting
# /bin/true per file shows what starting a process costs by itself.
#
# usage: bench/per-file-bench.sh [BUILD_DIR] [SLICES] [ROUNDS]
#   BASELINE_TOLMAR=PATH also times another build's tolmar (e.g. before a change) on the
#   same files, against the same DCMTK runs.
# Needs dcmtk (dcmcjpeg, dcmdjpeg) and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
slices=${2:-300}
rounds=${3:-5}
build=$(cd "$build" && pwd)
tolmar=$build/bin/tolmar
baseline=${BASELINE_TOLMAR:-}

cmake --build "$build" --target tolmar Pixcodec >/dev/null
for tool in dcmcjpeg dcmdjpeg python3; do
  command -v "$tool" >/dev/null || { echo "per-file-bench: $tool is missing (apt-get install dcmtk python3)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/tolmar-per-file-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$tolmar" make-demo "$work/demo" --slices "$slices" >/dev/null
mkdir -p "$work/jpeg" "$work/out"
for f in "$work"/demo/CT/*.dcm; do dcmcjpeg +e1 "$f" "$work/jpeg/${f##*/}"; done

# job NAME: one process per file of the series, outputs into $work/out.
cat >"$work/job.sh" <<'JOB'
#!/usr/bin/env bash
set -e
job=$1 tolmar=$2 work=$3
case $job in
  true) for f in "$work"/demo/CT/*.dcm; do /bin/true "$f"; done ;;
  encode) for f in "$work"/demo/CT/*.dcm; do
      "$tolmar" convert "$f" "$work/out/${f##*/}" --layout explicit --compress JPEGLOSSLESS; done ;;
  dcmcjpeg) for f in "$work"/demo/CT/*.dcm; do dcmcjpeg +e1 "$f" "$work/out/${f##*/}"; done ;;
  decode) for f in "$work"/jpeg/*.dcm; do
      "$tolmar" convert "$f" "$work/out/${f##*/}" --layout explicit --compress NONE; done ;;
  pixels) for f in "$work"/jpeg/*.dcm; do "$tolmar" pixels "$f" "$work/out/${f##*/}.raw"; done ;;
  dcmdjpeg) for f in "$work"/jpeg/*.dcm; do dcmdjpeg "$f" "$work/out/${f##*/}"; done ;;
esac
JOB

# Prints "wall cpu" in seconds for one job.
timed() {
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f '%e %U %S' -o "$work/time" bash "$work/job.sh" "$@"
  awk '{printf "%s %.3f\n", $1, $2 + $3}' "$work/time"
}

# Correctness first: every slice decodes from DCMTK's stream to the original pixels.
bash "$work/job.sh" pixels "$tolmar" "$work"
for f in "$work"/demo/CT/*.dcm; do
  "$tolmar" pixels "$f" "$work/original.raw"
  cmp -s "$work/original.raw" "$work/out/${f##*/}.raw" || { echo "per-file-bench: ${f##*/} decodes differently" >&2; exit 1; }
done

pairs=("encode dcmcjpeg" "decode dcmdjpeg" "pixels dcmdjpeg")
: >"$work/figures"
for ((round = 1; round <= rounds; round++)); do
  echo "true - $(timed true "$tolmar" "$work")" >>"$work/figures"
  for pair in "${pairs[@]}"; do
    read -r ours theirs <<<"$pair"
    if ((round % 2)); then
      a=$(timed "$ours" "$tolmar" "$work"); b=$(timed "$theirs" "$tolmar" "$work")
    else
      b=$(timed "$theirs" "$tolmar" "$work"); a=$(timed "$ours" "$tolmar" "$work")
    fi
    echo "$ours $theirs $a $b" >>"$work/figures"
    if [ -n "$baseline" ]; then
      echo "$ours-baseline $theirs $(timed "$ours" "$baseline" "$work") $b" >>"$work/figures"
    fi
  done
done

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "$slices files, one process per file; $rounds rounds; medians (lowest - highest ratio)"
python3 - "$work/figures" "$slices" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
files = int(sys.argv[2])
label = {"true": "/bin/true", "encode": "tolmar convert --compress JPEGLOSSLESS",
         "encode-baseline": "baseline tolmar convert --compress JPEGLOSSLESS",
         "decode": "tolmar convert --compress NONE", "decode-baseline": "baseline tolmar convert --compress NONE",
         "pixels": "tolmar pixels", "pixels-baseline": "baseline tolmar pixels",
         "dcmcjpeg": "dcmcjpeg +e1", "dcmdjpeg": "dcmdjpeg"}
med = statistics.median
print(f"| job | wall s | CPU s | CPU ms per file | against | their CPU s | CPU ratio | wall ratio |")
print("|---|---|---|---|---|---|---|---|")
for job in dict.fromkeys(r[0] for r in rows):
    mine = [r for r in rows if r[0] == job]
    wall = med(float(r[2]) for r in mine); cpu = med(float(r[3]) for r in mine)
    if job == "true":
        print(f"| {label[job]} | {wall:.2f} | {cpu:.2f} | {1000 * cpu / files:.2f} | | | | |")
        continue
    theirs = med(float(r[5]) for r in mine)
    cr = [float(r[3]) / float(r[5]) for r in mine]
    wr = [float(r[2]) / float(r[4]) for r in mine]
    print(f"| {label[job]} | {wall:.2f} | {cpu:.2f} | {1000 * cpu / files:.2f} | {label[mine[0][1]]} | "
          f"{theirs:.2f} | {med(cr):.3f} ({min(cr):.3f} - {max(cr):.3f}) | "
          f"{med(wr):.3f} ({min(wr):.3f} - {max(wr):.3f}) |")
PY
