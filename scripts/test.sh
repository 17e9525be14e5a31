#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The Windows host's replays under Wine against the native host's, in both x87 modes.
grep -h 'largest needle difference' build/Testing/Temporary/LastTest.log | sort || true
