# The editing widgets: one keystroke into a 200-cluster text input and one
# wheel step on a spin box on a window of the runtime, each through handle,
# update, view, reconcile, paint.
merovane_bench(gui_widget_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_widget_bench.cpp"
  DEPS gui_widget ui_testing)
