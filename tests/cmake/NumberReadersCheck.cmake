# Runs cmake/SxCheckNumberReaders.cmake on files written here: sound code
# (the guarded readers, the framework's getters of a text, a comment naming
# the keyed getters) passes; each keyed getter call fails, the message naming
# the file.
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_check files result output)
    string(REPLACE ";" "\\;" filesArgument "${files}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=fixture -DFILES=${filesArgument} -DSOURCE_ROOT=${WORK}
                            -DSTAMP=${WORK}/stamp -P ${SOURCE_ROOT}/cmake/SxCheckNumberReaders.cmake
                    RESULT_VARIABLE code ERROR_VARIABLE message OUTPUT_QUIET)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${message}" PARENT_SCOPE)
endfunction()

file(WRITE "${WORK}/Sound.cpp"
"int sizeOf(const juce::PropertySet& set, const juce::String& typed)
{
    // Never set.getIntValue (\"width\", 0): a stored number is read guarded.
    return SxPropertySet::readInt(set, \"width\", 0) + typed.getIntValue() + (int) typed.getDoubleValue ();
}
")
run_check("${WORK}/Sound.cpp" code message)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "Sound code was refused:\n${message}")
endif()

# One call a file (the list items carry no semicolon).
set(planted
    "return settings->getIntValue(key, fallback)"
    "const double d = set.getDoubleValue (\"amount\", 0.5)"
    "const int n = props.getIntValue(\"count\")")
set(index 0)
foreach(line IN LISTS planted)
    math(EXPR index "${index} + 1")
    file(WRITE "${WORK}/Planted${index}.cpp" "void f()\n{\n    ${line}\n}\n")
    run_check("${WORK}/Sound.cpp;${WORK}/Planted${index}.cpp" code message)
    if(code EQUAL 0)
        message(FATAL_ERROR "Not refused: ${line}")
    endif()
    if(NOT message MATCHES "Planted${index}\\.cpp" OR message MATCHES "Sound\\.cpp")
        message(FATAL_ERROR "The refusal does not name the planted file alone:\n${message}")
    endif()
endforeach()
