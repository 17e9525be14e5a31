# The host's data, laid out in the build as the install lays it out beside bin/:
# PANELHOST_DATA_DIR/scenarios (the shipped scenarios) and PANELHOST_DATA_DIR/web (the
# report's page, script and style, and the charting library from node_modules). The
# install rules put the host, the module and the data under the prefix.
set(UPLOT_DIST ${PROJECT_SOURCE_DIR}/node_modules/uplot/dist)
if(NOT EXISTS ${UPLOT_DIST}/uPlot.iife.min.js)
  message(FATAL_ERROR "${UPLOT_DIST}: the report's charting library is missing; "
                      "install the web packages (npm ci, or scripts/setup.sh)")
endif()
file(GLOB scenarios CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenarios/*.toml)
set(data_groups scenarios web)
set(data_scenarios ${scenarios})
set(data_web
  ${PROJECT_SOURCE_DIR}/host/report/web/index.html
  ${PROJECT_SOURCE_DIR}/host/report/web/report.js
  ${PROJECT_SOURCE_DIR}/host/report/web/report.css
  ${UPLOT_DIST}/uPlot.iife.min.js
  ${UPLOT_DIST}/uPlot.min.css
  ${PROJECT_SOURCE_DIR}/host/web/live.html
  ${PROJECT_SOURCE_DIR}/host/web/live_page.js
  ${PROJECT_SOURCE_DIR}/host/web/live_flights.js
  ${PROJECT_SOURCE_DIR}/host/web/live_module.mjs
  ${PROJECT_SOURCE_DIR}/host/web/draw_ops_canvas.mjs)

set(data_outputs)
foreach(group IN LISTS data_groups)
  foreach(file IN LISTS data_${group})
    get_filename_component(name ${file} NAME)
    set(copy ${CMAKE_BINARY_DIR}/${PANELHOST_DATA_DIR}/${group}/${name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
      DEPENDS ${file}
      COMMENT "Laying out ${PANELHOST_DATA_DIR}/${group}/${name}")
    list(APPEND data_outputs ${copy})
  endforeach()
  install(FILES ${data_${group}} DESTINATION ${PANELHOST_DATA_DIR}/${group})
endforeach()
# The charting library's licence goes with it.
install(FILES ${UPLOT_DIST}/../LICENSE DESTINATION ${PANELHOST_DATA_DIR}/web RENAME uPlot.LICENSE)
add_custom_target(panelhost_data DEPENDS ${data_outputs})
add_dependencies(panelhost panelhost_data)

install(TARGETS panelhost RUNTIME DESTINATION ${PANELHOST_BIN_DIR})
install(TARGETS remote_compass LIBRARY DESTINATION ${PANELHOST_BIN_DIR})
