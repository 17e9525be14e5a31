# The flight recorder under Wine: the native host flies SCENARIO on PANEL (the
# compass and the recorder, pressed on and off); the Windows host replays the
# inputs.csv it wrote on the same panel, the recorder writing into a folder of its
# own; the recordings must hold the flight's rows, and the first, replayed by the
# native host, must trace what the flight showed, and render with its report.
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DSCENARIO= -DPANEL= -DPRECISION= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${NATIVE}" fly "${SCENARIO}" --panel "${PANEL}" --out "${WORK}/flown"
                        --recordings "${WORK}/native"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the native flight failed (${rc})")
endif()

set(args replay "${WORK}/flown/inputs.csv" --panel "${PANEL}" --recordings "${WORK}/windows"
         --trace "${WORK}/windows.csv")
if(NOT PRECISION STREQUAL "default")
  list(APPEND args --x87-precision ${PRECISION})
endif()
execute_process(COMMAND "${WINE}" "${WINDOWS}" ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay under Wine failed (${rc})")
endif()

execute_process(COMMAND "${COMPARE}" "${WORK}/flown/inputs.csv" "${WORK}/windows"
                        "recorded under Wine, x87 ${PRECISION}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recordings differ from the flight")
endif()

# The first recording began with the flight: replayed natively, it traces the flight.
file(GLOB recordings "${WORK}/windows/*.csv")
list(SORT recordings)
list(GET recordings 0 first)
execute_process(COMMAND "${NATIVE}" replay "${first}" --trace "${WORK}/replayed.csv"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the native replay of ${first} failed (${rc})")
endif()
file(STRINGS "${WORK}/replayed.csv" replayed)
file(STRINGS "${WORK}/flown/trace.csv" flown)
list(LENGTH replayed count)
if(count LESS 2)
  message(FATAL_ERROR "the replay of ${first} traced nothing")
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last})
  list(GET replayed ${i} a)
  list(GET flown ${i} b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "row ${i} of the replayed recording differs from the flight's trace:\n${a}\n${b}")
  endif()
endforeach()
# And drawn, with its report: the panel's pictures of it, and a record of each of
# its rows in the report's data.
execute_process(COMMAND "${NATIVE}" render "${first}" --out "${WORK}/rendered" --every 50 --report
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
file(GLOB pictures "${WORK}/rendered/panel_*.png")
list(LENGTH pictures drawn)
if(NOT rc EQUAL 0 OR drawn EQUAL 0)
  message(FATAL_ERROR "the native render of ${first} failed (${rc}, ${drawn} pictures)")
endif()
foreach(piece index.html data.js)
  if(NOT EXISTS "${WORK}/rendered/${piece}")
    message(FATAL_ERROR "the report of ${first} has no ${piece}")
  endif()
endforeach()
file(READ "${WORK}/rendered/data.js" script)
string(REGEX REPLACE "^window\\.REPORT = (.*);\n$" "\\1" data "${script}")
string(JSON records ERROR_VARIABLE bad GET "${data}" updates)
if(bad)
  message(FATAL_ERROR "the report's data of ${first} cannot be read: ${bad}")
endif()
file(STRINGS "${first}" rows)
list(LENGTH rows lines)
math(EXPR recorded "${lines} - 1")
if(NOT records EQUAL recorded)
  message(FATAL_ERROR "the report of ${first} holds ${records} records of its ${recorded} rows")
endif()
message(STATUS "${first}: ${last} updates replayed, as flown; ${drawn} pictures; a report of ${records} records")
