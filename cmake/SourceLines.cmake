# The shared walk of the source checks (CheckIncludeLayers.cmake,
# CheckZoomConversions.cmake, CheckRepaintsByRuntime.cmake): every line
# matching REGEX in the sources and headers under FOLDERS (relative to
# ROOT), each as "path: line" with the path from ROOT. Lines whose first text is a comment are left out when
# SKIP_COMMENTS is given. Stops with an error naming CHECK when a folder is
# missing or holds no file, so a check never passes by reading nothing.
function(merovane_source_lines out CHECK ROOT FOLDERS REGEX)
  cmake_parse_arguments(ARG "SKIP_COMMENTS" "" "" ${ARGN})
  set(found "")
  set(checked 0)
  foreach(folder IN LISTS FOLDERS)
    if(NOT IS_DIRECTORY "${ROOT}/${folder}")
      message(FATAL_ERROR "${CHECK}: ${ROOT}/${folder} is not a folder")
    endif()
    file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    foreach(file IN LISTS files)
      math(EXPR checked "${checked} + 1")
      file(STRINGS "${file}" lines REGEX "${REGEX}")
      foreach(line IN LISTS lines)
        if(ARG_SKIP_COMMENTS AND line MATCHES "^[ \t]*//")
          continue()
        endif()
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        # A semicolon would split the list of lines.
        string(REPLACE ";" "" line "${line}")
        string(STRIP "${line}" line)
        list(APPEND found "${shown}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  if(checked EQUAL 0)
    message(FATAL_ERROR "${CHECK}: no file found under ${FOLDERS}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
  set(${out}_checked "${checked}" PARENT_SCOPE)
endfunction()
