# Clicks on the whole application (emulated bus, offscreen): each click a
# user makes on the main window and in the filter-editor window, with the
# widgets each creates and lays out; and an EQ filter file landing in the
# filter-editor window.
if(TARGET gui_emulated_app)
  merovane_bench(gui_clicks_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_clicks_bench.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/gui_clicks/chart_wheel_notch.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/gui_clicks/click_fixture.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/gui_clicks/eq_import_landing.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/gui_clicks/filter_editor_clicks.cpp"
    DEPS gui_emulated_app)
  target_include_directories(gui_clicks_bench PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
endif()
