#!/usr/bin/env bash
# scripts/build.sh [main|test]: configures and builds into build/. main: the module, the
# panel host, the Windows .gau (build/windows/) and the WebAssembly build (build/web/)
# the report's panel runs on; test (the default): the tests and benchmarks too.
set -euo pipefail
cd "$(dirname "$0")/.."
purpose="${1:-test}"
bash scripts/setup.sh "$purpose"
testing=ON
[ "$purpose" = main ] && testing=OFF
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON \
  -DBUILD_TESTING=$testing -DBUILD_BENCHMARKS=$testing -DWEB_BUILD_WASM=ON >/dev/null
cmake --build build -j"$(nproc)"
