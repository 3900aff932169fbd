# Fails when BINARY (a program, a library or an object) defines or uses a
# symbol of NAMESPACE, naming the first of them: the program a user runs
# carries no test code. A file nm cannot read, or one with no symbol table
# (stripped), fails too rather than passing for want of anything to find.
#
#   cmake -DNM=<nm> -DBINARY=<file> -DNAMESPACE=ui::testing:: -P CheckNoSymbolsOf.cmake
foreach(var NM BINARY NAMESPACE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "CheckNoSymbolsOf: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${BINARY}")
  message(FATAL_ERROR "CheckNoSymbolsOf: ${BINARY} does not exist (build it first)")
endif()

# The listing runs to megabytes of demangled template names: it goes through
# a file, which file(STRINGS) filters line by line.
get_filename_component(binary_name "${BINARY}" NAME)
set(listing "${CMAKE_CURRENT_BINARY_DIR}/${binary_name}.symbols.txt")
execute_process(COMMAND "${NM}" -C "${BINARY}" RESULT_VARIABLE status OUTPUT_FILE "${listing}"
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckNoSymbolsOf: ${NM} could not read ${BINARY}: ${errors}")
endif()
# A symbol's line: its type letter between spaces (the value before it is
# left out for undefined ones).
file(STRINGS "${listing}" any_symbol REGEX "^[0-9a-f ]* [A-Za-z] ." LIMIT_COUNT 1)
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" namespace_pattern "${NAMESPACE}")
file(STRINGS "${listing}" found REGEX "${namespace_pattern}")
file(REMOVE "${listing}")
if(NOT any_symbol)
  message(FATAL_ERROR "CheckNoSymbolsOf: ${BINARY} has no symbols to check: ${errors}")
endif()
list(LENGTH found count)
if(count GREATER 0)
  list(SUBLIST found 0 20 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${count} symbols of ${NAMESPACE} in ${BINARY}:\n  ${shown}")
endif()
message(STATUS "${BINARY} holds no symbol of ${NAMESPACE}")
