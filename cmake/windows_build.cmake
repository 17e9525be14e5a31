# The Windows build beside the native one: the same module and host, cross-compiled
# for 32-bit Windows by mingw-w64 (cmake/mingw-i686.cmake) into windows/bin of this
# build: remote_compass.gau, panelhost.exe and the loader check. Its tests run here,
# under Wine (tests/wine).
if(NOT WINDOWS_BUILD)  # the option is the top CMakeLists.txt's
  return()
endif()

find_program(MINGW_CXX i686-w64-mingw32-g++)
if(NOT MINGW_CXX)
  message(FATAL_ERROR "i686-w64-mingw32-g++ not found: run scripts/setup.sh, "
                      "or configure with -DWINDOWS_BUILD=OFF")
endif()

include(ExternalProject)
set(WINDOWS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
set(WINDOWS_BIN ${WINDOWS_BINARY_DIR}/bin)
ExternalProject_Add(windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${WINDOWS_BINARY_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON)

if(BUILD_TESTING)
  add_subdirectory(tests/wine)
endif()
