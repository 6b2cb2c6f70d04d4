# Runs cmake/SxCheckTimers.cmake on files written here: sound code (a
# DeferredCall, a plain timer, a comment and a name that merely contain the
# word) passes; each use of the multi-timer fails, the message naming the file.
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_check files result output)
    string(REPLACE ";" "\\;" filesArgument "${files}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DFILES=${filesArgument} -DSOURCE_ROOT=${WORK} -DSTAMP=${WORK}/stamp
                            -P ${SOURCE_ROOT}/cmake/SxCheckTimers.cmake
                    RESULT_VARIABLE code ERROR_VARIABLE message OUTPUT_QUIET)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${message}" PARENT_SCOPE)
endfunction()

file(WRITE "${WORK}/Sound.h"
"// Not a juce::MultiTimer: one DeferredCall a step.
class Panel : private juce::Timer
{
    DeferredCall render { [this] { renderNow(); } };
    int myMultiTimerCount = 0;
};
")
run_check("${WORK}/Sound.h" code message)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "Sound code was refused:\n${message}")
endif()

# One use a file (the list items carry no semicolon).
set(planted
    "class Wizard : public juce::MultiTimer"
    "class Wizard : public Component, private MultiTimer"
    "    juce::MultiTimer* timers = nullptr")
set(index 0)
foreach(line IN LISTS planted)
    math(EXPR index "${index} + 1")
    file(WRITE "${WORK}/Planted${index}.h" "${line}\n{\n};\n")
    run_check("${WORK}/Sound.h;${WORK}/Planted${index}.h" code message)
    if(code EQUAL 0)
        message(FATAL_ERROR "Not refused: ${line}")
    endif()
    if(NOT message MATCHES "Planted${index}\\.h" OR message MATCHES "Sound\\.h")
        message(FATAL_ERROR "The refusal does not name the planted file alone:\n${message}")
    endif()
endforeach()
