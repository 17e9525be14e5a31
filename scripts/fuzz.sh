#!/usr/bin/env bash
# Builds the fuzzers with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/, then runs each from its committed seed corpus for FUZZ_SECONDS seconds
# (30 by default). A finding fails the run; the input that caused it is left in
# out/fuzz/, and `build-fuzz/bin/NAME_fuzzer FILE` runs it again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
seconds="${FUZZ_SECONDS:-30}"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWARNINGS_AS_ERRORS=ON -DFUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"

mkdir -p out/fuzz
status=0
for name in module flight scenario panel_file module_file; do
  # New inputs go to a scratch directory: the committed corpus stays as it is.
  scratch="$(mktemp -d)"
  log="out/fuzz/${name}.log"
  if "build-fuzz/bin/${name}_fuzzer" "$scratch" "fuzz/corpus/${name}" \
      -max_total_time="$seconds" -max_len=4096 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="out/fuzz/${name}-" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "${name}_fuzzer: ${runs} inputs in ${seconds} s, no finding"
  else
    echo "${name}_fuzzer: FINDING (log: $log)"
    grep -E "property broken|ERROR|runtime error|SUMMARY|Test unit written" "$log" || tail -n 30 "$log"
    status=1
  fi
  rm -rf "$scratch"
done
exit "$status"
