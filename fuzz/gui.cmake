# Settings text, profile files, log directives and the bounded file read: the
# inputs the application reads from disk and its environment.
if(TARGET merovane_core)
  merovane_fuzz(gui_settings_text SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_settings_text.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_profile_file SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_profile_file.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_log_directives SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_log_directives.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_read_file_bounded
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_read_file_bounded.cpp"
    DEPS merovane_core)
endif()
# The update service's replies: the version reply, the manifest and the
# strict base64 of the key and signature.
if(TARGET merovane_core)
  merovane_fuzz(gui_version_reply SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_version_reply.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_self_update_manifest SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_self_update_manifest.cpp"
    DEPS merovane_core)
  merovane_fuzz(gui_base64 SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_base64.cpp"
    DEPS merovane_core)
endif()
