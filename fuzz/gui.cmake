# Settings text and profile files: the two inputs the application reads from
# disk.
if(TARGET merovane_core)
  merovane_fuzz(gui_settings_text SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_settings_text.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_profile_file SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_profile_file.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_log_directives SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_log_directives.cpp"
    DEPS merovane_core)
endif()
