# The response chart's trace refresh: a full recompute of one Kestavo-8
# output channel with its chain, and a refresh with nothing changed.
merovane_bench(gui_chart_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_chart_bench.cpp"
  DEPS merovane_core)
