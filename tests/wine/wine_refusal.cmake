# Runs the Windows host under Wine on a crafted module and checks that it refuses
# it: exit status 1 and "MODULE: EXPECTED" among what it says, no trace. WINDOWS is
# panelhost.exe, which replays FLIGHT, or drive_module_check.exe, which drives the
# module alone.
# Usage: cmake -DWINE= -DWINDOWS= -DFLIGHT= -DMODULE= -DEXPECTED=|-DMESSAGE= -P this
get_filename_component(driver "${WINDOWS}" NAME)
if(driver STREQUAL "panelhost.exe")
  set(arguments replay "${FLIGHT}" --module "${MODULE}")
else()
  set(arguments "${MODULE}")
endif()
execute_process(COMMAND "${WINE}" "${WINDOWS}" ${arguments} TIMEOUT 60
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, not 1 (a crash is not 1): ${err}")
endif()
# MESSAGE, when given, is the whole message expected instead.
if(NOT DEFINED MESSAGE)
  set(MESSAGE "${MODULE}: ${EXPECTED}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected \"${MESSAGE}\", got: ${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "a trace of a refused module: ${out}")
endif()
