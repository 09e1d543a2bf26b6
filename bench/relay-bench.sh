#!/usr/bin/env bash
# Retrieving a study from a DICOM archive through the Relayhouse, side by side in one run:
#   A: `tolmar relay 20 ORTHANC ...` - the viewer's load: C-GET of the 300-slice demo CT
#      series from Orthanc on loopback into the image folder, every file filed in the
#      database, the file list answered (the server already running, as on a workstation);
#   B: DCMTK's `getscu` of the same study into a folder (receive, write, nothing more).
# The timed runs load a study that is here already (files replaced, rows found); the
# first load of each, into an empty folder and database, is timed once beforehand.
# Farm-bench runs A and B in turn and takes the ratio A/B pair by pair.
# Goal: within 1.2 times getscu. Figures go to bench/RESULTS.md.
#
# usage: bench/relay-bench.sh [BUILD_DIR] [SLICES] [RUNS]
# Needs orthanc, dcmtk, dbus, unixodbc and libsqliteodbc (scripts/install-deps.sh) and
# farm-bench.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
slices=${2:-300}
runs=${3:-5}
tolmar=$build/bin/tolmar

cmake --build "$build" --target tolmar Relayhouse -j2 >/dev/null
work=$(mktemp -d /tmp/tolmar-relay-bench-XXXXXX)
orthanc_pid=""
cleanup() {
  if [ -n "$orthanc_pid" ]; then kill "$orthanc_pid" 2>/dev/null || true; wait "$orthanc_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
dicom_port=$(free_port)
http_port=$(free_port)

"$tolmar" make-demo "$work/demo" --slices "$slices" >/dev/null
series="$work/demo/CT"
study=$(dcmdump -q +P 0020,000d "$series/IM0001.dcm" | sed -e 's/.*\[\(.*\)\].*/\1/')

mkdir -p "$work/orthanc"
cat >"$work/orthanc/orthanc.json" <<JSON
{ "Name": "relay-bench", "StorageDirectory": "$work/orthanc/storage", "IndexDirectory": "$work/orthanc/index",
  "HttpServerEnabled": false, "HttpPort": $http_port, "DicomAet": "ORTHANC", "DicomPort": $dicom_port,
  "DicomCheckCalledAet": false, "DicomAlwaysAllowStore": true, "DicomAlwaysAllowFind": true,
  "DicomAlwaysAllowGet": true, "Plugins": [], "SaveJobs": false, "StorageCompression": false }
JSON
/usr/sbin/Orthanc "$work/orthanc/orthanc.json" >"$work/orthanc/log.txt" 2>&1 &
orthanc_pid=$!
for _ in $(seq 1 100); do
  if echoscu -aec ORTHANC 127.0.0.1 "$dicom_port" 2>/dev/null; then break; fi
  sleep 0.1
done
storescu -aec ORTHANC +sd 127.0.0.1 "$dicom_port" "$series"

# A private database and image folder for the Relayhouse, and the archive as a device.
export ODBCINI=$work/odbc.ini
printf '[TolmarPacs]\nDriver=SQLite3\nDatabase=%s\nTimeout=60000\nJournalMode=WAL\nSyncPragma=NORMAL\n' \
  "$work/pacs.db" >"$ODBCINI"
export TOLMAR_RELAY_CONFIG=$work/relay.ini
printf '[Trelmnd4.0]\r\nAE TITLE=BENCH\r\nIMAGE FOLDER=%s\r\nDICOM TIMEOUT=60\r\n' "$work/images" >"$TOLMAR_RELAY_CONFIG"
"$tolmar" db init >/dev/null
"$tolmar" device add ORTHANC --dicom "ORTHANC@127.0.0.1:$dicom_port" >/dev/null
mkdir -p "$work/getscu"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "series: $slices slices, $(du -sh "$series" | cut -f1)"
dbus-run-session --config-file="$build/dbus/session.conf" -- bash -c "
  set -e
  # The first load starts the server and files every slice anew (new files, new rows);
  # it must give every slice. Timed once each, as the cold case.
  '$tolmar' relay 2 ORTHANC '' '' '' --wait 600 >/dev/null
  start=\$(date +%s.%N)
  count=\$('$tolmar' relay 20 ORTHANC '' ';~;;~;OBJECT_UID=$study' STUDY --wait 600 | grep -o ';~;' | wc -l)
  middle=\$(date +%s.%N)
  [ \"\$count\" = '$slices' ] || { echo \"relay answered \$count files, not $slices\" >&2; exit 1; }
  getscu -S -aec ORTHANC -od '$work/getscu' 127.0.0.1 $dicom_port -k 0008,0052=STUDY -k 0020,000D=$study
  end=\$(date +%s.%N)
  [ \"\$(ls '$work/getscu' | wc -l)\" = '$slices' ] || { echo 'getscu did not retrieve every slice' >&2; exit 1; }
  awk -v a=\$start -v b=\$middle -v c=\$end 'BEGIN { printf \"cold, once each: relay %.2f s (server already started), getscu %.2f s\\n\", b - a, c - b }'
  farm-bench -n $runs --timeout 1800 \
    --vs \"getscu -S -aec ORTHANC -od $work/getscu 127.0.0.1 $dicom_port -k 0008,0052=STUDY -k 0020,000D=$study\" \
    -- '$tolmar' relay 20 ORTHANC '' ';~;;~;OBJECT_UID=$study' STUDY --wait 600
" 2>&1 | grep -v "dbus-daemon\|^Relayhouse: "
