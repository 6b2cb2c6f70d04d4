# Run by ctest when it starts (see SxSuiteTests.cmake): lists the binary's
# suites and adds one entry each.
set(listArgs --gtest_list_tests)
if(SX_SUITE_FILTER)
    list(APPEND listArgs "--gtest_filter=${SX_SUITE_FILTER}")
endif()

if(NOT EXISTS "${SX_SUITE_BINARY}")
    # Not built: one entry that fails, so the gap shows.
    add_test("${SX_SUITE_TARGET}_NOT_BUILT" "${SX_SUITE_BINARY}")
    return()
endif()

execute_process(COMMAND "${SX_SUITE_BINARY}" ${listArgs}
    WORKING_DIRECTORY "${SX_SUITE_WORKING_DIR}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE listed
    TIMEOUT 60)
if(NOT listed EQUAL 0)
    add_test("${SX_SUITE_TARGET}_NOT_LISTED" "${SX_SUITE_BINARY}" ${listArgs})
    set_tests_properties("${SX_SUITE_TARGET}_NOT_LISTED" PROPERTIES LABELS "${SX_SUITE_LABELS}")
    return()
endif()

# Suites start in the first column and end with "." (a typed or value
# parameterised one may carry a "  # TypeParam = ..." remark); their tests are
# indented. Lines of any other shape (a runner's greeting) are not suites.
string(REPLACE ";" "\\;" listing "${listing}")
string(REGEX REPLACE "\r?\n" ";" lines "${listing}")
set(suites "")
set(current "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(current "${CMAKE_MATCH_1}")
        list(APPEND suites "${current}")
        set(tests_${current} "")
    elseif(current AND line MATCHES "^  ([^ ]+)")
        list(APPEND tests_${current} "${CMAKE_MATCH_1}")
    endif()
endforeach()

# Suites whose tests render large photos on both roads run for minutes a
# test (the CPU road's kernels under the sanitizers most): each of their tests
# is an entry of its own, so that they run side by side, each within the
# bound the whole suite would have, and they start first, so that the rest of
# the run fills the cores beside them.
set(longSuites "PhotoSizes/BatchAndWindowSaveTest")

function(sx_add_listed_entry name filter timeout)
    add_test("${SX_SUITE_PREFIX}${name}" "${SX_SUITE_BINARY}" "--gtest_filter=${filter}")
    set_tests_properties("${SX_SUITE_PREFIX}${name}" PROPERTIES
        WORKING_DIRECTORY "${SX_SUITE_WORKING_DIR}"
        LABELS "${SX_SUITE_LABELS}"
        TIMEOUT ${timeout}
        ${ARGN}
        ${SX_SUITE_PROPERTIES})
endfunction()

foreach(suite IN LISTS suites)
    # (ctest reads this file without the project's policies: no IN_LIST.)
    list(LENGTH tests_${suite} testCount)
    math(EXPR timeout "${SX_SUITE_TEST_TIMEOUT} * ${testCount}")
    if(timeout GREATER SX_SUITE_TIMEOUT_CAP)
        set(timeout ${SX_SUITE_TIMEOUT_CAP})
    endif()
    list(FIND longSuites "${suite}" longIndex)
    if(longIndex EQUAL -1)
        sx_add_listed_entry("${suite}" "${suite}.*" ${timeout})
    else()
        foreach(test IN LISTS tests_${suite})
            sx_add_listed_entry("${suite}.${test}" "${suite}.${test}" ${timeout} COST 1000000)
        endforeach()
    endif()
endforeach()
