# Run as a script (cmake -P) by the build: fails when a file calls the
# framework's keyed number getters (getIntValue or getDoubleValue with a key,
# as juce::PropertySet offers them). Stored files are read through
# SxPropertySet::readInt and readNumber, which bound what a damaged or
# hostile file holds; the framework's getters wrap or overflow on it.
#   FOLDER   the library's folder, relative to SOURCE_ROOT
#   FILES    the files to read
#   STAMP    written when no file calls them
cmake_minimum_required(VERSION 3.16)
set(found "")
foreach(file IN LISTS FILES)
    file(STRINGS "${file}" calls REGEX "get(Int|Double)Value[ \t]*\\([ \t]*[^) \t]")
    foreach(line IN LISTS calls)
        if(line MATCHES "^[ \t]*//")
            continue()
        endif()
        file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${shown}: ${line}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Keyed framework number getters in ${FOLDER} (read stored numbers with "
                        "SxPropertySet::readInt or readNumber):${found}")
endif()
file(WRITE "${STAMP}" "")
