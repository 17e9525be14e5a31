# Browser tests: one test run in each browser engine the tests drive
# (tests/support/browser.mjs).
#
# add_browser_test(<name> COMMAND <command>... [ENGINES <engine>...]
#                  [PROPERTIES <property> <value>...])
#   Adds <name>.chromium, <name>.firefox and <name>.webkit (or those ENGINES names),
#   each running <command> with BROWSER_ENGINE set to its engine and the given test
#   properties. In the
#   command, @ENGINE@ stands for the engine's name: what one engine's run writes (a
#   screenshot, a work folder) is kept apart from another's running beside it.
set(BROWSER_ENGINES chromium firefox webkit)

function(add_browser_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;ENGINES;PROPERTIES")
  if(NOT arg_ENGINES)
    set(arg_ENGINES ${BROWSER_ENGINES})
  endif()
  foreach(engine IN LISTS arg_ENGINES)
    string(REPLACE "@ENGINE@" ${engine} command "${arg_COMMAND}")
    add_test(NAME ${name}.${engine} COMMAND ${command})
    set_tests_properties(${name}.${engine} PROPERTIES ENVIRONMENT BROWSER_ENGINE=${engine} ${arg_PROPERTIES})
  endforeach()
endfunction()
