# Fails when a source or header under one of FOLDERS (relative to ROOT)
# sends a unit's command itself, naming every such line: a call of
# `submit_command` or `submit_numbered_command`. An update returns the
# command as data (the SubmitUnitCommand effect) and the runtime sends it;
# only the effect performers named in PERFORMERS (paths relative to ROOT)
# may call them.
#
#   cmake -DROOT=<dir> "-DFOLDERS=a;b" "-DPERFORMERS=a/x.cpp" -P CheckCommandsByRuntime.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
foreach(var ROOT FOLDERS PERFORMERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckCommandsByRuntime: ${var} is not set")
  endif()
endforeach()
foreach(performer IN LISTS PERFORMERS)
  # A performer that moved would leave its new place unchecked.
  if(NOT EXISTS "${ROOT}/${performer}")
    message(FATAL_ERROR "CheckCommandsByRuntime: ${ROOT}/${performer} does not exist")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake")
merovane_source_lines(found CheckCommandsByRuntime "${ROOT}" "${FOLDERS}"
                      "(^|[^A-Za-z0-9_])submit_(numbered_)?command[ \t]*\\("
                      SKIP_COMMENTS) # comments may name what they explain
set(offending "")
foreach(line IN LISTS found)
  string(REGEX REPLACE ": .*" "" path "${line}")
  if(NOT path IN_LIST PERFORMERS)
    list(APPEND offending "${line}")
  endif()
endforeach()
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Commands sent outside the runtime:\n  ${shown}")
endif()
message(STATUS "${found_checked} files leave sending commands to the runtime")
