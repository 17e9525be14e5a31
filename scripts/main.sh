#!/usr/bin/env bash
# The main job: installs what it needs (scripts/setup.sh main: the compilers, the drawing
# and command-line libraries, mingw-w64, the WebAssembly toolchain), builds panelhost and
# the module natively, the Windows .gau and the WebAssembly build the report's player runs
# on, flies the demo scenario, and prints where the .gau and the report are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh main
mkdir -p out
log=out/main-build.log
echo "main: building panelhost into build/bin/, the Windows .gau into build/windows/bin/ and the report's player into build/web/ (log: $log)"
if ! bash scripts/build.sh main >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "main: the build failed; its whole log is $log" >&2
  exit 1
fi
echo "main: flying scenarios/demo.toml into out/demo/"
./build/bin/panelhost fly scenarios/demo.toml --out out/demo
echo "gauge file: $PWD/build/windows/bin/remote_compass.gau (for the simulator's Gauges folder; docs/simmer.md says how)"
