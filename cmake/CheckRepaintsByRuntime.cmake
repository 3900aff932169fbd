# Fails when a source or header under one of FOLDERS (relative to ROOT)
# repaints a widget itself or gives one a surface that hides what lies
# behind it, naming every such line: a call of a widget's `update()` or
# `repaint()` (no argument, or one area), or an opaque or native widget
# (`WA_OpaquePaintEvent`, `WA_NoSystemBackground`, `WA_PaintOnScreen`,
# `WA_NativeWindow`). Each window has one surface, and the runtime in ui/
# repaints it: widgets report damage (`Shell::redraw`, `redraw_area`, a
# core's `arrange`, `WidgetContext::redraw`).
#
#   cmake -DROOT=<dir> "-DFOLDERS=a;b" -P CheckRepaintsByRuntime.cmake
cmake_policy(SET CMP0007 NEW)
foreach(var ROOT FOLDERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckRepaintsByRuntime: ${var} is not set")
  endif()
endforeach()

set(patterns
  # A name of its own ends before the call: `label.update(text, font)` has
  # more arguments, `overlay_button_update(` is another function.
  "(^|[^A-Za-z0-9_])(update|repaint)[ \t]*\\(([^,()]|\\(([^()]|\\([^()]*\\))*\\))*\\)"
  "WA_OpaquePaintEvent|WA_NoSystemBackground|WA_PaintOnScreen|WA_NativeWindow")
list(JOIN patterns "|" any)

include("${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake")
merovane_source_lines(offending CheckRepaintsByRuntime "${ROOT}" "${FOLDERS}" "${any}"
                      SKIP_COMMENTS) # comments may name what they explain
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Widgets repainting outside the runtime:\n  ${shown}")
endif()
message(STATUS "${offending_checked} files leave repainting to the runtime")
