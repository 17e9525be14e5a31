#!/usr/bin/env bash
# The main job: builds everything, then flies the demo scenario through the panel host
# and prints where its report is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
./build/bin/panelhost fly scenarios/demo.toml --out out/demo
