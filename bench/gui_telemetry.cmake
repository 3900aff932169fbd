# The telemetry window's data side: one 10 Hz frame turned into each page's contents.
if(TARGET merovane_core)
  merovane_bench(gui_telemetry_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_telemetry_bench.cpp" DEPS merovane_core)
endif()
