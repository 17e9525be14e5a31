#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a
# bounded time. Any failure stops it with a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# First the Windows host's replays under Wine against the native host's, in both x87
# modes, to show how far the needles differ; then every test.
ctest --test-dir build --output-on-failure -R '^wine\.replay' >/dev/null || true
grep -h 'largest needle difference' build/Testing/Temporary/LastTest.log | sort || true
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/sanitize.sh
bash scripts/fuzz.sh

# One line for all of it: the tests of both builds (the fuzzers found nothing, or this
# line would not be reached).
count() { ctest --test-dir "$1" -N | sed -n 's/^Total Tests: *//p'; }
echo "tests: $(( $(count build) + $(count build-sanitize) )) passed, 0 failed"
