# Replays FLIGHT through PANEL (the compass and the tests' own modules, from
# NATIVE_GAUGES and WINDOWS_GAUGES) with the native host and with the Windows host under
# Wine, and compares the two traces; the Windows one must hold the test modules' columns.
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DFLIGHT= -DPANEL= -DNATIVE_GAUGES=
#              -DWINDOWS_GAUGES= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${NATIVE}" replay "${FLIGHT}" --panel "${PANEL}" --gauges "${NATIVE_GAUGES}"
                        --trace "${WORK}/native.csv"
                RESULT_VARIABLE rc ERROR_VARIABLE native_notes)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the native replay failed (${rc}): ${native_notes}")
endif()
execute_process(COMMAND "${WINE}" "${WINDOWS}" replay "${FLIGHT}" --panel "${PANEL}"
                        --gauges "${WINDOWS_GAUGES}" --trace "${WORK}/windows.csv"
                RESULT_VARIABLE rc ERROR_VARIABLE windows_notes)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay under Wine failed (${rc}): ${windows_notes}")
endif()
file(STRINGS "${WORK}/windows.csv" lines)
list(GET lines 0 header)
list(GET lines 1 first)
# Closed by Keys at the fourth row, its gauges disconnected and no longer updated; opened
# at the eighth, connected again.
list(GET lines 8 reopened)
string(FIND "${reopened}" "15:2 14:2 6" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the window's gauges were not disconnected and connected again: ${reopened}")
endif()
foreach(column service_probe!Probe.string1.text var_reader!Reader.string1.text every_element!Needles.needle4
               every_element!Sliders.slider2.x every_element!Moving.moving1.x key_events)
  string(FIND "${header}" "${column}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the Windows trace has no column ${column}: ${header}")
  endif()
endforeach()
# The second window, open beside the one drawn: its Watcher connected to window 3, and the
# Owner's second place connected last with its own header, both places updated.
foreach(shown "init 0 1 2:1 3:1 4 5 16 14:2 6" "KEY_SELECT_1=1" "connected 1 disconnected 0 window 3"
              "2 at 0 40 size 210 30 parameters 'second place'")
  string(FIND "${first}" "${shown}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the Windows trace's first row lacks \"${shown}\": ${first}")
  endif()
endforeach()
string(FIND "${windows_notes}" "key events the gauges triggered: KEY_SELECT_1" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the Windows host's notes lack the key events' counts: ${windows_notes}")
endif()
execute_process(COMMAND "${COMPARE}" "${WORK}/native.csv" "${WORK}/windows.csv"
                        "the panel of the test modules" "under Windows"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the traces differ")
endif()
