# Disassembles the code of a Windows module or object file and looks for what an x86
# with an x87 unit and nothing newer cannot run: any instruction on an MMX, SSE or
# AVX register (%mm, %xmm, %ymm, %zmm, %k) and the SSE2-and-later instructions that
# work on general or x87 registers (fisttp, movnti, the fences, clflush, popcnt,
# lzcnt, tzcnt, crc32, movbe, BMI, ADX).
#   EXPECT none: fails naming each one found, and prints how many there are;
#   EXPECT some: fails if none is found (the scan's own check, on code built for SSE2).
# Usage: cmake -DOBJDUMP=i686-w64-mingw32-objdump -DFILE=x.gau -DEXPECT=none|some -P this
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${FILE}"
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${FILE} failed (${rc})")
endif()
# The lines become a list: no semicolon or bracket may stay to split or join them.
string(REGEX REPLACE "[][;]" "_" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(registers "%(mm[0-7]|xmm[0-9]+|ymm[0-9]+|zmm[0-9]+|k[0-7])([^0-9]|$)")
string(CONCAT mnemonics
  "fisttp[a-z]*|movnti[lq]?|[lms]fence|clflush(opt)?|"              # SSE2, SSE3
  "popcnt[wlq]?|lzcnt[wlq]?|tzcnt[wlq]?|crc32[bwlq]?|movbe[wlq]?|"  # SSE4.2 and after
  "andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|rorx|sarx|shlx|shrx|mulx|adcx|adox")  # BMI, ADX
set(found 0)
set(instructions 0)
set(shown "")
foreach(line IN LISTS lines)
  # "  401000:\tmnemonic operands"
  if(NOT line MATCHES "^ *[0-9a-f]+:\t([a-z][^\t]*)$")
    continue()
  endif()
  set(instruction "${CMAKE_MATCH_1}")
  math(EXPR instructions "${instructions} + 1")
  string(REGEX MATCH "^[a-z0-9]+" mnemonic "${instruction}")
  if(instruction MATCHES "${registers}" OR mnemonic MATCHES "^(${mnemonics})$")
    math(EXPR found "${found} + 1")
    if(found LESS_EQUAL 20)
      string(APPEND shown "\n  ${line}")
    endif()
  endif()
endforeach()
if(instructions EQUAL 0)
  message(FATAL_ERROR "${FILE}: no instructions disassembled")
endif()
message(STATUS "${FILE}: ${found} of ${instructions} instructions need SSE or later (or MMX)")

if(EXPECT STREQUAL "none")
  if(found GREATER 0)
    message(FATAL_ERROR "${FILE} has ${found} instructions beyond the x87 unit, the first:${shown}")
  endif()
elseif(EXPECT STREQUAL "some")
  if(found EQUAL 0)
    message(FATAL_ERROR "${FILE}: built for SSE2, yet the scan finds nothing")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be none or some")
endif()
