# Benchmarks of the device layer: the transport's bulk paths over the
# emulated unit (what a profile read or write costs the host, without USB),
# and the session's event path from emulated units to the stream's consumer.
merovane_bench(dsp_device_bench
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_transport_bench.cpp"
          "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_session_bench.cpp"
  DEPS dsp_device dsp_device_emulator)
