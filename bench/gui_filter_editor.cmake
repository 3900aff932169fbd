# The filter-editor window's edit path: one EQ parameter of sixteen edited,
# the chart refreshed and the pane reconciled; a long FIR on the chart's grid.
if(TARGET merovane_app)
  merovane_bench(gui_filter_editor_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_filter_editor_bench.cpp" DEPS merovane_app ui_testing)
endif()
