# A unit's normal-mode screen: one telemetry frame of a Kestavo-8 through the
# application's update.
if(TARGET merovane_app)
  merovane_bench(gui_normal_mode_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_normal_mode_bench.cpp" DEPS merovane_app)
  # The application tests' helper that follows a task's immediate messages.
  target_include_directories(gui_normal_mode_bench PRIVATE
    "${PROJECT_SOURCE_DIR}/gui/tests/app")
endif()
