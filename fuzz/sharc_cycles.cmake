# Fuzz target for the load estimator over arbitrary workloads.
merovane_fuzz(fuzz_sharc_estimate SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sharc_estimate.cpp"
  DEPS sharc_cycles)
