# Writes an assembler file that carries the bitmaps of bitmaps.list in the module's
# own resource section, ".gauge_resources": a directory ("GRSC", a count, then id,
# offset and size of each bitmap from the section's start) followed by the files.
# Usage: cmake -DLIST=bitmaps.list -DDIR=resources -DOUT=gauge_resources.S -P this
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_list.cmake)
read_bitmap_list("${LIST}" "${DIR}" ids files)
set(directory "")
set(blobs "")
list(LENGTH ids count)
set(n 0)
foreach(id file IN ZIP_LISTS ids files)
  string(APPEND directory "  .long ${id}, bitmap_${n} - gauge_resources, bitmap_${n}_end - bitmap_${n}\n")
  string(APPEND blobs "bitmap_${n}:\n  .incbin \"${file}\"\nbitmap_${n}_end:\n  .balign 4\n")
  math(EXPR n "${n} + 1")
endforeach()
write_if_different("${OUT}"
"/* Generated from bitmaps.list: the module's bitmap resources. */
  .section .gauge_resources, \"a\"
  .balign 4
gauge_resources:
  .ascii \"GRSC\"
  .long ${count}
${directory}${blobs}
  .section .note.GNU-stack, \"\", @progbits
")
