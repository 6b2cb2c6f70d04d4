# Run as a script (cmake -P) by the build: fails when a library's archive
# defines a member of a class that is declared in another library's folder.
# Such a member passes the include check and the link (the lower folder never
# calls it, and every include points down), but a reader of the class's
# header cannot find its code. Operations a higher folder adds to a lower
# folder's class are free functions there, taking the object first.
#   NM           the toolchain's nm
#   ARCHIVE      the library's archive
#   FOLDER       the library's folder, relative to SOURCE_ROOT
#   ALLOWED      the folders it may include from (FOLDER among them)
#   SOURCE_ROOT  the source tree
#   STAMP        written when every member defined belongs to FOLDER
cmake_minimum_required(VERSION 3.16)

# The classes and structs declared (not merely named) in the files of each
# allowed folder: sxDefinitionsClassFolder_<name> holds the folders,
# sxDefinitionsClassFile_<name>_<folder> the first file declaring it there.
set(declarationPattern
    "^[ \t]*(template[ \t]*<[^>]*>[ \t]*)?(class|struct)[ \t]+(alignas[ \t]*\\([^)]*\\)[ \t]+)?([A-Z_][A-Z0-9_]*[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)")
foreach(folder IN LISTS ALLOWED)
    file(GLOB_RECURSE files "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "${declarationPattern}")
        foreach(line IN LISTS lines)
            # A forward declaration ("class Foo;") declares nothing here.
            if(line MATCHES ";[ \t]*$" AND NOT line MATCHES "{")
                continue()
            endif()
            string(REGEX MATCH "${declarationPattern}" declaration "${line}")
            set(name "${CMAKE_MATCH_5}")
            if(NOT DEFINED sxDefinitionsClassFile_${name}_${folder})
                set(sxDefinitionsClassFile_${name}_${folder} "${file}")
                list(APPEND sxDefinitionsClassFolder_${name} "${folder}")
            endif()
        endforeach()
    endforeach()
endforeach()

# The names of a mangled nested name (_ZN [qualifiers] <length><name>...),
# up to the first part that is not a plain name, in <variable>; <ending> gets
# the character after them (E: the last name is the member itself).
function(sx_mangled_scope_names symbol variable ending)
    string(REGEX MATCH "^_ZN[rVK]*[RO]?" prefix "${symbol}")
    string(LENGTH "${prefix}" at)
    string(LENGTH "${symbol}" symbolLength)
    set(names "")
    while(at LESS symbolLength)
        string(SUBSTRING "${symbol}" ${at} -1 rest)
        if(NOT rest MATCHES "^([0-9]+)")
            break()
        endif()
        set(digits "${CMAKE_MATCH_1}")
        string(LENGTH "${digits}" digitCount)
        math(EXPR nameStart "${at} + ${digitCount}")
        string(SUBSTRING "${symbol}" ${nameStart} ${digits} name)
        list(APPEND names "${name}")
        math(EXPR at "${nameStart} + ${digits}")
    endwhile()
    string(SUBSTRING "${symbol}" ${at} 1 next)
    set(${variable} "${names}" PARENT_SCOPE)
    set(${ending} "${next}" PARENT_SCOPE)
endfunction()

# Strong external definitions only: inline members and template instances
# are weak and land in every library that uses them.
execute_process(COMMAND "${NM}" --defined-only --extern-only "${ARCHIVE}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not list ${ARCHIVE}: ${problem}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")

set(object "")
set(misplaced "")
foreach(line IN LISTS lines)
    if(line MATCHES "^(.+):$")
        set(object "${CMAKE_MATCH_1}")
        continue()
    endif()
    if(NOT line MATCHES "^[0-9a-f]* [TDBR] (_ZN[^ ]+)$")
        continue()
    endif()
    set(symbol "${CMAKE_MATCH_1}")
    sx_mangled_scope_names("${symbol}" names ending)
    if(ending STREQUAL "E")
        list(POP_BACK names)
    endif()
    foreach(name IN LISTS names)
        if(NOT DEFINED sxDefinitionsClassFolder_${name})
            continue()
        endif()
        if(NOT FOLDER IN_LIST sxDefinitionsClassFolder_${name})
            list(GET sxDefinitionsClassFolder_${name} 0 owner)
            list(APPEND misplaced "${symbol}|${object}|${sxDefinitionsClassFile_${name}_${owner}}")
        endif()
        break()
    endforeach()
endforeach()

if(NOT misplaced)
    file(WRITE "${STAMP}" "")
    return()
endif()

# The source of FOLDER that spells the member's qualified name, else the object.
file(GLOB_RECURSE ownSources "${SOURCE_ROOT}/${FOLDER}/*.cpp" "${SOURCE_ROOT}/${FOLDER}/*.c")
set(report "")
foreach(entry IN LISTS misplaced)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 symbol)
    list(GET parts 1 objectName)
    list(GET parts 2 declaringFile)
    execute_process(COMMAND c++filt "${symbol}" OUTPUT_VARIABLE member OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT member)
        set(member "${symbol}")
    endif()
    string(REGEX REPLACE "\\(.*$" "" qualifiedName "${member}")
    set(definingFile "${objectName} in ${ARCHIVE}")
    foreach(source IN LISTS ownSources)
        file(READ "${source}" text)
        string(FIND "${text}" "${qualifiedName}" found)
        if(NOT found EQUAL -1)
            file(RELATIVE_PATH definingFile "${SOURCE_ROOT}" "${source}")
            break()
        endif()
    endforeach()
    file(RELATIVE_PATH shownDeclaration "${SOURCE_ROOT}" "${declaringFile}")
    string(APPEND report "\n  ${member}\n    defined in ${definingFile}, its class declared in ${shownDeclaration}")
endforeach()
message(FATAL_ERROR "Members defined outside the folder of their class (${FOLDER} may define members only of "
                    "its own classes; make these free functions that take the object first):${report}")
