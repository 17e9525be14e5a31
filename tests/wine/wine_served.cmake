# Runs drive_module_check.exe (WINDOWS) under Wine on a module the host serves: its
# gauges attached and updated, exit status 0 and nothing refused.
# Usage: cmake -DWINE= -DWINDOWS= -DMODULE= -P this
execute_process(COMMAND "${WINE}" "${WINDOWS}" "${MODULE}" TIMEOUT 60
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}, not 0: ${err}")
endif()
