merovane_bench(dsp_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dsp_bench.cpp
  DEPS dsp)
