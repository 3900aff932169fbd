# The editing widgets: one keystroke into a 200-cluster text input and one
# wheel step on a spin box, each through handle, update, view, reconcile, paint.
merovane_bench(gui_widget_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_widget_bench.cpp"
  DEPS gui_widget)
