# The flight recorder under Wine without a folder named: it records into "Flight
# recordings" in the user's documents folder, made there. The prefix's documents
# folder is pointed into WORK for the run (its registry's User Shell Folders) and
# pointed back after, whatever happens.
# Usage: cmake -DWINE= -DWINDOWS= -DCOMPARE= -DPANEL= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/documents")
set(flight "${WORK}/flight.csv")
file(WRITE "${flight}" "tick,time,heading,mag_heading,events\n")
foreach(i RANGE 1 40)
  math(EXPR tick "5000 + ${i}")
  set(events "")
  if(i EQUAL 1)
    set(events "click:FlightRecorder:30:32")
  elseif(i EQUAL 5)
    set(events "attach")
  endif()
  file(APPEND "${flight}" "${tick},${i}.25,1${i}.5,3${i}.125,${events}\n")
endforeach()

set(key "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders")
string(REPLACE "/" "\\" documents "Z:${WORK}/documents")
execute_process(COMMAND "${WINE}" reg add "${key}" /v Personal /t REG_EXPAND_SZ /d "${documents}" /f
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot point the prefix's documents folder into ${WORK} (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=FLIGHT_RECORDINGS_DIR
                        "${WINE}" "${WINDOWS}" replay "${flight}" --panel "${PANEL}"
                        --trace "${WORK}/trace.csv"
                RESULT_VARIABLE replayed)
execute_process(COMMAND "${WINE}" reg add "${key}" /v Personal /t REG_EXPAND_SZ
                        /d "%USERPROFILE%\\Documents" /f
                RESULT_VARIABLE restored OUTPUT_QUIET ERROR_QUIET)
if(NOT restored EQUAL 0)
  message(FATAL_ERROR "cannot point the prefix's documents folder back (${restored})")
endif()
if(NOT replayed EQUAL 0)
  message(FATAL_ERROR "the replay under Wine failed (${replayed})")
endif()

set(folder "${WORK}/documents/Flight recordings")
file(GLOB made "${folder}/flight_*.csv")
file(GLOB notes "${folder}/flight_*.txt")
list(LENGTH made count)
list(LENGTH notes noted)
if(NOT count EQUAL 1 OR NOT noted EQUAL 1)
  message(FATAL_ERROR "${folder} holds ${count} recordings and ${noted} notes, not one of each")
endif()
execute_process(COMMAND "${COMPARE}" "${flight}" "${folder}" "recorded into the documents folder"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recording differs from the flight")
endif()
