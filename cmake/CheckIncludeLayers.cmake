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

set(offending "")
set(checked 0)
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    message(FATAL_ERROR "CheckIncludeLayers: ${ROOT}/${folder} is not a folder")
  endif()
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${FORBIDDEN}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      string(STRIP "${line}" line)
      list(APPEND offending "${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckIncludeLayers: no file found under ${FOLDERS}")
endif()
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Includes of ${FORBIDDEN} where they are not allowed:\n  ${shown}")
endif()
message(STATUS "${checked} files include nothing under ${FORBIDDEN}")
