# The host installed into a prefix, the prefix moved, and every drawing command run
# from another working folder: it finds its module, scenarios and report files beside
# itself. The installed data is marked first, so a host that read the source tree's
# copies instead would fail.
#   cmake -DBUILD=dir -DWORK=dir -P relocated_install.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}/elsewhere
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}\n${out}${err}")
  endif()
endfunction()

function(expect_contains file text)
  file(READ ${file} content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: no '${text}' in it")
  endif()
endfunction()

function(expect_same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed)
file(RENAME ${WORK}/installed ${WORK}/moved)
set(prefix ${WORK}/moved)
foreach(file bin/panelhost bin/remote_compass.so share/panelhost/scenarios/demo.toml
             share/panelhost/web/index.html share/panelhost/web/uPlot.iife.min.js
             share/panelhost/web/uPlot.LICENSE)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "${file}: not installed")
  endif()
endforeach()

# Marks in the installed copies.
set(data ${prefix}/share/panelhost)
file(READ ${data}/scenarios/demo.toml demo)
string(REGEX REPLACE "^name = \"" "name = \"installed copy: " demo "${demo}")
file(WRITE ${data}/scenarios/demo.toml "${demo}")
file(APPEND ${data}/web/report.css "/* installed copy */\n")
file(APPEND ${data}/web/uPlot.min.css "/* installed copy */\n")

set(panelhost ${prefix}/bin/panelhost)
run(${panelhost} fly --out flown --frames --frame-seconds 60)
set(flown ${WORK}/elsewhere/flown)
expect_contains(${flown}/data.js "\"title\":\"installed copy: ")
expect_contains(${flown}/report.css "/* installed copy */")
expect_contains(${flown}/uPlot.min.css "/* installed copy */")
foreach(file index.html report.js uPlot.iife.min.js)
  expect_same(${flown}/${file} ${data}/web/${file})
endforeach()
if(NOT EXISTS ${flown}/frames/frame_000000.png)
  message(FATAL_ERROR "fly drew no frame")
endif()

run(${panelhost} snapshot --out snapshot.png)
if(NOT EXISTS ${WORK}/elsewhere/snapshot.png)
  message(FATAL_ERROR "snapshot wrote no picture")
endif()
run(${panelhost} render flown/inputs.csv --out pictures --every 3000)
expect_same(${WORK}/elsewhere/pictures/trace.csv ${flown}/trace.csv)
if(NOT EXISTS ${WORK}/elsewhere/pictures/panel_003000.png)
  message(FATAL_ERROR "render drew no picture")
endif()
run(${panelhost} replay flown/inputs.csv --trace replayed.csv)
expect_same(${WORK}/elsewhere/replayed.csv ${flown}/trace.csv)
file(REMOVE_RECURSE ${WORK})
