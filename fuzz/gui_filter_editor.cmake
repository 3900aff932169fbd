# The FIR editor's inputs: coefficient files in each form, and the text typed
# or pasted into its text area.
if(TARGET merovane_app)
  # The application library's Qt targets are imported in its own folder only.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg)
  foreach(target gui_fir_file gui_fir_editor_text)
    merovane_fuzz(${target} SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp" DEPS merovane_app)
  endforeach()
endif()
