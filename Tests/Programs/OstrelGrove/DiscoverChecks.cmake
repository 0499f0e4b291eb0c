# Run by ctest (from the file ostrel_discover_checks generates): lists the executable's checks and adds one test per
# check. A check whose flags allow the editor context runs in the check tool; otherwise it runs as a server
# (-server) or a game client (-game), whichever its flags allow.
function(ostrel_add_discovered_checks)
  cmake_parse_arguments(ARG "" "EXECUTABLE;RUNNER;CMAKE_COMMAND;TEST_PREFIX;FILTER;TIMEOUT" "" ${ARGN})
  if(NOT EXISTS "${ARG_EXECUTABLE}")
    add_test("${ARG_TEST_PREFIX}ListChecks_NOT_BUILT" "${ARG_EXECUTABLE}")
    return()
  endif()

  set(temp_root "$ENV{TMPDIR}")
  if(NOT temp_root)
    set(temp_root "/tmp")
  endif()
  string(RANDOM LENGTH 16 ALPHABET "0123456789abcdef" suffix)
  set(list_dir "${temp_root}/ostrel-list-${suffix}")
  execute_process(COMMAND "${ARG_EXECUTABLE}" -ListChecks "-SavedDir=${list_dir}/Saved" "-UserDir=${list_dir}/User"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
  file(REMOVE_RECURSE "${list_dir}")
  if(NOT status EQUAL 0)
    # Listing failed: one failing test shows why instead of silently registering nothing.
    add_test("${ARG_TEST_PREFIX}ListChecks" "${ARG_CMAKE_COMMAND}" "-DEXECUTABLE=${ARG_EXECUTABLE}" "-DARGS=-ListChecks"
      -P "${ARG_RUNNER}")
    return()
  endif()

  string(REPLACE "\n" ";" lines "${output}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(.+) 0x([0-9A-F]+) (.*):([0-9]+)$")
      continue()
    endif()
    set(check "${CMAKE_MATCH_1}")
    math(EXPR flags "0x${CMAKE_MATCH_2}")
    if(ARG_FILTER)
      string(LENGTH "${ARG_FILTER}." prefix_length)
      string(SUBSTRING "${check}" 0 ${prefix_length} check_prefix)
      if(NOT check STREQUAL ARG_FILTER AND NOT check_prefix STREQUAL "${ARG_FILTER}.")
        continue()
      endif()
    endif()
    # The network viewport checks play one session across a server and two probe clients that the audit harness
    # starts together (RunNetworkViewportAudit.sh); run alone they can only refuse, so they are not listed here.
    if(check MATCHES "^Ostrel\\.Diagnostics\\.NetworkViewport(Client|Server)$")
      continue()
    endif()
    math(EXPR editor "${flags} & 1")
    math(EXPR client "${flags} & 2")
    math(EXPR server "${flags} & 4")
    set(process_switch "")
    if(NOT editor AND server)
      set(process_switch "-server")
    elseif(NOT editor AND client)
      set(process_switch "-game")
    endif()
    # The audio mix check and the graphics preset switch run only in a client started for them (the preset switch
    # changes and saves the settings of the run's own temporary user folders).
    if(check STREQUAL "Ostrel.Audio.MixRuntime")
      string(APPEND process_switch " -OstrelAudioProbe")
    elseif(check STREQUAL "Ostrel.Diagnostics.GraphicsPresetSwitch")
      string(APPEND process_switch " -OstrelSettingsProbe")
    endif()
    set(test_name "${ARG_TEST_PREFIX}${check}")
    add_test("${test_name}" "${ARG_CMAKE_COMMAND}" "-DEXECUTABLE=${ARG_EXECUTABLE}"
      "-DARGS=${process_switch} -RunChecks=${check}" "-DTIMEOUT=${ARG_TIMEOUT}" -P "${ARG_RUNNER}")
    math(EXPR test_timeout "${ARG_TIMEOUT} + 30")
    set_tests_properties("${test_name}" PROPERTIES TIMEOUT ${test_timeout} LABELS "checks")
  endforeach()
endfunction()
