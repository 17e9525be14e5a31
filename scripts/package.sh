#!/usr/bin/env bash
# Builds, then writes dist/remote-compass-VERSION.zip: the gauge files, the compass and
# the flight recorder (stripped of their debug sections by the build), the install note for a simmer,
# the designer's preview page (from the WebAssembly build) and the Windows panel host with
# its data, laid out as the simulator's add-ons are (scripts/package.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh main
mkdir -p dist
cmake -DSOURCE="$PWD" -DGAU="$PWD/build/windows/bin/remote_compass.gau" \
  -DRECORDER_GAU="$PWD/build/windows/bin/flight_recorder.gau" \
  -DPREVIEW="$PWD/build/preview/preview.html" -DLIVE_WASM="$PWD/build/share/panelhost/web/live.wasm" \
  -DOUT="$PWD/dist" \
  -P scripts/package.cmake
