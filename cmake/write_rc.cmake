# Writes the resource script that makes the bitmaps of bitmaps.list the module's
# bitmap resources, each under its id. windres stores a BITMAP as the file less
# its 14-byte file header, as the Windows loader hands it out.
# Usage: cmake -DLIST=bitmaps.list -DDIR=resources -DOUT=gauge_resources.rc -P this
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_list.cmake)
read_bitmap_list("${LIST}" "${DIR}" ids files)
set(script "/* Generated from bitmaps.list: the module's bitmap resources. */\n")
foreach(id file IN ZIP_LISTS ids files)
  math(EXPR number "${id}")
  string(APPEND script "${number} BITMAP \"${file}\"\n")
endforeach()
write_if_different("${OUT}" "${script}")
