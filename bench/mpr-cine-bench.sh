#!/bin/bash
# Reconstruction and cine benchmark, in one run: one plane rebuilt from the
# 300-slice 512 x 512 demo CT series against a plain gather loop, a cine frame
# step of a 512 x 512 clip into a 1024 x 1024 cell against a minimal lookup +
# Qt scaling pipeline, and opening a 200-frame clip against a single-frame
# image (first frame painted). Usage: bench/mpr-cine-bench.sh [BUILD_DIR] [SLICES] [REPEATS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
slices=${2:-300}
repeats=${3:-21}
work=$(mktemp -d /tmp/tolmar-mpr-cine-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target tolmar mpr_cine_bench > /dev/null
"$build/bin/tolmar" make-demo "$work/demo" --slices "$slices" > /dev/null
bench=$(find "$build" -name mpr_cine_bench -type f -perm -u+x | head -1)
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -m), load $(cut -d' ' -f1 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$bench" "$work/demo/CT" "$work" "$repeats"
