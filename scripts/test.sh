#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/sanitize.sh
bash scripts/fuzz.sh
