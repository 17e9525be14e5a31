#!/usr/bin/env bash
# Builds everything, then runs the benchmarks (medians of five runs); each ends with
# one line per goal: "goal NAME: ratio R (target T)". Arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/bin/remote_compass_bench "$@"
# The WebAssembly update against the native one, under Node (bench/web_update_bench.mjs).
./build/bin/web_update_bench "$@"
