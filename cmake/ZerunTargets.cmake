# The functions every folder uses to declare its targets, so that warnings, test labels and the lists of
# benchmarks and fuzz targets are decided in one place.

# CI builds with warnings as errors; the presets turn it on, a hand-made build folder may leave it off.
option(ZERUN_WARNINGS_AS_ERRORS "Treat compiler warnings as errors in the project's own targets" OFF)

# Warning options of the project's own code; level "strict" adds -Wpedantic.
function(zerun_warnings target level)
  set(options -Wall -Wextra)
  if(level STREQUAL "strict")
    list(APPEND options -Wpedantic)
  endif()
  if(ZERUN_WARNINGS_AS_ERRORS)
    list(APPEND options -Werror)
  endif()
  target_compile_options(${target} PRIVATE ${options})
endfunction()

# zerun_library(NAME ...sources) makes the static library zerun_NAME with the alias zerun::NAME,
# whose public headers are included as "NAME/header.h" from src/.
function(zerun_library name)
  add_library(zerun_${name} STATIC ${ARGN})
  add_library(zerun::${name} ALIAS zerun_${name})
  target_include_directories(zerun_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  zerun_warnings(zerun_${name} strict)
endfunction()

# zerun_test(NAME SOURCES ... LIBS ... [ONE_PROCESS]) makes one GoogleTest binary and registers its tests
# with CTest, labelled by the folder of tests/ it sits in (ctest -L storage runs the storage tests), each
# test in a process of its own; with ONE_PROCESS the binary is one CTest test, for binaries whose set-up
# is costly (a Java machine).
#
# Every test binary reuses one precompiled header of GoogleTest and the standard headers the tests share,
# made once by the target zerun_test_headers: parsing them again for each test file was a large part of
# the build's time.
function(zerun_test_headers)
  if(TARGET zerun_test_headers)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/zerun_test_headers.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The precompiled header of the test binaries is made from this file.\n")
  endif()
  add_library(zerun_test_headers OBJECT ${source})
  target_link_libraries(zerun_test_headers PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(zerun_test_headers PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zerun_warnings(zerun_test_headers normal)
  target_precompile_headers(zerun_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map> <memory> <functional> <filesystem>)
endfunction()

function(zerun_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS" "" "SOURCES;LIBS" ${ARGN})
  zerun_test_headers()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zerun_warnings(${name} normal)
  target_precompile_headers(${name} REUSE_FROM zerun_test_headers)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" label "${folder}")
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${label}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS "${label}")
  endif()
endfunction()

# zerun_bench(NAME SOURCES ... LIBS ...) makes one Google Benchmark binary; the target "benchmarks"
# builds them all and build/<preset>/benchmarks.txt lists their paths.
function(zerun_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  zerun_warnings(${name} normal)
  set_property(GLOBAL APPEND PROPERTY ZERUN_BENCH_TARGETS ${name})
endfunction()

# zerun_fuzz(NAME SOURCES ... LIBS ...) makes one libFuzzer binary; the target "fuzzers" builds them all
# and build/<preset>/fuzzers.txt lists their paths. Seed inputs, if any, sit in corpus/NAME beside the
# sources.
function(zerun_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  zerun_warnings(${name} normal)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZERUN_FUZZ_TARGETS ${name})
endfunction()

# Makes the target NAME that builds every target of the global list LIST, and writes the path of each
# one's binary, one a line, to FILE.
function(zerun_collect_targets name list file)
  get_property(targets GLOBAL PROPERTY ${list})
  add_custom_target(${name})
  set(lines "")
  foreach(target ${targets})
    add_dependencies(${name} ${target})
    string(APPEND lines "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# Adds every listed subfolder that exists, so that folders can land one at a time.
function(zerun_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
