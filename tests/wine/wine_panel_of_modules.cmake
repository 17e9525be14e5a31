# A panel of the compass beside the tests' own modules (gauges without callbacks,
# bitmaps in every form), from the Windows build's gauges folder
# GAUGES: the Windows host under Wine replays FLIGHT and flies SCENARIO through it,
# refusing nothing, its traces the native host's over the same panel (NATIVE_GAUGES),
# and lists it with every gauge drawn.
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DGAUGES= -DNATIVE_GAUGES= -DSCENARIO= -DFLIGHT= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/panel.cfg" "[Window00]
gauge00=remote_compass!DMK,          0,   0
gauge01=remote_compass!DGMK,       310,   0
gauge02=remote_compass!VykKorrLamp, 620, 80
gauge03=remote_compass!DGMK_SoglKey, 620, 170
gauge05=without_callbacks!Plain,   700,  40
gauge06=without_callbacks!Quiet,   700, 120
gauge07=bitmap_depths!Depths,      700, 200
")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: exit status ${rc}: ${err}")
  endif()
  if(err MATCHES "not served|refused")
    message(FATAL_ERROR "${what}: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(panel --panel "${WORK}/panel.cfg")
run("the native replay" "${NATIVE}" replay "${FLIGHT}" ${panel} --gauges "${NATIVE_GAUGES}"
    --trace "${WORK}/native-replay.csv")
run("the replay under Wine" "${WINE}" "${WINDOWS}" replay "${FLIGHT}" ${panel} --gauges "${GAUGES}"
    --trace "${WORK}/windows-replay.csv")
run("the native flight" "${NATIVE}" fly "${SCENARIO}" ${panel} --gauges "${NATIVE_GAUGES}"
    --out "${WORK}/flown")
run("the flight under Wine" "${WINE}" "${WINDOWS}" fly "${SCENARIO}" ${panel} --gauges "${GAUGES}"
    --trace "${WORK}/windows-fly.csv")
foreach(pair "native-replay.csv;windows-replay.csv;replay" "flown/trace.csv;windows-fly.csv;flight")
  list(GET pair 0 native)
  list(GET pair 1 windows)
  list(GET pair 2 what)
  execute_process(COMMAND "${COMPARE}" "${WORK}/${native}" "${WORK}/${windows}" "the panel's ${what}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${what}'s traces differ")
  endif()
endforeach()
run("the listing under Wine" "${WINE}" "${WINDOWS}" panel "${WORK}/panel.cfg" --gauges "${GAUGES}")
foreach(gauge without_callbacks!Plain without_callbacks!Quiet bitmap_depths!Depths)
  string(REGEX MATCH "${gauge} at [^\n]*, drawn\n" drawn "${out}")
  if(drawn STREQUAL "")
    message(FATAL_ERROR "${gauge} is not listed as drawn: ${out}")
  endif()
endforeach()
