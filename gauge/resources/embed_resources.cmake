# Writes an assembler file that carries the bitmaps of bitmaps.list in the module's
# own resource section, ".gauge_resources": a directory ("GRSC", a count, then id,
# offset and size of each bitmap from the section's start) followed by the files.
# Usage: cmake -DLIST=bitmaps.list -DDIR=resources -DOUT=gauge_resources.S -P this
file(STRINGS "${LIST}" lines)
set(directory "")
set(blobs "")
set(count 0)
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
  string(APPEND directory "  .long ${id}, bitmap_${count} - gauge_resources, bitmap_${count}_end - bitmap_${count}\n")
  string(APPEND blobs "bitmap_${count}:\n  .incbin \"${DIR}/${name}\"\nbitmap_${count}_end:\n  .balign 4\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUT}.new"
"/* Generated from bitmaps.list: the module's bitmap resources. */
  .section .gauge_resources, \"a\"
  .balign 4
gauge_resources:
  .ascii \"GRSC\"
  .long ${count}
${directory}${blobs}
  .section .note.GNU-stack, \"\", @progbits
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
