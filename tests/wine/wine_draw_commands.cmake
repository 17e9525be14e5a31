# The Windows host's drawing commands under Wine beside the native host's: snapshot
# (by day, by night, and with --compare), render of a flight with its report, and
# fly with --frames and its report, each writing what the native one writes, its
# pictures of the same sizes, and its traces the same. (What the pictures show is
# compared with Cairo's by gdiplus_in_browser.mjs.)
# Usage: cmake -DWINE= -DNATIVE= -DWINDOWS= -DCOMPARE= -DFLIGHT= -DSCENARIO= -DWORK= -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/native" "${WORK}/windows")

function(both what)
  execute_process(COMMAND "${NATIVE}" ${ARGN} WORKING_DIRECTORY "${WORK}/native"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}, native: exit status ${rc}: ${said}")
  endif()
  execute_process(COMMAND "${WINE}" "${WINDOWS}" ${ARGN} WORKING_DIRECTORY "${WORK}/windows"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}, under Wine: exit status ${rc}: ${said}")
  endif()
endfunction()

# A PNG's width and height, from its header.
function(png_size file out)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file}: not written")
  endif()
  file(READ "${file}" header HEX LIMIT 24)
  if(NOT header MATCHES "^89504e470d0a1a0a")
    message(FATAL_ERROR "${file}: not a PNG")
  endif()
  string(SUBSTRING "${header}" 32 16 size)
  set(${out} "${size}" PARENT_SCOPE)
endfunction()

function(same_pictures what)
  foreach(picture IN LISTS ARGN)
    png_size("${WORK}/native/${picture}" native)
    png_size("${WORK}/windows/${picture}" windows)
    if(NOT native STREQUAL windows)
      message(FATAL_ERROR "${what}: ${picture} is ${windows} under Wine, ${native} natively (hex width, height)")
    endif()
  endforeach()
endfunction()

function(same_files what dir)
  file(GLOB_RECURSE native RELATIVE "${WORK}/native/${dir}" "${WORK}/native/${dir}/*")
  file(GLOB_RECURSE windows RELATIVE "${WORK}/windows/${dir}" "${WORK}/windows/${dir}/*")
  list(SORT native)
  list(SORT windows)
  if(NOT native STREQUAL windows)
    message(FATAL_ERROR "${what}: under Wine ${windows}\nnatively ${native}")
  endif()
  list(FILTER native INCLUDE REGEX "\\.png$")
  list(LENGTH native pictures)
  if(pictures EQUAL 0)
    message(FATAL_ERROR "${what}: no pictures")
  endif()
  list(TRANSFORM native PREPEND "${dir}/")
  same_pictures("${what}" ${native})
endfunction()

both("snapshot" snapshot --out day.png)
both("snapshot by night" snapshot --lighting night --out night.png)
both("snapshot --compare" snapshot --compare --out compare.png)
same_pictures("snapshot" day.png night.png compare.png)

# The reports' player (live.wasm, and live.js that starts it) is the native build's
# alone: the Windows build's reports have the plots.
both("render" render "${FLIGHT}" --every 40 --report --out render)
file(REMOVE "${WORK}/native/render/live.wasm" "${WORK}/native/render/live.js")
same_files("render" render)
execute_process(COMMAND "${COMPARE}" "${WORK}/native/render/trace.csv" "${WORK}/windows/render/trace.csv"
                        "render's trace" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "render's traces differ")
endif()

both("fly --frames" fly "${SCENARIO}" --frames --frame-seconds 20 --out flown)
file(REMOVE "${WORK}/native/flown/live.wasm" "${WORK}/native/flown/live.js")
same_files("fly" flown)
execute_process(COMMAND "${COMPARE}" "${WORK}/native/flown/trace.csv" "${WORK}/windows/flown/trace.csv"
                        "fly's trace" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fly's traces differ")
endif()
