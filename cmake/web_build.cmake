# The WebAssembly build beside the native one: the compass module's sources linked
# with the host's panel core, compiled for wasm32-wasi by clang 14
# (cmake/wasm32-wasi.cmake) into web/ of this build: panelhost.wasm and its Node entry,
# panelhost.mjs. Its tests run here, under Node (tests/web). WEB_BUILD_WASM, the option,
# and PREVIEW_PAGE are set before this.
if(NOT WEB_BUILD_WASM)
  return()
endif()

find_program(WASM_CLANG clang++-14)
find_program(WASM_LD wasm-ld-14)
if(NOT WASM_CLANG OR NOT WASM_LD OR NOT EXISTS /usr/lib/wasm32-wasi/libc++.a
   OR NOT EXISTS /usr/lib/wasm32-wasi/libc.a)
  message(FATAL_ERROR "clang-14, lld-14, wasi-libc or the wasm32 libc++ not found: run "
                      "scripts/setup.sh, or configure with -DWEB_BUILD_WASM=OFF")
endif()

include(ExternalProject)
set(WEB_BINARY_DIR ${CMAKE_BINARY_DIR}/web)
ExternalProject_Add(web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${WEB_BINARY_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON)

# The live page's module, laid out with the host's data (and installed with it), where
# `panelhost live` reads it.
set(LIVE_WASM_COPY ${CMAKE_BINARY_DIR}/${PANELHOST_DATA_DIR}/web/live.wasm)
add_custom_target(live_page_module ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_BINARY_DIR}/live.wasm ${LIVE_WASM_COPY}
  DEPENDS web
  BYPRODUCTS ${LIVE_WASM_COPY}
  COMMENT "Laying out ${PANELHOST_DATA_DIR}/web/live.wasm")
install(FILES ${LIVE_WASM_COPY} DESTINATION ${PANELHOST_DATA_DIR}/web)

# The designer's preview, built once: the live page holding no panel
# (`panelhost live --preview`), written by the host and module of this build into
# PREVIEW_PAGE, preview/preview.html; the package carries it.
get_filename_component(PREVIEW_DIR ${PREVIEW_PAGE} DIRECTORY)
# It holds the flight report's page too, which it opens recordings and scenarios into.
file(GLOB live_page_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/web/* ${PROJECT_SOURCE_DIR}/host/report/web/*)
add_custom_command(OUTPUT ${PREVIEW_PAGE}
  COMMAND panelhost live --preview --out ${PREVIEW_DIR}
  DEPENDS panelhost remote_compass live_page_module ${LIVE_WASM_COPY} ${live_page_sources}
  COMMENT "Writing preview/preview.html, the designer's preview")
add_custom_target(preview_page ALL DEPENDS ${PREVIEW_PAGE})

if(BUILD_TESTING)
  add_subdirectory(tests/web)
endif()
