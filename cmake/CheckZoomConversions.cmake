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

set(offending "")
set(checked 0)
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    message(FATAL_ERROR "CheckZoomConversions: ${ROOT}/${folder} is not a folder")
  endif()
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "${any}")
    foreach(line IN LISTS lines)
      # Comments may name what they explain.
      if(line MATCHES "^[ \t]*//")
        continue()
      endif()
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      # A semicolon would split the list of lines.
      string(REPLACE ";" "" line "${line}")
      string(STRIP "${line}" line)
      list(APPEND offending "${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckZoomConversions: no file found under ${FOLDERS}")
endif()
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Lengths converted by the zoom outside ui::Scale:\n  ${shown}")
endif()
message(STATUS "${checked} files leave the zoom to ui::Scale")
