# Writes OUT (if given), a C++ source of the platform's simulator-variable tokens and key events,
# from TOKENS (id, name, unit_or_note a line, tab-separated, ids in order from 0) and
# KEY_EVENTS (id in hex, name, sorted by id): one name per token, whether it is a
# string, and one name per key-event id (the first the list gives it). With NAMES_OUT,
# a header of the tokens' names alone too.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_list.cmake)  # write_if_different

# Read whole, the notes' semicolons and brackets (which a CMake list would split or
# join at) made commas first: only the names and whether a note says "string" count.
function(read_lines path out)
  file(READ "${path}" text)
  string(REGEX REPLACE "[][;]" "," text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_lines("${TOKENS}" token_lines)
list(POP_FRONT token_lines)  # the header
set(tokens "")
set(names "")
set(expected 0)
foreach(line IN LISTS token_lines)
  if(NOT line MATCHES "^([0-9]+)\t([A-Z0-9_]+)\t?(.*)$")
    message(FATAL_ERROR "${TOKENS}: not a token line: ${line}")
  endif()
  set(id "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(note "${CMAKE_MATCH_3}")
  if(NOT id EQUAL expected)
    message(FATAL_ERROR "${TOKENS}: token ${name} has id ${id}, not ${expected}")
  endif()
  math(EXPR expected "${expected} + 1")
  if(name STREQUAL "C_GAUGE_TOKEN")  # the count marker, not a variable
    break()
  endif()
  # A string token: its name says so, or its note is only "string" or "text".
  set(kind "false")
  if(name MATCHES "STRING" OR note MATCHES "^(string|text)$" OR note MATCHES "\\(string\\)")
    set(kind "true")
  endif()
  string(APPEND tokens "    {\"${name}\", ${kind}},\n")
  string(APPEND names "    \"${name}\",\n")
endforeach()

set(keys "")
if(KEY_EVENTS)
  read_lines("${KEY_EVENTS}" key_lines)
  list(POP_FRONT key_lines)
  set(keys "")
  set(last "")
  foreach(line IN LISTS key_lines)
    if(NOT line MATCHES "^(0x[0-9A-Fa-f]+)\t([A-Z0-9_]+)$")
      message(FATAL_ERROR "${KEY_EVENTS}: not a key event line: ${line}")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(id STREQUAL last)  # a second name for the id: the first is kept
      continue()
    endif()
    set(last "${id}")
    string(APPEND keys "    {${id}, \"${name}\"},\n")
  endforeach()
endif()

if(OUT)
  write_if_different("${OUT}" "// Written by cmake/platform_tables.cmake from ${TOKENS} and ${KEY_EVENTS}.
#include \"host/panel/platform_tables.h\"

const TokenEntry kTokens[kTokenCount] = {
${tokens}};

const KeyEventEntry kKeyEvents[kKeyEventCount] = {
${keys}};
")
endif()

# NAMES_OUT, if given: the tokens' names alone, as a header a module may include.
if(NAMES_OUT)
  write_if_different("${NAMES_OUT}" "// Written by cmake/platform_tables.cmake from ${TOKENS}.
#pragma once

// The platform's simulator-variable tokens by number, each its name.
inline constexpr const char* kPlatformTokenNames[] = {
${names}};
")
endif()
