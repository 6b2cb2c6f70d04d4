# Runs the definitions check on the fixture archives (tests/cmake/tests.cmake):
# the lower folder's own archive and the higher folder's sound one pass and
# leave their stamp; the planted member fails the check, which names the
# member, the source defining it and the header declaring its class, and
# leaves no stamp.
cmake_minimum_required(VERSION 3.16)
set(fixture tests/cmake/definitions)
set(lowerFolder ${fixture}/lower)
set(higherFolder ${fixture}/higher)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# sx_run_definitions_check(<case> <archive> <folder> <allowed folders>): the
# check's exit status in <case>_status, its output in <case>_output.
function(sx_run_definitions_check case archive folder allowed)
    string(REPLACE ";" "\\;" allowedArgument "${allowed}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DNM=${NM} -DARCHIVE=${archive} -DFOLDER=${folder} -DALLOWED=${allowedArgument}
                -DSOURCE_ROOT=${SOURCE_ROOT} -DSTAMP=${WORK}/${case}.stamp
                -P ${SOURCE_ROOT}/cmake/SxCheckDefinitions.cmake
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${case}_status "${status}" PARENT_SCOPE)
    set(${case}_output "${output}" PARENT_SCOPE)
endfunction()

set(failures "")
sx_run_definitions_check(lower "${LOWER}" ${lowerFolder} "${lowerFolder}")
sx_run_definitions_check(sound "${SOUND}" ${higherFolder} "${higherFolder};${lowerFolder}")
sx_run_definitions_check(planted "${PLANTED}" ${higherFolder} "${higherFolder};${lowerFolder}")

foreach(case IN ITEMS lower sound)
    if(NOT ${case}_status EQUAL 0 OR NOT EXISTS "${WORK}/${case}.stamp")
        string(APPEND failures "\nthe ${case} archive was refused:\n${${case}_output}")
    endif()
endforeach()

if(planted_status EQUAL 0 OR EXISTS "${WORK}/planted.stamp")
    string(APPEND failures "\nthe planted member passed:\n${planted_output}")
endif()
# CMake indents and wraps a fatal message: compare with runs of white space as one.
set(expected "Shape::grow() defined in ${higherFolder}/ShapeGrowth.cpp, its class declared in ${lowerFolder}/Shape.h")
string(REGEX REPLACE "[ \t\n]+" " " plantedReport "${planted_output}")
string(FIND "${plantedReport}" "${expected}" at)
if(at EQUAL -1)
    string(APPEND failures "\nthe planted member's report lacks\n${expected}\nin:\n${planted_output}")
endif()
# Only the misplaced member is named: not the sound members beside it.
foreach(sound IN ITEMS "Shape::area" "Circle::" "doubledArea")
    string(FIND "${planted_output}${sound_output}" "${sound}" at)
    if(NOT at EQUAL -1)
        string(APPEND failures "\n${sound} was reported")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "The definitions check went wrong:${failures}")
endif()
