# The filter imports on files up to their caps: read and parse on the pool,
# and the outcome's cost on the GUI thread.
if(TARGET merovane_app)
  merovane_bench(gui_import_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_import_bench.cpp" DEPS merovane_app)
  target_include_directories(gui_import_bench PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
endif()
