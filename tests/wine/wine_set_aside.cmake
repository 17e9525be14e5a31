# The Windows host under Wine replaying a panel of the compass and a gauge that makes
# its tree a loop at its tenth update (tests/gauges/rewriter): the rewriter is set
# aside with a note saying when and why, and the compass's trace is written whole.
# Usage: cmake -DWINE= -DWINDOWS= -DGAUGES= -DFLIGHT= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/panel.cfg"
  "[Window00]\ngauge00=remote_compass!DMK, 0, 0\ngauge01=rewriter!Rewriter, 620, 0, 64, 32\n")
execute_process(COMMAND "${WINE}" "${WINDOWS}" replay "${FLIGHT}" --trace "${WORK}/trace.csv"
                        --panel "${WORK}/panel.cfg" --gauges "${GAUGES}"
                TIMEOUT 120 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}, not 0: ${err}")
endif()
set(note "rewriter.gau: gauge 0 (Rewriter): element list entry 0, child 0, child 0 leads back to element list entry 0, child 0: its child lists loop, after the gauge rewrote its records; refused at update 10: its gauges are not called again and are drawn as outlines")
string(FIND "${err}" "${note}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected \"${note}\", got: ${err}")
endif()
file(STRINGS "${WORK}/trace.csv" rows)
file(STRINGS "${FLIGHT}" flight)
list(LENGTH rows traced)
list(LENGTH flight given)
if(NOT traced EQUAL given)
  message(FATAL_ERROR "${traced} trace lines for the flight's ${given}")
endif()
