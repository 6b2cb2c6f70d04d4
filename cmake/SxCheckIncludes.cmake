# Run as a script (cmake -P) by the build: fails when a file of FOLDER
# includes a header of a library folder that is not in ALLOWED (the folder
# itself and those of the libraries it links). A header used only inline
# never reaches the link, so this is what keeps such includes downward.
# It also fails when a file includes
# - a private header (one in a detail/ folder) of a folder it is not in;
# - a header of a later family of its own library (FAMILIES, lowest first), or
#   lies in a subfolder of FOLDER that is no family;
# - an OpenCV header from a public header (one outside every detail/ folder):
#   the build keeps OpenCV private to the library that links it.
#   FOLDER    the library's folder, relative to SOURCE_ROOT
#   ALLOWED   the folders it may include from
#   MODULES   every library folder of the tree
#   FAMILIES  the library's families, its subfolders in include order (may be empty)
#   FILES     the files to read
#   STAMP     written when every include is allowed
cmake_minimum_required(VERSION 3.16)

# The family (a subfolder of FOLDER) that path, relative to the source root,
# lies in; empty for a path outside FOLDER's subfolders.
function(sx_family_of path variable)
    set(family "")
    string(LENGTH "${FOLDER}/" prefixLength)
    string(FIND "${path}" "${FOLDER}/" at)
    if(at EQUAL 0)
        string(SUBSTRING "${path}" ${prefixLength} -1 inside)
        string(FIND "${inside}" "/" slash)
        if(slash GREATER 0)
            string(SUBSTRING "${inside}" 0 ${slash} family)
        endif()
    endif()
    set(${variable} "${family}" PARENT_SCOPE)
endfunction()

set(upward "")
set(private "")
set(families "")
set(opencv "")
foreach(file IN LISTS FILES)
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
    set(ownFamily "")
    if(FAMILIES)
        sx_family_of("${shown}" ownFamily)
        if(ownFamily AND NOT ownFamily IN_LIST FAMILIES)
            string(APPEND families "\n  ${shown} lies in ${FOLDER}/${ownFamily}, which is no family of ${FOLDER}")
        endif()
    endif()
    set(publicHeader FALSE)
    if(shown MATCHES "\\.h$" AND NOT shown MATCHES "(^|/)detail/")
        set(publicHeader TRUE)
    endif()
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
            string(APPEND upward "\n  ${shown} includes ${included} (${owner} is not below ${FOLDER})")
        endif()
        # A private header belongs to the folder above its detail/.
        if(owner AND included MATCHES "^(.*)/detail/")
            set(holder "${CMAKE_MATCH_1}")
            string(FIND "${shown}" "${holder}/" inside)
            if(NOT inside EQUAL 0)
                string(APPEND private "\n  ${shown} includes ${included} (private to ${holder})")
            endif()
        endif()
        if(ownFamily AND owner STREQUAL FOLDER)
            sx_family_of("${included}" includedFamily)
            list(FIND FAMILIES "${ownFamily}" ownIndex)
            list(FIND FAMILIES "${includedFamily}" includedIndex)
            if(includedIndex GREATER ownIndex)
                string(APPEND families
                    "\n  ${shown} includes ${included} (${FOLDER}/${includedFamily} comes after ${FOLDER}/${ownFamily})")
            endif()
        endif()
        if(publicHeader AND included MATCHES "^opencv2/")
            string(APPEND opencv "\n  ${shown} includes ${included} (a public header; move it into a detail/ folder)")
        endif()
    endforeach()
endforeach()
set(failures "")
if(upward)
    string(APPEND failures "\nIncludes of a higher folder:${upward}")
endif()
if(private)
    string(APPEND failures "\nIncludes of another folder's private header:${private}")
endif()
if(families)
    string(REPLACE ";" " < " order "${FAMILIES}")
    string(APPEND failures "\nIncludes against the order of ${FOLDER}'s families (${order}):${families}")
endif()
if(opencv)
    string(APPEND failures "\nOpenCV headers in public headers:${opencv}")
endif()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
file(WRITE "${STAMP}" "")
