# Fails when a source or header under one of FOLDERS (relative to ROOT)
# includes a header whose path starts with FORBIDDEN, naming every such line.
# The screens, the device handlers and the filter editor are composed by the
# application, so they may use its vocabulary but never include it.
#
#   cmake -DROOT=<dir> "-DFOLDERS=a;b" -DFORBIDDEN=gui/app/ -P CheckIncludeLayers.cmake
foreach(var ROOT FOLDERS FORBIDDEN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckIncludeLayers: ${var} is not set")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake")
merovane_source_lines(offending CheckIncludeLayers "${ROOT}" "${FOLDERS}"
                      "^[ \t]*#[ \t]*include[ \t]*[\"<]${FORBIDDEN}")
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Includes of ${FORBIDDEN} where they are not allowed:\n  ${shown}")
endif()
message(STATUS "${offending_checked} files include nothing under ${FORBIDDEN}")
