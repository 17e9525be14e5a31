#!/usr/bin/env bash
# Builds the module, the panel host and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
# GCC links the sanitizers' runtime into the module too, as its link (-z defs) needs.
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWARNINGS_AS_ERRORS=ON -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp"
# SANITIZE_JUNIT: a file (relative to build-sanitize/) for the results in JUnit form.
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" \
  ${SANITIZE_JUNIT:+--output-junit "$SANITIZE_JUNIT"}
