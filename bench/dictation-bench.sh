#!/usr/bin/env bash
# Dictation under a busy user-interface thread, on a private PulseAudio
# server: a minute (or SECONDS) of recording at 125 ms buffers through
# QtMultimedia while the main thread computes, then the same with an idle
# main thread; meanwhile PulseAudio's own recorder parecord records the same
# source. The sound is a 16-bit counter, so a lost buffer shows as a break.
# Prints every gap figure and the ratios (busy / idle longest gap; our samples
# / parecord's).
#
# usage: bench/dictation-bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
work=$(mktemp -d /tmp/tolmar-dictation-bench-XXXXXX)
pulse_pid=
player_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target tolmar_reporter_audio -j2 >/dev/null
lib() { find "$build" -name "lib$1.a" | head -1; }
c++ -O2 -fPIC -std=c++20 -I"$root" "$root/bench/dictation/DictationBench.cpp" -o "$work/dictation-bench" \
  -Wl,--start-group "$(lib tolmar_reporter_audio)" "$(lib tolmar_reporter)" "$(lib tolmar_database)" \
  "$(lib tolmar_suite)" "$(lib tolmar_dicom)" -Wl,--end-group \
  $(pkg-config --cflags --libs Qt6Multimedia Qt6Gui Qt6Sql Qt6DBus) -lodbc -ldcmdata -loflog -lofstd -ljpeg -lz -ldl -lpthread

cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix socket=$work/native auth-anonymous=1
load-module module-null-sink sink_name=tone rate=8000 channels=1 format=s16le
load-module module-null-sink sink_name=speaker rate=8000 channels=1 format=s16le
load-module module-remap-source master=tone.monitor source_name=microphone channels=1
set-default-sink speaker
set-default-source microphone
PA
HOME=$work XDG_RUNTIME_DIR=$work pulseaudio -n -F "$work/server.pa" --exit-idle-time=-1 --daemonize=no \
  --use-pid-file=no --disable-shm=yes --log-target=stderr 2>"$work/pulse.log" &
pulse_pid=$!
export PULSE_SERVER=unix:$work/native
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done

"$work/dictation-bench" --make-ramp "$work/ramp.wav" $((2 * seconds + 30))
paplay --device=tone "$work/ramp.wav" &
player_pid=$!
sleep 1

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
mkdir -p "$work/sounds"
parecord --device=microphone --rate=8000 --channels=1 --format=s16le --raw "$work/parecord.raw" &
parecord_pid=$!
"$work/dictation-bench" "$seconds" busy "$work/sounds" >"$work/busy.txt"
kill -INT "$parecord_pid"; wait "$parecord_pid" 2>/dev/null || true
"$work/dictation-bench" "$seconds" idle "$work/sounds" >"$work/idle.txt"
cat "$work/busy.txt" "$work/idle.txt"

echo "parecord (same source, during the busy run, started before and stopped after it):"
"$work/dictation-bench" --check-raw "$work/parecord.raw" | sed 's/^/  /'
value() { awk -v k="$2" '$1 == k {print $2}' "$1"; }
awk -v b="$(value "$work/busy.txt" longest-gap-ms)" -v i="$(value "$work/idle.txt" longest-gap-ms)" \
  'BEGIN { printf "ratio longest gap busy / idle: %.2f\n", b / i }'
