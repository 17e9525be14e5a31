# Inputs of any size, given to the Windows host under Wine: 10 GB sparse files (a
# module, a flight, a panel file its replay shows) refused naming the file and the
# limit, and the inputs of a flight with the most events an update takes, written by
# the native fly, replayed.
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DFLIGHT= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
find_program(TRUNCATE truncate REQUIRED)

set(failures "")
# Runs the Windows host with the arguments after OUT; OUT names its status and what it said.
function(run_windows out)
  execute_process(COMMAND "${WINE}" "${WINDOWS}" ${ARGN} RESULT_VARIABLE rc
                  OUTPUT_QUIET ERROR_VARIABLE stderr)
  set(${out}_rc "${rc}" PARENT_SCOPE)
  set(${out}_stderr "${stderr}" PARENT_SCOPE)
endfunction()

# name | file made sparse | expected on standard error | the host's arguments, by commas
set(cases
  "module|big.gau|big.gau: not a gauge module: larger than 256 MiB|replay,${FLIGHT},--module,FILE,--trace,${WORK}/t.csv"
  "flight|big.csv|big.csv:1:1: a line longer than 1048576 bytes|replay,FILE,--trace,${WORK}/t.csv"
  "panel|big.cfg|big.cfg: the panel file is larger than 4 MiB|replay,${FLIGHT},--panel,FILE,--trace,${WORK}/t.csv")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 expected)
  list(SUBLIST fields 3 -1 args)
  string(REPLACE "," ";" args "${args}")
  file(TOUCH "${WORK}/${file}")
  execute_process(COMMAND "${TRUNCATE}" -s 10G "${WORK}/${file}")
  list(TRANSFORM args REPLACE "^FILE$" "${WORK}/${file}")
  run_windows(r ${args})
  string(FIND "${r_stderr}" "${expected}" at)
  if(r_rc EQUAL 0 OR at EQUAL -1)
    list(APPEND failures "${name}: exit ${r_rc}, said: ${r_stderr}")
  endif()
  file(REMOVE "${WORK}/${file}")
endforeach()

# A thousand clicks in the first update: the line fly writes, replay reads.
set(scenario "[[legs]]\nkind = \"straight\"\nseconds = 2\n[start]\nlatitude = 50\nheading = 10\nspeed = 300\n")
foreach(i RANGE 1 1000)
  string(APPEND scenario "[[actions]]\nat = 0\ndo = \"click\"\ngauge = \"DMK\"\nknob = \"up\"\n")
endforeach()
file(WRITE "${WORK}/clicks.toml" "${scenario}")
execute_process(COMMAND "${NATIVE}" fly "${WORK}/clicks.toml" --out "${WORK}/flown"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  list(APPEND failures "the native flight of a thousand clicks failed (${rc})")
else()
  run_windows(r replay "${WORK}/flown/inputs.csv" --trace "${WORK}/replayed.csv")
  file(STRINGS "${WORK}/flown/trace.csv" native)
  file(STRINGS "${WORK}/replayed.csv" windows)
  list(GET native 1 nativeFirst)
  list(GET windows 1 windowsFirst)
  if(NOT r_rc EQUAL 0 OR NOT nativeFirst STREQUAL windowsFirst)
    list(APPEND failures "a thousand clicks replayed: exit ${r_rc}, ${r_stderr}")
  endif()
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every input case holds under Wine")
