# Included by the tests and by the plug-in's tests: read once, so that the
# sanitized bounds are scaled once.
include_guard(GLOBAL)

# One ctest entry a GoogleTest suite: the suite's tests run one after another
# in one process. Most tests take a fraction of a second, and a process of
# ours pays the program's libraries, the framework's start-up, fonts and, for
# GPU tests, the context and its compiled programs every time it starts: one
# process a test spent more processor time starting than testing.
#
# sx_add_suite_tests(<target>
#     LABELS <labels...>
#     [FILTER <gtest filter>]          the suites to take (default: all)
#     [PREFIX <text>]                  put before every entry's name (entries of
#                                      the same suites in another environment)
#     [TIMEOUT <seconds a test>]       default 300; a suite gets it once a test,
#                                      up to SX_SUITE_TIMEOUT_CAP
#     [PROPERTIES <more ctest properties...>])
#
# The suites are listed when ctest starts (as gtest_discover_tests does in its
# PRE_TEST mode), so a rebuilt binary brings its new suites along.
set(SX_SUITE_TIMEOUT_CAP 1800)
# The sanitized builds run every test several times slower (each memory access
# is checked): the bounds, which only end a run that never finishes, grow by
# this factor there, for these entries and for every other one
# (sx_scale_test_timeouts, below).
if(SX_SANITIZE)
    set(SX_TEST_TIME_SCALE 3)
else()
    set(SX_TEST_TIME_SCALE 1)
endif()
set(SX_SUITE_LISTER ${CMAKE_CURRENT_LIST_DIR}/SxSuiteTestsList.cmake)

function(sx_add_suite_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER;TIMEOUT;PREFIX" "LABELS;PROPERTIES")
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    get_property(count GLOBAL PROPERTY SX_SUITE_TESTS_COUNT_${target})
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR next "${count} + 1")
    set_property(GLOBAL PROPERTY SX_SUITE_TESTS_COUNT_${target} ${next})

    math(EXPR scaledTimeout "${arg_TIMEOUT} * ${SX_TEST_TIME_SCALE}")
    math(EXPR scaledCap "${SX_SUITE_TIMEOUT_CAP} * ${SX_TEST_TIME_SCALE}")
    set(includeFile "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${next}.cmake")
    file(GENERATE OUTPUT "${includeFile}" CONTENT
"set(SX_SUITE_TARGET \"${target}\")
set(SX_SUITE_BINARY \"$<TARGET_FILE:${target}>\")
set(SX_SUITE_WORKING_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(SX_SUITE_FILTER \"${arg_FILTER}\")
set(SX_SUITE_PREFIX \"${arg_PREFIX}\")
set(SX_SUITE_LABELS \"${arg_LABELS}\")
set(SX_SUITE_TEST_TIMEOUT ${scaledTimeout})
set(SX_SUITE_TIMEOUT_CAP ${scaledCap})
set(SX_SUITE_PROPERTIES \"${arg_PROPERTIES}\")
include(\"${SX_SUITE_LISTER}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${includeFile}")
endfunction()

# sx_scale_test_timeouts(): every entry added so far with a bound of its own
# gets SX_TEST_TIME_SCALE times that bound. Called once every test is added.
function(sx_scale_test_timeouts)
    if(SX_TEST_TIME_SCALE EQUAL 1)
        return()
    endif()
    get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT timeout)
        if(timeout)
            math(EXPR timeout "${timeout} * ${SX_TEST_TIME_SCALE}")
            set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sx_scale_test_timeouts)
