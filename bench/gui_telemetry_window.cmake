# The telemetry window on a 10 Hz unit: one frame's view, reconcile and repaint.
if(TARGET merovane_app)
  merovane_bench(gui_telemetry_window_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_telemetry_window_bench.cpp" DEPS merovane_app ui_testing)
endif()
