# Writes the bitmaps of bitmaps.list as the module's resource table: a directory
# ("GRSC", a count, then id, offset and size of each bitmap from the table's start)
# followed by the files, each from a 4-byte boundary. OUT ending in .S is an assembler
# file carrying the table in the module's own section, ".gauge_resources"; OUT ending
# in .cpp defines it as data, `const unsigned char SYMBOL[]` and `SYMBOL_size`, for a
# build that links the module into the program (WebAssembly).
# Usage: cmake -DLIST=bitmaps.list -DDIR=resources -DOUT=gauge_resources.S [-DSYMBOL=name] -P this
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_list.cmake)
read_bitmap_list("${LIST}" "${DIR}" ids files)
list(LENGTH ids count)

if(OUT MATCHES "\\.cpp$")
  # Words little-endian, as the table is read on every platform.
  set(words "")
  set(blobs "")
  math(EXPR offset "8 + 12 * ${count}")
  foreach(id file IN ZIP_LISTS ids files)
    file(SIZE "${file}" size)
    string(APPEND words "    W(${id}), W(${offset}), W(${size}),\n")
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    math(EXPR padding "(4 - ${size} % 4) % 4")
    string(REPEAT "0," ${padding} pad)
    string(APPEND blobs "    // ${file}\n    ${bytes}${pad}\n")
    math(EXPR offset "${offset} + ${size} + ${padding}")
  endforeach()
  write_if_different("${OUT}"
"// Generated from bitmaps.list: the module's bitmap resources.
#include <cstddef>
#define W(x) ((x) & 0xff), (((x) >> 8) & 0xff), (((x) >> 16) & 0xff), (((x) >> 24) & 0xff)
extern const unsigned char ${SYMBOL}[];
extern const std::size_t ${SYMBOL}_size;
alignas(4) const unsigned char ${SYMBOL}[] = {
    'G', 'R', 'S', 'C', W(${count}),
${words}${blobs}};
const std::size_t ${SYMBOL}_size = sizeof ${SYMBOL};
")
  return()
endif()

set(directory "")
set(blobs "")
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
