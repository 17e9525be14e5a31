#!/usr/bin/env bash
# Builds everything, then runs the benchmarks (medians of five runs); each ends with
# one line per goal: "goal NAME: ratio R (target T)". Arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh test
# Unless the arguments choose benchmarks, the browser's, each a few figure lines: the
# Canvas executor's frame in headless Chromium against Cairo's, the GDI+ executor's
# under Wine against Cairo's, the live page's readiness, frame and updates kept up at
# x1 and x60 in each browser engine (some 70 s each), an hour's report page's readiness
# and seeks, the designer's preview given folders as large as the limits allow, and a
# day's recording opened in it.
if [ $# -eq 0 ]; then
  node bench/canvas_frame_bench.mjs build/bin/write_canvas_cases build/bin/remote_compass_bench
  WINEPREFIX="$PWD/build/tests/wine/prefix" node bench/gdiplus_frame_bench.mjs wine \
    build/windows/bin/gdiplus_frame_bench.exe build/bin/remote_compass_bench
  for engine in chromium firefox webkit; do
    BROWSER_ENGINE=$engine node bench/live_page_bench.mjs build/bin/panelhost
  done
  node bench/report_page_bench.mjs build/bin/panelhost bench/report_hour.toml
  node bench/preview_page_bench.mjs build/preview/preview.html
  node bench/page_recording_bench.mjs build/preview/preview.html
fi
./build/bin/remote_compass_bench "$@"
# The WebAssembly update against the native one, under Node (bench/web_update_bench.mjs).
./build/bin/web_update_bench "$@"
