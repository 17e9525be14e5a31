# Gauge modules: the code of a module, and the loadable module made of it.
#
# gauge_module_code(<target>)
#   Compiles <target>'s own sources as a module's code: every expression in 64-bit
#   doubles in the order written, no exceptions or RTTI, no silent narrowing or
#   change of sign, position-independent, nothing visible outside the module but
#   what its exports name; the project's root on the include path. For Windows,
#   x87 arithmetic and no SSE instruction.
#
# add_gauge_module(<name>
#   DESCRIPTION <text>   what the file is, as its version resource tells (Windows)
#   SOURCES <source or $<TARGET_OBJECTS:...>>...
#   BITMAPS <list>       the module's bitmaps (cmake/bitmap_list.cmake), from files
#                        in the list's folder
#   EXPORTS <file.def>)  the exported records; its LIBRARY line names <name>.gau
#
#   Natively: <name>.so, which exports the names of the .def and nothing else, with
#   the bitmaps in a section of its own. For WebAssembly (WEB_BUILD), where a module
#   is linked into the program: a static library <name> of the same code, its
#   bitmaps' resource table as data, `<name>_bitmaps` of `<name>_bitmaps_size` bytes. For Windows: <name>.gau, a DLL with its
#   bitmaps as bitmap resources and a version resource, stripped of its symbols
#   and debug sections, and beside it <name>.debug.gau, the same with them.

set(GAUGE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${GAUGE_CMAKE_DIR}/bitmap_list.cmake)
# The bitmaps are compiled as Windows resources, or assembled into the native module.
if(WIN32)
  enable_language(RC)
elseif(NOT WEB_BUILD)
  enable_language(ASM)
endif()

# The product the modules belong to, as their version resources name it.
set(GAUGE_PRODUCT_NAME "Remote compass system")

function(gauge_module_code target)
  # Linked into the program in WebAssembly: nothing to relocate at load.
  set(pic ON)
  if(WEB_BUILD)
    set(pic OFF)
  endif()
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ${pic}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE
    -ffp-contract=off -fno-exceptions -fno-rtti -Wconversion -Wsign-conversion)
  if(WIN32)
    # The simulator runs on any 32-bit x86 with an x87 unit: no SSE of any kind in
    # a module, whatever the rest of the Windows build uses. Its arithmetic holds
    # the x87 unit at 53 bits (gauge/module/x87_precision.h).
    target_compile_options(${target} PRIVATE -mno-sse -mfpmath=387)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The exported names of a .def: the first word of each line after EXPORTS.
function(read_def_exports def names_var)
  file(STRINGS "${def}" lines)
  set(names "")
  set(in_exports FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^EXPORTS$")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${def}: no EXPORTS")
  endif()
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()

