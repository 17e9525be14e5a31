# A panel of the compass beside the tests' own modules (gauges without callbacks,
# bitmaps in every form) and beside modules that cannot be served (one missing, a
# file that is no gauge module, one refused for its records, one for a bitmap it
# lacks): the Windows host under Wine replays FLIGHT and flies SCENARIO through it,
# saying which are not served and why, its traces the native host's over the same
# panel; and lists it with the served gauges drawn. Each host's gauges folder is
# made in WORK from its build's modules: GAUGES and CRAFTED (".gau"), NATIVE_GAUGES
# and NATIVE_CRAFTED (".so").
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DGAUGES= -DCRAFTED= -DNATIVE_GAUGES=
#              -DNATIVE_CRAFTED= -DSCENARIO= -DFLIGHT= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/panel.cfg" "[Window00]
gauge00=remote_compass!DMK,          0,   0
gauge01=remote_compass!DGMK,       310,   0
gauge02=remote_compass!VykKorrLamp, 620, 80
gauge03=remote_compass!DGMK_SoglKey, 620, 170
gauge04=without_callbacks!Plain,   700,  40
gauge05=without_callbacks!Quiet,   700, 120
gauge06=bitmap_depths!Depths,      700, 200
gauge07=not_a_module!Gauge,        800,  40
gauge08=child_list_loop!Loop,      800, 120
gauge09=missing_bitmap!Counted,    800, 200
gauge10=nowhere!Else,              800, 280
")
foreach(host native windows)
  if(host STREQUAL "native")
    set(from "${NATIVE_GAUGES}")
    set(crafted "${NATIVE_CRAFTED}")
    set(extension ".so")
  else()
    set(from "${GAUGES}")
    set(crafted "${CRAFTED}")
    set(extension ".gau")
  endif()
  set(folder "${WORK}/${host}-gauges")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY "${from}/without_callbacks${extension}" "${from}/bitmap_depths${extension}"
            "${crafted}/child_list_loop${extension}" "${crafted}/missing_bitmap${extension}"
       DESTINATION "${folder}")
  file(WRITE "${folder}/not_a_module${extension}" "text, not a gauge module")
endforeach()

# Exit status 0, and standard error naming exactly the modules not served.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: exit status ${rc}: ${err}")
  endif()
  foreach(unserved not_a_module child_list_loop missing_bitmap)
    string(FIND "${err}" "${unserved} is not served (" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: nothing said of ${unserved}: ${err}")
    endif()
  endforeach()
  if(err MATCHES "(without_callbacks|bitmap_depths|remote_compass) is not served")
    message(FATAL_ERROR "${what}: a module not served that is: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(panel --panel "${WORK}/panel.cfg")
set(native_gauges --gauges "${WORK}/native-gauges")
set(windows_gauges --gauges "${WORK}/windows-gauges")
run("the native replay" "${NATIVE}" replay "${FLIGHT}" ${panel} ${native_gauges}
    --trace "${WORK}/native-replay.csv")
run("the replay under Wine" "${WINE}" "${WINDOWS}" replay "${FLIGHT}" ${panel} ${windows_gauges}
    --trace "${WORK}/windows-replay.csv")
run("the native flight" "${NATIVE}" fly "${SCENARIO}" ${panel} ${native_gauges} --out "${WORK}/flown")
run("the flight under Wine" "${WINE}" "${WINDOWS}" fly "${SCENARIO}" ${panel} ${windows_gauges}
    --out "${WORK}/windows-flown")
foreach(pair "native-replay.csv;windows-replay.csv;replay" "flown/trace.csv;windows-flown/trace.csv;flight")
  list(GET pair 0 native)
  list(GET pair 1 windows)
  list(GET pair 2 what)
  execute_process(COMMAND "${COMPARE}" "${WORK}/${native}" "${WORK}/${windows}" "the panel's ${what}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${what}'s traces differ")
  endif()
endforeach()
run("the listing under Wine" "${WINE}" "${WINDOWS}" panel "${WORK}/panel.cfg" ${windows_gauges})
foreach(gauge without_callbacks!Plain without_callbacks!Quiet bitmap_depths!Depths)
  string(REGEX MATCH "${gauge} at [^\n]*, drawn\n" drawn "${out}")
  if(drawn STREQUAL "")
    message(FATAL_ERROR "${gauge} is not listed as drawn: ${out}")
  endif()
endforeach()
