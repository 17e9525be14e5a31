#!/usr/bin/env bash
# Builds everything, then runs the benchmarks (medians of five runs); the last lines
# are one per goal: "goal NAME: ratio R (target T)". Arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh test
./build/bin/remote_compass_bench "$@"