function(add_gauge_module name)
  cmake_parse_arguments(M "" "DESCRIPTION;BITMAPS;EXPORTS" "SOURCES" ${ARGN})
  foreach(required DESCRIPTION SOURCES BITMAPS EXPORTS)
    if(NOT M_${required})
      message(FATAL_ERROR "add_gauge_module(${name}): ${required} missing")
    endif()
  endforeach()
  get_filename_component(bitmaps "${M_BITMAPS}" ABSOLUTE)
  get_filename_component(exports "${M_EXPORTS}" ABSOLUTE)
  get_filename_component(bitmap_dir "${bitmaps}" DIRECTORY)
  read_bitmap_list("${bitmaps}" "${bitmap_dir}" bitmap_ids bitmap_files)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${bitmaps}" "${exports}")
  file(STRINGS "${exports}" library REGEX "^LIBRARY[ \t]")
  if(NOT library MATCHES "^LIBRARY[ \t]+\"?${name}\\.gau\"?[ \t]*$")
    message(FATAL_ERROR "${exports}: its LIBRARY line must name ${name}.gau")
  endif()

  if(WEB_BUILD)
    set(resource_cpp ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
    add_custom_command(OUTPUT ${resource_cpp}
      COMMAND ${CMAKE_COMMAND} -DLIST=${bitmaps} -DDIR=${bitmap_dir} -DOUT=${resource_cpp}
              -DSYMBOL=${name}_bitmaps -P ${GAUGE_CMAKE_DIR}/embed_resources.cmake
      DEPENDS ${bitmaps} ${bitmap_files} ${GAUGE_CMAKE_DIR}/embed_resources.cmake
              ${GAUGE_CMAKE_DIR}/bitmap_list.cmake
      COMMENT "Embedding ${name}'s bitmaps")
    add_library(${name} STATIC ${M_SOURCES} ${resource_cpp})
  elseif(WIN32)
    # Its bitmaps are bitmap resources, compiled by windres from a script written
    # from the list; the script names them, their bytes go in when it is compiled.
    set(resource_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.rc)
    add_custom_command(OUTPUT ${resource_rc}
      COMMAND ${CMAKE_COMMAND} -DLIST=${bitmaps} -DDIR=${bitmap_dir} -DOUT=${resource_rc}
              -P ${GAUGE_CMAKE_DIR}/write_rc.cmake
      DEPENDS ${bitmaps} ${GAUGE_CMAKE_DIR}/write_rc.cmake ${GAUGE_CMAKE_DIR}/bitmap_list.cmake
      COMMENT "Writing ${name}'s bitmaps' resource script")
    set_source_files_properties(${resource_rc} PROPERTIES OBJECT_DEPENDS "${bitmap_files}")

    # A version resource, so the file's properties say what it is and which release.
    set(version "${PROJECT_VERSION}")
    string(REPLACE "." "," version_numbers "${version}")
    set(description "${M_DESCRIPTION}")
    set(product "${GAUGE_PRODUCT_NAME}")
    set(version_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
    file(CONFIGURE OUTPUT ${version_rc} @ONLY CONTENT [[
1 VERSIONINFO
FILEVERSION @version_numbers@,0
PRODUCTVERSION @version_numbers@,0
FILEOS 0x40004
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "FileDescription", "@description@"
      VALUE "FileVersion", "@version@"
      VALUE "InternalName", "@name@"
      VALUE "OriginalFilename", "@name@.gau"
      VALUE "ProductName", "@product@"
      VALUE "ProductVersion", "@version@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]])

    # A 32-bit Windows DLL under the simulator's extension for gauge files. The
    # linker writes <name>.debug.gau, with its debug sections, for debugging under
    # Wine; <name>.gau, what ships, is that file stripped.
    add_library(${name} MODULE ${M_SOURCES} ${resource_rc} ${version_rc} ${exports})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}.debug SUFFIX ".gau")
    set(out_dir ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
    if(NOT out_dir)
      set(out_dir ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(shipped ${out_dir}/${name}.gau)
    if(NOT CMAKE_STRIP)
      message(FATAL_ERROR "add_gauge_module(${name}): no strip tool for the target (CMAKE_STRIP)")
    endif()
    add_custom_command(OUTPUT ${shipped}
      COMMAND ${CMAKE_STRIP} -o ${shipped}.partial $<TARGET_FILE:${name}>
      COMMAND ${CMAKE_COMMAND} -E rename ${shipped}.partial ${shipped}
      DEPENDS ${name}
      COMMENT "Stripping ${name}.gau")
    add_custom_target(${name}_stripped ALL DEPENDS ${shipped})
  else()
    # The bitmaps travel inside the module, in a resource section of its own.
    set(resource_asm ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.S)
    add_custom_command(OUTPUT ${resource_asm}
      COMMAND ${CMAKE_COMMAND} -DLIST=${bitmaps} -DDIR=${bitmap_dir} -DOUT=${resource_asm}
              -P ${GAUGE_CMAKE_DIR}/embed_resources.cmake
      DEPENDS ${bitmaps} ${bitmap_files} ${GAUGE_CMAKE_DIR}/embed_resources.cmake
              ${GAUGE_CMAKE_DIR}/bitmap_list.cmake
      COMMENT "Embedding ${name}'s bitmaps")

    # The .def's names, and nothing else, exported.
    read_def_exports("${exports}" names)
    list(JOIN names "; " global)
    set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(CONFIGURE OUTPUT ${version_script} @ONLY
         CONTENT "{\n  global: @global@;\n  local: *;\n};\n")

    add_library(${name} MODULE ${M_SOURCES} ${resource_asm})
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_libraries(${name} PRIVATE m)
    target_link_options(${name} PRIVATE -Wl,--version-script=${version_script} -Wl,-z,defs)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${version_script})
  endif()
  gauge_module_code(${name})
endfunction()
