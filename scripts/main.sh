#!/usr/bin/env bash
# The main job: builds everything, then replays the sample flight through the panel host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
mkdir -p out
./build/bin/panelhost replay flights/sample.csv --trace out/sample_trace.csv
