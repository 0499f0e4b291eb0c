# ostrel_runtime_module(<Name> [DEPENDS <targets>...])
# One runtime module: every .cpp under Source/Runtime/<Name> (found again when files are added),
# a static library named Ostrel<Name>, includable as "<Name>/[<Subfolder>/]Header.h" from Source/Runtime.
function(ostrel_runtime_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${OSTREL_ROOT}/Source/Runtime/${name}/*.cpp)
  add_library(Ostrel${name} STATIC ${sources})
  target_include_directories(Ostrel${name} PUBLIC ${OSTREL_ROOT}/Source/Runtime)
  target_link_libraries(Ostrel${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# ostrel_test_suite(<Name> SOURCES_DIR <dir> DEPENDS <targets>...)
# One GoogleTest executable from every .cpp in a Tests/ folder, each case registered with CTest.
function(ostrel_test_suite name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${OSTREL_ROOT}/Tests)
  # Tests that read the project's own files (content, configuration) find them wherever the test file sits.
  target_compile_definitions(${name} PRIVATE OSTREL_PROJECT_DIR="${OSTREL_ROOT}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
