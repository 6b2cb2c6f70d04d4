# Run as a script (cmake -P) by the build: fails when a file of the program's
# libraries uses the framework's numbered multi-timer. One callback that
# switches on ids kept the ids' meaning in two places, and stopping an id
# nothing had started hid which work was pending; deferred work is a
# DeferredCall (core/DeferredCall.h) of its own, or a juce::Timer for one
# thing timed.
#   FILES    the files to read
#   STAMP    written when no file uses it
cmake_minimum_required(VERSION 3.16)
set(found "")
list(REMOVE_ITEM FILES "")
foreach(file IN LISTS FILES)
    file(STRINGS "${file}" lines REGEX "(^|[^A-Za-z0-9_])MultiTimer([^A-Za-z0-9_]|$)")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(NOT line MATCHES "^//")
            file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
            string(APPEND found "\n  ${shown}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "The framework's multi-timer, used in the libraries (give each deferred step a "
                        "DeferredCall of its own, core/DeferredCall.h):${found}")
endif()
file(WRITE "${STAMP}" "")
