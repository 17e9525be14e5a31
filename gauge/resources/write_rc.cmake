# Writes the resource script that makes the bitmaps of bitmaps.list the module's
# bitmap resources, each under its id. windres stores a BITMAP as the file less
# its 14-byte file header, as the Windows loader hands it out.
# Usage: cmake -DLIST=bitmaps.list -DDIR=resources -DOUT=gauge_resources.rc -P this
file(STRINGS "${LIST}" lines)
set(script "/* Generated from bitmaps.list: the module's bitmap resources. */\n")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 id)
  list(GET fields 1 name)
  if(NOT EXISTS "${DIR}/${name}")
    message(FATAL_ERROR "bitmap ${id}: ${DIR}/${name} is missing")
  endif()
  math(EXPR number "${id}")
  string(APPEND script "${number} BITMAP \"${DIR}/${name}\"\n")
endforeach()
file(WRITE "${OUT}.new" "${script}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
