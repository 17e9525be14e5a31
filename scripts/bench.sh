#!/usr/bin/env bash
# Builds everything, then runs the benchmarks (medians of five runs); each ends with
# one line per goal: "goal NAME: ratio R (target T)". Arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh test
# The Canvas executor's frame in headless Chromium against Cairo's, a figure line,
# unless the arguments choose benchmarks.
if [ $# -eq 0 ]; then
  node bench/canvas_frame_bench.mjs build/bin/write_canvas_cases build/bin/remote_compass_bench
fi
./build/bin/remote_compass_bench "$@"
# The WebAssembly update against the native one, under Node (bench/web_update_bench.mjs).
./build/bin/web_update_bench "$@"
