merovane_bench(sharc_cycles_bench
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/sharc_cycles_bench.cpp"
  DEPS sharc_cycles)
