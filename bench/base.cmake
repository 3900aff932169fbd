merovane_bench(base_channel_bench SOURCES base_channel_bench.cpp DEPS base)
