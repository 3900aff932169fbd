# EQ filter files: the text a user picks for import, and the decimal numbers
# in them, and the coefficient field's typing and commits.
if(TARGET merovane_core)
  foreach(target gui_filter_file gui_minidsp_sections gui_sigma_sections gui_read_decimal
                 gui_coefficient_field)
    merovane_fuzz(${target} SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp" DEPS merovane_core)
  endforeach()
endif()
