# The feedback widgets: one animation frame of sixteen meters and three toasts.
if(TARGET gui_widget)
  merovane_bench(gui_widget_feedback_bench
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_widget_feedback_bench.cpp" DEPS gui_widget ui_testing)
endif()
