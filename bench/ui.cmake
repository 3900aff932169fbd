# The GUI runtime: view plus reconcile of a large tree with one changed leaf.
merovane_bench(ui_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp" DEPS ui_testing)
