# Traces INPUT with the native host and with the WebAssembly host under Node, and
# compares them (compare_traces): needles within 1e-9 degrees, everything else exactly.
# KIND replay: INPUT is a flight, replayed by both (in WebAssembly, to standard output too). KIND fly: INPUT is a scenario, which
# the native host flies into a folder; the WebAssembly host replays that flight's
# inputs.csv (the module given the very same inputs: within 1e-9 degrees of the native
# trace.csv), then flies the scenario itself with --trace, its flight model's headings
# and positions through wasi-libc's sines and arctangents rather than glibc's: within
# 1e-9 degrees too.
# Usage: cmake -DNODE= -DWEB= -DNATIVE= -DCOMPARE= -DKIND=replay|fly -DINPUT= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${INPUT}" NAME)

function(compare native web label)
  execute_process(COMMAND "${COMPARE}" "${native}" "${web}" "${label} in WebAssembly"
                          "in WebAssembly" ${ARGN}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the traces differ: ${label}")
  endif()
endfunction()

function(web)
  execute_process(COMMAND "${NODE}" "${WEB}" ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "in WebAssembly, ${ARGN} failed (${rc})")
  endif()
endfunction()

if(KIND STREQUAL "fly")
  execute_process(COMMAND "${NATIVE}" fly "${INPUT}" --out "${WORK}/flown"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the native flight failed (${rc})")
  endif()
  web(replay "${WORK}/flown/inputs.csv" --trace "${WORK}/replayed.csv")
  compare("${WORK}/flown/trace.csv" "${WORK}/replayed.csv" "inputs.csv of ${name}")
  web(fly "${INPUT}" --trace "${WORK}/flown.csv")
  compare("${WORK}/flown/trace.csv" "${WORK}/flown.csv" "${name} flown")
else()
  execute_process(COMMAND "${NATIVE}" replay "${INPUT}" --trace "${WORK}/native.csv"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the native replay failed (${rc})")
  endif()
  web(replay "${INPUT}" --trace "${WORK}/web.csv")
  compare("${WORK}/native.csv" "${WORK}/web.csv" "${name}")
  # Without --trace, the same trace on standard output.
  execute_process(COMMAND "${NODE}" "${WEB}" replay "${INPUT}" OUTPUT_FILE "${WORK}/stdout.csv"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "in WebAssembly, replay to standard output failed (${rc})")
  endif()
  compare("${WORK}/native.csv" "${WORK}/stdout.csv" "${name} to standard output")
endif()
