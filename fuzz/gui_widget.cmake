# The spin boxes' fixed-point text and their edit, step and commit model, and
# the text input's value under typing, pasting and deleting.
if(TARGET gui_widget)
  merovane_fuzz(gui_widget_spin_box SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_widget_spin_box.cpp"
    DEPS gui_widget)
  merovane_fuzz(gui_widget_text_value
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_widget_text_value.cpp" DEPS gui_widget)
endif()
