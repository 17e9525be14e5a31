# panelhost live as a user runs it: one page holding everything it loads; a scenario
# or panel it would refuse refused before anything is written; no input overwritten.
# -DPANELHOST= -DSOURCE= (the project) -DWORK= (a folder of the test's own)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(live expect_status)
  execute_process(COMMAND ${PANELHOST} live ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_status EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "live ${ARGN}: failed: ${err}")
  elseif(NOT expect_status EQUAL 0 AND status EQUAL 0)
    message(FATAL_ERROR "live ${ARGN}: should have failed")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# The page and nothing else; no script or module fetched; the module inline.
live(0 ${SOURCE}/scenarios/demo.toml --out ${WORK}/demo)
file(GLOB written RELATIVE ${WORK}/demo ${WORK}/demo/*)
if(NOT written STREQUAL "index.html")
  message(FATAL_ERROR "live wrote ${written}")
endif()
if(NOT out STREQUAL "${WORK}/demo/index.html\n")
  message(FATAL_ERROR "live printed '${out}'")
endif()
file(READ ${WORK}/demo/index.html page)
foreach(absent "src=" "import " "fetch(")
  string(FIND "${page}" "${absent}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the page loads something: ${absent}")
  endif()
endforeach()
foreach(present "wasm: \"AGFzbQ" "Demo: the remote compass system" "play: true")
  string(FIND "${page}" "${present}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page lacks ${present}")
  endif()
endforeach()

# Refused with the native host's message, and nothing written.
live(1 ${SOURCE}/tests/web/errors/bad_leg.toml --out ${WORK}/bad)
if(NOT err MATCHES "bad_leg.toml:[0-9]+" OR EXISTS ${WORK}/bad)
  message(FATAL_ERROR "a bad scenario: '${err}'")
endif()
live(1 --window Window01 --out ${WORK}/bad)
if(NOT err MATCHES "--window Window01 needs --panel" OR EXISTS ${WORK}/bad)
  message(FATAL_ERROR "--window without --panel: '${err}'")
endif()
live(1 --panel ${SOURCE}/tests/render/designer_panel/panel.cfg --window Nowhere --out ${WORK}/bad)
if(NOT err MATCHES "Nowhere" OR EXISTS ${WORK}/bad)
  message(FATAL_ERROR "a window not there: '${err}'")
endif()

# A scenario where the page goes stays as it was.
file(MAKE_DIRECTORY ${WORK}/onto)
file(COPY_FILE ${SOURCE}/scenarios/demo.toml ${WORK}/onto/index.html)
live(1 ${WORK}/onto/index.html --out ${WORK}/onto)
file(READ ${WORK}/onto/index.html kept)
file(READ ${SOURCE}/scenarios/demo.toml demo)
if(NOT kept STREQUAL demo)
  message(FATAL_ERROR "the scenario was overwritten: ${err}")
endif()

# A panel file's window, by hand.
live(0 --panel ${SOURCE}/tests/render/designer_panel/panel.cfg --window "Compass Keys"
     --out ${WORK}/keys)
file(READ ${WORK}/keys/index.html page)
string(FIND "${page}" "window: \"Compass Keys\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the page lacks its window")
endif()

# The main window's background bitmap goes with the page, for the page to size and
# paint the window as snapshot does.
live(0 --panel ${SOURCE}/tests/render/designer_panel/panel.cfg --out ${WORK}/main)
file(READ ${WORK}/main/index.html page)
string(FIND "${page}" "background: { name: \"Panel_Main.bmp\", bytes: \"Qk" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the page lacks its background bitmap")
endif()
