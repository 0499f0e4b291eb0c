# ostrel_discover_checks(<target> [TEST_PREFIX <prefix>] [FILTER <name or dotted prefix>] [TIMEOUT <seconds>])
# Registers every automation check of an OstrelGrove-style executable as its own CTest test, as
# gtest_discover_tests does for GoogleTest: at ctest time the executable's -ListChecks output is read and each check
# becomes a test that runs "<exe> -RunChecks=<exact name>" with fresh temporary -SavedDir= and -UserDir= folders
# (RunOstrelGrove.cmake), with -server or -game added for checks that only a server or a client may run.
set(OSTREL_CHECKS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(ostrel_discover_checks target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;FILTER;TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_checks.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT "include(\"${OSTREL_CHECKS_DIR}/DiscoverChecks.cmake\")
ostrel_add_discovered_checks(
  EXECUTABLE \"$<TARGET_FILE:${target}>\"
  RUNNER \"${OSTREL_CHECKS_DIR}/RunOstrelGrove.cmake\"
  CMAKE_COMMAND \"${CMAKE_COMMAND}\"
  TEST_PREFIX \"${ARG_TEST_PREFIX}\"
  FILTER \"${ARG_FILTER}\"
  TIMEOUT \"${ARG_TIMEOUT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# ostrel_add_run_test(<name> <target> ARGS <arg>... [EXPECT_FAILURE] [EXPECT_OUTPUT <regex>]... [FORBID_OUTPUT <regex>]
#                     [EXPECT_LOG <regex>])
# One run of the executable with fresh temporary folders, judged by its exit status and output.
function(ostrel_add_run_test name target)
  cmake_parse_arguments(ARG "EXPECT_FAILURE;EXPECT_UNTOUCHED" "FORBID_OUTPUT;EXPECT_LOG" "ARGS;EXPECT_OUTPUT" ${ARGN})
  string(JOIN " " args ${ARG_ARGS})
  string(JOIN "|||" expected ${ARG_EXPECT_OUTPUT})
  set(expect_exit 0)
  if(ARG_EXPECT_FAILURE)
    set(expect_exit nonzero)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DEXECUTABLE=$<TARGET_FILE:${target}>" "-DARGS=${args}"
    "-DEXPECT_EXIT=${expect_exit}" "-DEXPECT_OUTPUT=${expected}" "-DFORBID_OUTPUT=${ARG_FORBID_OUTPUT}"
    "-DEXPECT_LOG=${ARG_EXPECT_LOG}" "-DEXPECT_UNTOUCHED=${ARG_EXPECT_UNTOUCHED}" -P ${OSTREL_CHECKS_DIR}/RunOstrelGrove.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()
