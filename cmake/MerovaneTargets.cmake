# Helpers that give every library and test executable the same shape.

# Targets marked UNITY compile as unity batches: most of a file's compile
# time goes to the inline code of the headers it shares with its neighbours
# (Asio, GoogleTest, std::variant visitors, the fixtures), which a batch
# compiles once. Turn it off to check that every file compiles on its own.
option(MEROVANE_UNITY "Compile the targets marked UNITY as unity batches" ON)
set(MEROVANE_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch")

# A batch of the GUI tests takes up to 3 GB to compile, so on a machine with
# many cores and little memory per core Ninja runs only as many batches at
# once as the memory holds (one per 4 GB); other steps are not limited.
cmake_host_system_information(RESULT merovane_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR merovane_unity_jobs "${merovane_memory_mib} / 4096")
if(merovane_unity_jobs LESS 1)
  set(merovane_unity_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS merovane_unity_batches=${merovane_unity_jobs})

# merovane_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...]
#                   [INCLUDE_ROOT <dir>] [UNITY])
# Creates a static library whose public headers live in include/<name>/, or
# under INCLUDE_ROOT (relative to the folder) where two libraries of one
# folder each need a root of their own, so that one cannot reach the other's.
# UNITY compiles its sources in unity batches (see merovane_unity below).
function(merovane_library name)
  cmake_parse_arguments(ARG "UNITY" "INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT include)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_INCLUDE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_UNITY)
    merovane_unity(${name})
  endif()
endfunction()

# merovane_unity(<target>)
# Compiles the target's sources in unity batches (with MEROVANE_UNITY), so
# their file-local names must not collide.
function(merovane_unity target)
  if(NOT MEROVANE_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                        UNITY_BUILD_BATCH_SIZE ${MEROVANE_UNITY_BATCH_SIZE}
                        JOB_POOL_COMPILE merovane_unity_batches)
  # g++ warns about file-local types inside templates only outside the main
  # file, and in a batch every source is an included one.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# merovane_tests(<name> SOURCES ... [DEPS ...] [PROPERTIES ...] [UNITY])
# One GoogleTest executable per library, registered with CTest test by test,
# each test with the test PROPERTIES given (name value pairs).
# With UNITY its files are compiled in unity batches, so their file-local
# names must not collide (shared helpers go in the fixture headers).
function(merovane_tests name)
  if(NOT MEROVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "UNITY" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  # Every test runs in a process of its own, and a position-independent
  # sanitizer build spends a third of each start applying millions of
  # relocations to the checks' static data. The code stays -fPIC, as Qt asks.
  target_link_options(${name} PRIVATE -no-pie)
  if(ARG_UNITY)
    merovane_unity(${name})
  endif()
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# merovane_bench(<name> SOURCES ... DEPS ...)
# A Google Benchmark program; built only with MEROVANE_BUILD_BENCH (Release).
function(merovane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# merovane_fuzz(<name> SOURCE <file> DEPS ... [CORPUS <dir>])
# A libFuzzer target (LLVMFuzzerTestOneInput). With clang and MEROVANE_FUZZ it
# links libFuzzer; otherwise it links a driver that runs every file of the
# corpus once, registered as a CTest test, so the corpus is replayed under the
# sanitizers by every test run.
function(merovane_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
  endif()
  if(MEROVANE_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${ARG_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    # scripts/fuzz.sh builds the target `fuzz_targets` and reads the list.
    set_property(GLOBAL APPEND PROPERTY MEROVANE_FUZZ_TARGETS ${name})
  elseif(MEROVANE_BUILD_TESTS)
    # One driver object for every target, compiled once.
    if(NOT TARGET merovane_fuzz_corpus_driver)
      add_library(merovane_fuzz_corpus_driver OBJECT "${PROJECT_SOURCE_DIR}/fuzz/corpus_driver.cpp")
    endif()
    add_executable(${name} ${ARG_SOURCE})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} merovane_fuzz_corpus_driver)
    add_test(NAME ${name}.corpus COMMAND ${name} "${ARG_CORPUS}")
  endif()
endfunction()
