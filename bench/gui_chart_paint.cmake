# Painting the response chart: all layers at 1600 x 900 with twelve traces and
# phase, and the read-out alone after a pointer move.
if(TARGET merovane_app)
  merovane_bench(gui_chart_paint_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_chart_paint_bench.cpp" DEPS merovane_app)
endif()
