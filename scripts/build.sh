#!/usr/bin/env bash
# scripts/build.sh [main|package|test]: configures and builds into build/. main: the
# module, the panel host and the Windows .gau (build/windows/); package: those and the
# WebAssembly build (build/web/) with the designer's preview it writes
# (build/preview/preview.html); test (the default): the tests and benchmarks too.
set -euo pipefail
cd "$(dirname "$0")/.."
purpose="${1:-test}"
bash scripts/setup.sh "$purpose"
testing=ON web=ON
[ "$purpose" = test ] || testing=OFF
[ "$purpose" = main ] && web=OFF
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON \
  -DBUILD_TESTING=$testing -DBUILD_BENCHMARKS=$testing -DWEB_BUILD_WASM=$web >/dev/null
cmake --build build -j"$(nproc)"
