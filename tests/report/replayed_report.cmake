# A recording's report: the native host flies SCENARIO on PANEL with the flight
# recorder pressed on, then renders the recording with its report into OUT.
# Usage: cmake -DPANELHOST= -DSCENARIO= -DPANEL= -DWORK= -DOUT= -P this
file(REMOVE_RECURSE "${WORK}" "${OUT}")
execute_process(COMMAND "${PANELHOST}" fly "${SCENARIO}" --panel "${PANEL}" --out "${WORK}/flown"
                        --frame-seconds 1000 --recordings "${WORK}/recordings"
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
