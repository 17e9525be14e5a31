# The writer of the Canvas test's cases, for the native build (Cairo) and the Windows
# one (GDI+): the same program, with the built modules where that build puts them.
#   add_canvas_cases_writer(GAUGE_MODULE <.gau> EVERY_ELEMENT <.gau> TEST_GAUGES_DIR <dir>
#                           DEPENDS <targets that build them>...)
function(add_canvas_cases_writer)
  cmake_parse_arguments(ARG "" "GAUGE_MODULE;EVERY_ELEMENT;TEST_GAUGES_DIR" "DEPENDS" ${ARGN})
  set(canvas_dir ${PROJECT_SOURCE_DIR}/tests/web/canvas)
  add_executable(write_canvas_cases ${canvas_dir}/write_canvas_cases.cpp)
  target_link_libraries(write_canvas_cases PRIVATE panelhost_render panelhost_compass panelhost_shown)
  target_compile_definitions(write_canvas_cases PRIVATE
    GAUGE_MODULE_PATH="${ARG_GAUGE_MODULE}"
    EVERY_ELEMENT_PATH="${ARG_EVERY_ELEMENT}"
    EVERY_ELEMENT_PANEL="${PROJECT_SOURCE_DIR}/tests/gauges/every_element/panel.cfg"
    SAMPLE_FLIGHT_PATH="${PROJECT_SOURCE_DIR}/flights/sample.csv"
    DESIGNER_PANEL_DIR="${PROJECT_SOURCE_DIR}/tests/render/designer_panel"
    STRINGS_PANEL_PATH="${canvas_dir}/strings_panel.cfg"
    TEST_GAUGES_DIR="${ARG_TEST_GAUGES_DIR}"
    GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/render/golden")
  target_include_directories(write_canvas_cases PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(write_canvas_cases ${ARG_DEPENDS})
endfunction()
