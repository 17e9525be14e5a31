#!/usr/bin/env bash
# scripts/build.sh [main|test]: configures and builds into build/. main: the module, the
# panel host and the Windows .gau (build/windows/); test (the default): the tests and
# benchmarks too, and the WebAssembly build (build/web/).
set -euo pipefail
cd "$(dirname "$0")/.."
purpose="${1:-test}"
bash scripts/setup.sh "$purpose"
testing=ON
[ "$purpose" = main ] && testing=OFF
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON \
  -DBUILD_TESTING=$testing -DBUILD_BENCHMARKS=$testing -DWEB_BUILD_WASM=$testing >/dev/null
cmake --build build -j"$(nproc)"
