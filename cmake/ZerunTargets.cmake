# zerun_library(NAME ...sources) makes the static library zerun_NAME with the alias zerun::NAME,
# whose public headers are included as "NAME/header.h" from src/.
function(zerun_library name)
  add_library(zerun_${name} STATIC ${ARGN})
  add_library(zerun::${name} ALIAS zerun_${name})
  target_include_directories(zerun_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(zerun_${name} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# zerun_test(NAME SOURCES ... LIBS ... [ONE_PROCESS]) makes one GoogleTest binary and registers its tests
# with CTest, each test in a process of its own; with ONE_PROCESS the binary is one CTest test, for
# binaries whose set-up is costly (a Java machine).
function(zerun_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# zerun_bench(NAME SOURCES ... LIBS ...) makes one Google Benchmark binary.
function(zerun_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()

# Adds every listed subfolder that exists, so that folders can land one at a time.
function(zerun_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
