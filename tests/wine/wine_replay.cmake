# Replays FLIGHT with the native host and with the Windows host under Wine, the
# latter in the host's own x87 mode (PRECISION "default") or with --x87-precision
# PRECISION, and compares the two traces.
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DFLIGHT= -DPRECISION= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${NATIVE}" replay "${FLIGHT}" --trace "${WORK}/native.csv"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the native replay failed (${rc})")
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
execute_process(COMMAND "${COMPARE}" "${WORK}/native.csv" "${WORK}/windows.csv"
                        "${name}, x87 ${PRECISION}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the traces differ")
endif()
