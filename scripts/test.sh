#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a
# bounded time. A build that fails or a fuzzer's finding stops it at once; failing
# tests do not stop the other build's tests, and make it end with a non-zero exit
# after the count.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "test: builds everything with the tests (scripts/setup.sh test adds GoogleTest, Wine, Chromium, Firefox, WebKitGTK" \
     "and clang), runs them natively, under Wine and with the sanitizers, then the fuzzers;" \
     "results in build/Testing/results.xml and build-sanitize/Testing/results.xml, findings in out/fuzz/"
bash scripts/build.sh test

# Each build's results as CTest writes them (JUnit), never an earlier run's.
results=(build/Testing/results.xml build-sanitize/Testing/results.xml)
rm -f "${results[@]}"
failed=0
ctest --test-dir build --output-on-failure -j"$(nproc)" --output-junit Testing/results.xml || failed=1
# The Windows host's replays under Wine against the native host's, in both x87 modes:
# how far the needles differ, from that run's log.
grep -h 'largest needle difference' build/Testing/Temporary/LastTest.log | sort || true
if ! SANITIZE_JUNIT=Testing/results.xml bash scripts/sanitize.sh; then
  [ -f build-sanitize/Testing/results.xml ] || exit 1  # the build failed: no tests ran
  failed=1
fi
bash scripts/fuzz.sh

# One line for all of it, the tests of both builds as CTest counted them: a test that
# ran and passed, one that failed or could not run (a fixture failed, a program
# missing), one skipped (its skip code, or disabled).
python3 - "${results[@]}" <<'PY'
import sys
import xml.etree.ElementTree as ET
passed = failed = skipped = 0
for path in sys.argv[1:]:
    for case in ET.parse(path).getroot().iter("testcase"):
        status = case.get("status")
        skip = case.find("skipped")
        if status == "run":
            passed += 1
        elif status == "disabled" or (skip is not None and skip.get("message", "").startswith("SKIP_")):
            skipped += 1
        else:
            failed += 1
print(f"tests: {passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
PY
exit "$failed"
