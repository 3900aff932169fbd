# Clicks on the whole application (emulated bus, offscreen): a profile-tab
# switch and a zoom step, with the widgets each creates and lays out. The
# emulated application is built with the tests, so this program is too.
if(TARGET gui_emulated_app)
  merovane_bench(gui_clicks_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_clicks_bench.cpp" DEPS gui_emulated_app)
endif()
