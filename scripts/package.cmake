# Writes the add-on a simmer downloads, OUT/remote-compass-VERSION.zip, laid out to
# be unzipped into the simulator's folder:
#   Gauges/remote_compass.gau
#   Gauges/flight_recorder.gau   the flight recorder, a gauge module of its own
#   remote_compass/install.txt   the install note, CRLF line ends
#   remote_compass/preview.html  the designer's preview: a panel folder's windows, live
#   remote_compass/panel_day.png, panel_night.png
#   remote_compass/panelhost/bin/panelhost.exe   the Windows panel host, which draws a
#                                  panel (snapshot, render, fly), with the compass it
#                                  loads by default beside it
#   remote_compass/panelhost/share/panelhost/    its data: the scenarios, the report's page
# The zip appears whole or not at all; nothing else in OUT is touched.
# GAU is the build's stripped module (build/windows/bin/remote_compass.gau); its debug
# sections stay in the build's remote_compass.debug.gau. RECORDER_GAU is the flight
# recorder's, by default flight_recorder.gau beside GAU. PREVIEW is the build's preview
# page (build/preview/preview.html, written by the WebAssembly build's module). The
# host is panelhost.exe beside GAU, its data the Windows build's share/panelhost, and
# LIVE_WASM, where given, the report's player (build/share/panelhost/web/live.wasm).
# Usage: cmake -DSOURCE=repo -DGAU=remote_compass.gau [-DRECORDER_GAU=flight_recorder.gau]
#        -DPREVIEW=preview.html [-DLIVE_WASM=live.wasm] -DOUT=dist -P this
file(STRINGS "${SOURCE}/VERSION" version LIMIT_COUNT 1)
if(NOT RECORDER_GAU)
  get_filename_component(gau_dir "${GAU}" DIRECTORY)
  set(RECORDER_GAU "${gau_dir}/flight_recorder.gau")
endif()
get_filename_component(bin_dir "${GAU}" DIRECTORY)
set(HOST "${bin_dir}/panelhost.exe")
get_filename_component(HOST_DATA "${bin_dir}/../share/panelhost" ABSOLUTE)
foreach(module "${GAU}" "${RECORDER_GAU}" "${HOST}" "${HOST_DATA}/web/index.html")
  if(NOT EXISTS "${module}")
    message(FATAL_ERROR "${module}: missing; build first (bash scripts/build.sh)")
  endif()
endforeach()
if(NOT PREVIEW)
  message(FATAL_ERROR "no preview page given (-DPREVIEW=build/preview/preview.html)")
elseif(NOT EXISTS "${PREVIEW}")
  message(FATAL_ERROR "${PREVIEW}: missing; the WebAssembly build writes it (bash scripts/build.sh main)")
endif()

# The gauge lines at the default sizes, as the simmer's guide gives them.
file(READ "${SOURCE}/docs/simmer.md" guide)
string(FIND "${guide}" "At their default sizes:" intro)
if(intro LESS 0)
  message(FATAL_ERROR "docs/simmer.md: no install lines (\"At their default sizes:\")")
endif()
string(SUBSTRING "${guide}" ${intro} -1 guide)
string(REGEX MATCH "```ini\n([^`]*)```" block "${guide}")
set(lines "${CMAKE_MATCH_1}")
string(STRIP "${lines}" GAUGE_LINES)
# And the flight recorder's line, in a block of its own.
string(FIND "${guide}" "For the [flight recorder]" recorder_intro)
if(recorder_intro LESS 0)
  message(FATAL_ERROR "docs/simmer.md: no install line of the flight recorder (\"For the [flight recorder]\")")
endif()
string(SUBSTRING "${guide}" ${recorder_intro} -1 recorder_text)
string(REGEX MATCH "```ini\n([^`]*)```" block "${recorder_text}")
string(STRIP "${CMAKE_MATCH_1}" RECORDER_LINE)
set(VERSION "${version}")

set(name "remote-compass-${version}")
set(stage "${OUT}/.${name}.staging")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/Gauges" "${stage}/remote_compass")
file(COPY_FILE "${GAU}" "${stage}/Gauges/remote_compass.gau")
file(COPY_FILE "${RECORDER_GAU}" "${stage}/Gauges/flight_recorder.gau")
file(COPY_FILE "${SOURCE}/docs/panel_day.png" "${stage}/remote_compass/panel_day.png")
file(COPY_FILE "${SOURCE}/docs/panel_night.png" "${stage}/remote_compass/panel_night.png")
file(COPY_FILE "${PREVIEW}" "${stage}/remote_compass/preview.html")
file(MAKE_DIRECTORY "${stage}/remote_compass/panelhost/bin" "${stage}/remote_compass/panelhost/share")
file(COPY_FILE "${HOST}" "${stage}/remote_compass/panelhost/bin/panelhost.exe")
file(COPY_FILE "${GAU}" "${stage}/remote_compass/panelhost/bin/remote_compass.gau")
file(COPY "${HOST_DATA}" DESTINATION "${stage}/remote_compass/panelhost/share")
if(LIVE_WASM)
  file(COPY_FILE "${LIVE_WASM}" "${stage}/remote_compass/panelhost/share/panelhost/web/live.wasm")
endif()
file(GLOB_RECURSE host_files RELATIVE "${stage}" "${stage}/remote_compass/panelhost/*")
list(SORT host_files)
configure_file("${SOURCE}/scripts/install_note.txt" "${stage}/note.lf" @ONLY)
file(READ "${stage}/note.lf" note)
string(REPLACE "\n" "\r\n" note "${note}")
file(WRITE "${stage}/remote_compass/install.txt" "${note}")
file(REMOVE "${stage}/note.lf")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf "../${name}.zip.partial" --format=zip --mtime=2000-01-01
          Gauges/remote_compass.gau Gauges/flight_recorder.gau remote_compass/install.txt
          remote_compass/preview.html remote_compass/panel_day.png remote_compass/panel_night.png
          ${host_files}
  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${stage}")
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}/${name}.zip.partial")
  message(FATAL_ERROR "cannot write the package (${rc})")
endif()
file(RENAME "${OUT}/${name}.zip.partial" "${OUT}/${name}.zip")
message(STATUS "package: ${OUT}/${name}.zip")
