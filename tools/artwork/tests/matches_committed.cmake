# Draws the artwork afresh into WORK and compares every file named in LIST
# byte for byte with the committed copy in COMMITTED.
foreach(var GENERATOR LIST COMMITTED FONTS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${GENERATOR}" --list "${LIST}" --out "${WORK}" --fonts "${FONTS}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed (${rc})")
endif()

file(STRINGS "${LIST}" lines)
set(count 0)
set(differing "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 1 name)
  math(EXPR count "${count} + 1")
  if(NOT EXISTS "${COMMITTED}/${name}")
    list(APPEND differing "${name} (not committed)")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/${name}" "${COMMITTED}/${name}"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differing "${name}")
  endif()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "no bitmaps listed in ${LIST}")
endif()
if(differing)
  string(REPLACE ";" ", " differing "${differing}")
  message(FATAL_ERROR "regenerated artwork differs from gauge/resources: ${differing}\n"
                      "(run the regenerate_artwork target and commit the result)")
endif()
message(STATUS "${count} bitmaps match the committed files")
