# The spin boxes' fixed-point text and their edit, step and commit model.
if(TARGET gui_widget)
  merovane_fuzz(gui_widget_spin_box SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_widget_spin_box.cpp"
    DEPS gui_widget)
endif()
