# Run as a script (cmake -P) by the build: fails when a file of FOLDER
# includes a header of a library folder that is not in ALLOWED (the folder
# itself and those of the libraries it links). A header used only inline
# never reaches the link, so this is what keeps such includes downward.
#   FOLDER   the library's folder, relative to SOURCE_ROOT
#   ALLOWED  the folders it may include from
#   MODULES  every library folder of the tree
#   FILES    the files to read
#   STAMP    written when every include is allowed
cmake_minimum_required(VERSION 3.16)
set(upward "")
foreach(file IN LISTS FILES)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">].*$" "\\1" included "${line}")
        # The longest library folder the included path starts with.
        set(owner "")
        foreach(module IN LISTS MODULES)
            string(LENGTH "${module}" moduleLength)
            string(LENGTH "${owner}" ownerLength)
            string(FIND "${included}" "${module}/" at)
            if(at EQUAL 0 AND moduleLength GREATER ownerLength)
                set(owner "${module}")
            endif()
        endforeach()
        if(owner AND NOT owner IN_LIST ALLOWED)
            file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
            string(APPEND upward "\n  ${shown} includes ${included} (${owner} is not below ${FOLDER})")
        endif()
    endforeach()
endforeach()
if(upward)
    message(FATAL_ERROR "Includes of a higher folder:${upward}")
endif()
file(WRITE "${STAMP}" "")
