# Fails when a source or header under one of FOLDERS (relative to ROOT)
# converts a length by the zoom by hand, naming every such line: a read of
# the zoom out of a `Scale` (`.factor()`), a product or quotient with the
# settings' `scale_factor`, or an image's pixel ratio set (Qt ignores one
# below 1). Lengths are converted by `ui::Scale` (ui/metrics.h,
# ui/qt_pixels.h) alone, inside ui/.
#
#   cmake -DROOT=<dir> "-DFOLDERS=a;b" -P CheckZoomConversions.cmake
cmake_policy(SET CMP0007 NEW)
foreach(var ROOT FOLDERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckZoomConversions: ${var} is not set")
  endif()
endforeach()

set(patterns
  "[.>]factor\\(\\)"
  "setDevicePixelRatio"
  "scale_factor[) ]*[*/][^/*]"
  "[^/*][*/] *[A-Za-z_.]*scale_factor")
list(JOIN patterns "|" any)

include("${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake")
merovane_source_lines(offending CheckZoomConversions "${ROOT}" "${FOLDERS}" "${any}"
                      SKIP_COMMENTS) # comments may name what they explain
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Lengths converted by the zoom outside ui::Scale:\n  ${shown}")
endif()
message(STATUS "${offending_checked} files leave the zoom to ui::Scale")
