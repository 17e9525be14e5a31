# Writes the package, unzips it into a folder laid out like the simulator's (FS9.exe,
# Gauges with another maker's gauge, an aircraft's panel folder), checks what landed
# where, that the .gau is the stripped one and the preview the one built, and the install
# note's CRLF line ends,
# and replays FLIGHT through the Windows host with the module from the simulator's
# Gauges folder, against the native replay.
# Usage: cmake -DSOURCE= -DGAU= -DPREVIEW= -DOBJDUMP= -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DFLIGHT= -DWORK=
#        -P this
file(REMOVE_RECURSE "${WORK}")
set(sim "${WORK}/Microsoft Games/Flight Simulator 9")
file(MAKE_DIRECTORY "${WORK}/dist" "${sim}/Gauges" "${sim}/Aircraft/Demo/panel")
file(WRITE "${sim}/FS9.exe" "")
file(WRITE "${sim}/Gauges/other_maker.gau" "another maker's gauges")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DGAU=${GAU} -DPREVIEW=${PREVIEW} -DOUT=${WORK}/dist
                        -P ${SOURCE}/scripts/package.cmake RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packaging failed (${rc})")
endif()
file(STRINGS "${SOURCE}/VERSION" version LIMIT_COUNT 1)
file(GLOB written RELATIVE "${WORK}/dist" "${WORK}/dist/*")
if(NOT written STREQUAL "remote-compass-${version}.zip")
  message(FATAL_ERROR "dist holds ${written}, not remote-compass-${version}.zip alone")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${WORK}/dist/remote-compass-${version}.zip"
                WORKING_DIRECTORY "${sim}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "unzipping failed (${rc})")
endif()
file(GLOB_RECURSE landed RELATIVE "${sim}" "${sim}/*")
list(FILTER landed EXCLUDE REGEX "^remote_compass/panelhost/share/")
list(SORT landed)
set(expected Aircraft/Demo/panel FS9.exe Gauges/flight_recorder.gau Gauges/other_maker.gau
             Gauges/remote_compass.gau remote_compass/install.txt remote_compass/panel_day.png remote_compass/panel_night.png
             remote_compass/panelhost/bin/panelhost.exe remote_compass/panelhost/bin/remote_compass.gau
             remote_compass/preview.html)
list(REMOVE_ITEM landed Aircraft/Demo/panel)
list(REMOVE_ITEM expected Aircraft/Demo/panel)
if(NOT landed STREQUAL expected)
  message(FATAL_ERROR "unzipped into the simulator's folder: ${landed}\nexpected: ${expected}")
endif()
# The designer's preview, as the build wrote it.
file(SHA256 "${PREVIEW}" built)
file(SHA256 "${sim}/remote_compass/preview.html" installed)
if(NOT built STREQUAL installed)
  message(FATAL_ERROR "the installed preview.html is not the one built")
endif()
get_filename_component(gau_dir "${GAU}" DIRECTORY)
foreach(module remote_compass flight_recorder)
  file(SHA256 "${gau_dir}/${module}.gau" built)
  file(SHA256 "${sim}/Gauges/${module}.gau" installed)
  if(NOT built STREQUAL installed)
    message(FATAL_ERROR "the installed ${module}.gau is not the one built")
  endif()
  # What ships carries no debug sections or symbols: those stay in the build's .debug.gau.
  execute_process(COMMAND "${OBJDUMP}" -h "${sim}/Gauges/${module}.gau"
                  OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT sections MATCHES "\\.text")
    message(FATAL_ERROR "${OBJDUMP} -h of the installed ${module}.gau failed (${rc})")
  endif()
  if(sections MATCHES "\\.debug_|\\.gnu_debug")
    message(FATAL_ERROR "the installed ${module}.gau carries debug sections:\n${sections}")
  endif()
endforeach()

# The note: CRLF everywhere, and the gauge lines a simmer copies, which the panel reader takes.
# (Read as bytes: file(READ) takes the CRs out of text.)
file(READ "${sim}/remote_compass/install.txt" hex HEX)
string(REGEX REPLACE "(..)" "\\1;" bytes "${hex}")
set(previous "")
set(lines_ending 0)
foreach(byte IN LISTS bytes)
  if(byte STREQUAL "0a")
    if(NOT previous STREQUAL "0d")
      message(FATAL_ERROR "install.txt has a line ending in a bare LF")
    endif()
    math(EXPR lines_ending "${lines_ending} + 1")
  elseif(previous STREQUAL "0d")
    message(FATAL_ERROR "install.txt has a bare CR")
  endif()
  set(previous "${byte}")
endforeach()
if(lines_ending LESS 20)
  message(FATAL_ERROR "install.txt has only ${lines_ending} lines")
endif()
file(READ "${sim}/remote_compass/install.txt" note)
string(REGEX MATCHALL "gauge0[0-9]=remote_compass![A-Za-z_]+,[^\r\n]*" lines "${note}")
list(LENGTH lines count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "install.txt gives ${count} gauge lines, not 4")
endif()
if(NOT note MATCHES "gauge0[0-9]=flight_recorder!FlightRecorder,")
  message(FATAL_ERROR "install.txt gives no line of the flight recorder")
endif()
if(NOT note MATCHES "preview\\.html")
  message(FATAL_ERROR "install.txt says nothing of preview.html")
endif()
list(JOIN lines "\r\n" panel)
file(WRITE "${sim}/Aircraft/Demo/panel/panel.cfg" "[Window00]\r\n${panel}\r\n")
execute_process(COMMAND "${NATIVE}" panel "${sim}/Aircraft/Demo/panel/panel.cfg"
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
string(REGEX MATCHALL "ours, drawn" ours "${listing}")
list(LENGTH ours drawn)
if(NOT rc EQUAL 0 OR NOT drawn EQUAL 4)
  message(FATAL_ERROR "the note's gauge lines in a panel.cfg:\n${listing}")
endif()

# The designer's panel drawn by the installed host, as the note says: every gauge
# drawn, none an outline.
execute_process(COMMAND "${WINE}" remote_compass/panelhost/bin/panelhost.exe snapshot
                        --panel Aircraft/Demo/panel/panel.cfg --gauges Gauges --out "${WORK}/designer.png"
                WORKING_DIRECTORY "${sim}" RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/designer.png" OR said MATCHES "outline")
  message(FATAL_ERROR "the installed panelhost.exe's snapshot (${rc}): ${said}")
endif()
if(NOT note MATCHES "panelhost\\.exe snapshot --panel [^\r\n]*--gauges")
  message(FATAL_ERROR "install.txt does not say how to draw a panel with panelhost.exe")
endif()

# A flight replayed with the module from the simulator's Gauges folder.
execute_process(COMMAND "${NATIVE}" replay "${FLIGHT}" --trace "${WORK}/native.csv" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the native replay failed (${rc})")
endif()
execute_process(COMMAND "${WINE}" "${WINDOWS}" replay "${FLIGHT}" --trace "${WORK}/windows.csv"
                        --module "${sim}/Gauges/remote_compass.gau" --x87-precision 24
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay under Wine with the installed module failed (${rc})")
endif()
execute_process(COMMAND "${COMPARE}" "${WORK}/native.csv" "${WORK}/windows.csv"
                        "installed package, x87 24" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the traces differ")
endif()
