# Benchmarks of the dsp_protocol formats.
merovane_bench(dsp_protocol_profile_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dsp_protocol_profile_bench.cpp
  DEPS dsp_protocol)
