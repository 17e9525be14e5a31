#!/usr/bin/env bash
# Configures and builds the module, the panel host and the tests into build/, with the
# Windows build in build/windows/ and the WebAssembly build in build/web/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build -j"$(nproc)"
