# Writes CTEST_FILE: one CTest test for each test suite of the gtest program
# TEST_EXECUTABLE, which runs that suite's tests in one process.
#
# A test process of ours loads some 180 shared libraries (the codecs' own
# dependencies), and resolving their symbols costs about 70 ms before the
# first test runs: run one by one, the suite's six thousand tests spent a
# third of a two-processor run starting up. The tests of a suite share a
# fixture and were written to run together; suites stay apart, since some
# (a session bus connection, a drive map) keep process-wide state.
#
# Called with -D TEST_EXECUTABLE=... -D TEST_WORKING_DIR=... -D TEST_LABEL=...
# -D CTEST_FILE=... -P GTestSuites.cmake, from the include file CTest reads,
# whenever the program is newer than the list.

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE status
                TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# A suite line has no indent and ends in "." (before an optional comment
# naming the type parameter); its tests follow it indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  # The test main exits with 77 when every test of the run skipped itself.
  string(APPEND script
         "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
         "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${TEST_LABEL}]==]"
         " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT 300"
         " SKIP_RETURN_CODE 77)\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
