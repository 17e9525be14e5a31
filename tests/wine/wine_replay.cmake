# Replays FLIGHT with the native host and with the Windows host under Wine, the
# latter in the host's own x87 mode (PRECISION "default") or with --x87-precision
# PRECISION, and compares the two traces. Given SCENARIO instead of FLIGHT, the
# native host flies it and the Windows host replays the inputs.csv it wrote, to
# compare with the trace.csv it wrote.
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DFLIGHT=|-DSCENARIO= -DPRECISION= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

if(SCENARIO)
  execute_process(COMMAND "${NATIVE}" fly "${SCENARIO}" --out "${WORK}/flown"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the native flight failed (${rc})")
  endif()
  set(FLIGHT "${WORK}/flown/inputs.csv")
  file(COPY_FILE "${WORK}/flown/trace.csv" "${WORK}/native.csv")
else()
  execute_process(COMMAND "${NATIVE}" replay "${FLIGHT}" --trace "${WORK}/native.csv"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the native replay failed (${rc})")
  endif()
endif()

set(args replay "${FLIGHT}" --trace "${WORK}/windows.csv")
if(NOT PRECISION STREQUAL "default")
  list(APPEND args --x87-precision ${PRECISION})
endif()
execute_process(COMMAND "${WINE}" "${WINDOWS}" ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay under Wine failed (${rc})")
endif()

get_filename_component(name "${FLIGHT}" NAME)
if(SCENARIO)
  get_filename_component(flown "${SCENARIO}" NAME)
  set(name "${name} of ${flown}")
endif()
execute_process(COMMAND "${COMPARE}" "${WORK}/native.csv" "${WORK}/windows.csv"
                        "${name}, x87 ${PRECISION}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the traces differ")
endif()
