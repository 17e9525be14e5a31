# Makes the Wine prefix PREFIX once and keeps it: wineboot sets it up, and the
# server writes its registry out as it exits. The stamp marks a prefix made to the
# end; anything else found there is thrown away and made again.
# Usage: cmake -DWINE=wine -DWINESERVER=wineserver -DPREFIX=DIR -P make_prefix.cmake
if(EXISTS "${PREFIX}/made.stamp")
  return()
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "Making the Wine prefix ${PREFIX}")
execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wineboot --init failed (${rc})")
endif()
execute_process(COMMAND "${WINESERVER}" --wait RESULT_VARIABLE rc)
if(NOT EXISTS "${PREFIX}/system.reg")
  message(FATAL_ERROR "the Wine prefix ${PREFIX} has no registry after wineboot")
endif()
file(TOUCH "${PREFIX}/made.stamp")
