# A recording's report: the native host flies SCENARIO on PANEL with the flight
# recorder pressed on, then renders the recording with its report into OUT, and the
# same with values beyond what a simulator serves into OUT-absurd.
# Usage: cmake -DPANELHOST= -DSCENARIO= -DPANEL= -DWORK= -DOUT= -P this
file(REMOVE_RECURSE "${WORK}" "${OUT}" "${OUT}-absurd")
execute_process(COMMAND "${PANELHOST}" fly "${SCENARIO}" --panel "${PANEL}" --out "${WORK}/flown"
                        --recordings "${WORK}/recordings"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the flight failed (${rc})")
endif()
file(GLOB recordings "${WORK}/recordings/*.csv")
list(LENGTH recordings count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${count} recordings, not one")
endif()
execute_process(COMMAND "${PANELHOST}" render ${recordings} --out "${OUT}" --every 180 --report
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the render of ${recordings} failed (${rc})")
endif()

# The same recording with values no simulator serves on some rows: no time, an
# infinite magnetic heading. Its report must still open, and the player move.
file(STRINGS ${recordings} rows)
foreach(row RANGE 170 190 2)
  list(GET rows ${row} line)
  string(REGEX REPLACE "^([^,]*),[^,]*," "\\1,nan," line "${line}")
  list(REMOVE_AT rows ${row})
  list(INSERT rows ${row} "${line}")
endforeach()
foreach(row RANGE 2000 2005)
  list(GET rows ${row} line)
  string(REGEX REPLACE "^([^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,)[^,]*" "\\1inf" line "${line}")
  list(REMOVE_AT rows ${row})
  list(INSERT rows ${row} "${line}")
endforeach()
list(JOIN rows "\n" text)
file(WRITE "${WORK}/absurd.csv" "${text}\n")
execute_process(COMMAND "${PANELHOST}" render "${WORK}/absurd.csv" --out "${OUT}-absurd" --every 180 --report
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the render of ${WORK}/absurd.csv failed (${rc})")
endif()
