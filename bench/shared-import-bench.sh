#!/usr/bin/env bash
# Import throughput into one shared PostgreSQL archive: two workstations importing at
# once against one alone, in the same run. A private PostgreSQL 15 server on loopback
# (default settings, fsync on); two workstations set up with
# scripts/setup-database.sh --postgresql (own home folder, data sources and password
# file each). Every round times
#   single: workstation a imports a study of N images alone;
#   pair:   a and b each import another study of N images at the same time;
# throughput is images per second of wall time (pair: 2N over the time until both have
# finished). Every study is new to the archive (its own patient, study, series and image
# UIDs; small 64 x 64 CT images written by pydicom, as import reads headers only).
# Goal: the pair's throughput at least 1.6 times the single one.
#
# usage: bench/shared-import-bench.sh [BUILD_DIR] [IMAGES] [ROUNDS]
# Needs postgresql, odbc-postgresql, unixodbc and python3-pydicom (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
images=${2:-300}
rounds=${3:-5}
tolmar=$build/bin/tolmar
[ -x "$tolmar" ] || { echo "shared-import-bench: $tolmar not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmar-shared-import-bench-XXXXXX")
chmod 0755 "$work"
# shellcheck source=../tests/scripts/loopback-postgres.sh
. "$root/tests/scripts/loopback-postgres.sh"
trap 'pg_stop; rm -rf "$work"' EXIT
pg_start "$work/server"
pg_admin -d postgres -c "CREATE ROLE bench LOGIN PASSWORD 'bench-pw'" -c "CREATE DATABASE pacs OWNER bench"

on() {
  local home=$1
  shift
  env HOME="$home" ODBCINI="$home/.odbc.ini" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    TOLMAR="$tolmar" "$@"
}
for ws in a b; do
  mkdir -p "$work/$ws"
  printf '127.0.0.1:%s:pacs:bench:bench-pw\n' "$pg_port" >"$work/$ws/.pgpass"
  chmod 0600 "$work/$ws/.pgpass"
  on "$work/$ws" sh "$root/scripts/setup-database.sh" --postgresql "127.0.0.1:$pg_port" pacs bench >/dev/null
done

# The studies: one for each single run and two for each pair run.
/usr/bin/python3 - "$work/studies" "$images" "$rounds" <<'PY'
import os, struct, sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out, count, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pixels = struct.pack("<4096H", *(i % 4096 for i in range(64 * 64)))
for name in [f"single{r}" for r in range(rounds)] + [f"pair{r}{w}" for r in range(rounds) for w in "ab"]:
    folder = os.path.join(out, name)
    os.makedirs(folder)
    study, series = generate_uid(), generate_uid()
    for i in range(count):
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
        meta.MediaStorageSOPInstanceUID = generate_uid()
        meta.TransferSyntaxUID = ExplicitVRLittleEndian
        ds = Dataset()
        ds.file_meta = meta
        ds.SOPClassUID = meta.MediaStorageSOPClassUID
        ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
        ds.PatientName = "BENCH^" + name.upper()
        ds.PatientID = "B-" + name
        ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
        ds.StudyDate, ds.Modality, ds.StudyID = "20261213", "CT", name
        ds.SeriesNumber, ds.InstanceNumber = 1, i + 1
        ds.ImagePositionPatient = [0, 0, float(i)]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing, ds.SliceThickness = [0.7, 0.7], 1.0
        ds.Rows = ds.Columns = 64
        ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
        ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
        ds.RescaleIntercept, ds.RescaleSlope = -1024, 1
        ds.PixelData = pixels
        ds.is_little_endian, ds.is_implicit_VR = True, False
        ds.save_as(os.path.join(folder, f"IM{i + 1:04d}.dcm"), write_like_original=False)
PY

now() { date +%s.%N; }
import_into() {  # WORKSTATION STUDY
  on "$work/$1" "$tolmar" import "$work/studies/$2" --dsn TolmarPacs >/dev/null 2>"$work/$1-$2.log" ||
    { cat "$work/$1-$2.log" >&2; exit 1; }
}
results=$work/results
: >"$results"
for r in $(seq 0 $((rounds - 1))); do
  sync
  t0=$(now)
  import_into a "single$r"
  t1=$(now)
  sync
  t2=$(now)
  import_into a "pair${r}a" &
  pa=$!
  import_into b "pair${r}b" &
  pb=$!
  wait "$pa"
  wait "$pb"
  t3=$(now)
  echo "$r $t0 $t1 $t2 $t3" >>"$results"
done

# Every image is in the archive once.
expected=$((images * rounds * 3))
stored=$(pg_admin -d pacs -t -A -c 'SELECT COUNT(*) FROM "T_IMAGE"')
[ "$stored" = "$expected" ] || { echo "shared-import-bench: $stored images stored, $expected imported" >&2; exit 1; }

/usr/bin/python3 - "$results" "$images" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
n = int(sys.argv[2])
print("round  single s  pair s  single img/s  pair img/s  ratio")
ratios, singles, pairs = [], [], []
for r, t0, t1, t2, t3 in rows:
    single, pair = t1 - t0, t3 - t2
    rs, rp = n / single, 2 * n / pair
    ratios.append(rp / rs); singles.append(rs); pairs.append(rp)
    print(f"{int(r):5d}  {single:8.2f}  {pair:6.2f}  {rs:12.1f}  {rp:10.1f}  {rp / rs:5.2f}")
m = statistics.median(ratios)
print(f"median: single {statistics.median(singles):.1f} img/s, pair {statistics.median(pairs):.1f} img/s, "
      f"ratio {m:.2f} (min {min(ratios):.2f}, max {max(ratios):.2f}); goal at least 1.6: {'met' if m >= 1.6 else 'NOT met'}")
PY
