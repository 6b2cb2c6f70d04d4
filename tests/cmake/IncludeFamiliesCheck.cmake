# Runs cmake/SxCheckIncludes.cmake on a small tree written here: a library
# "lib" in the families low < high (and lib/detail/, private to the library)
# and a library "user" above it. Sound includes pass; each planted include
# fails, the message naming the planted file and the rule it breaks.
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# run_check(<folder> <families> <files> <result> <output>)
function(run_check folder families files result output)
    # Quoted, each list reaches the script as one argument.
    execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DALLOWED=${folder};lib"
                            "-DMODULES=lib;user" "-DFAMILIES=${families}" "-DFILES=${files}"
                            -DSOURCE_ROOT=${WORK} -DSTAMP=${WORK}/stamp -P ${SOURCE_ROOT}/cmake/SxCheckIncludes.cmake
                    RESULT_VARIABLE code ERROR_VARIABLE message OUTPUT_QUIET)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${message}" PARENT_SCOPE)
endfunction()

function(write path text)
    file(WRITE "${WORK}/${path}" "${text}")
endfunction()

set(libFamilies "detail;low;high")
write(lib/detail/Lanes.h "#pragma once\n#include <opencv2/core/hal/intrin.hpp>\n")
write(lib/low/Plane.h "#pragma once\n")
write(lib/low/detail/Rows.h "#pragma once\n#include <opencv2/core.hpp>\n")
write(lib/low/Plane.cpp "#include \"Plane.h\"\n#include \"lib/low/detail/Rows.h\"\n#include \"lib/detail/Lanes.h\"\n")
write(lib/high/Blur.h "#pragma once\n#include \"lib/low/Plane.h\"\n")
write(lib/high/Blur.cpp "#include \"lib/high/Blur.h\"\n#include \"lib/detail/Lanes.h\"\n#include <opencv2/imgproc.hpp>\n")
write(user/Caller.cpp "#include \"lib/high/Blur.h\"\n")
set(sound lib/detail/Lanes.h lib/low/Plane.h lib/low/detail/Rows.h lib/low/Plane.cpp lib/high/Blur.h lib/high/Blur.cpp)
list(TRANSFORM sound PREPEND "${WORK}/")
run_check(lib "${libFamilies}" "${sound}" code message)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "The sound library was refused:\n${message}")
endif()
run_check(user "" "${WORK}/user/Caller.cpp" code message)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "The sound caller was refused:\n${message}")
endif()

# One planted file a case: folder, path, text, what the message must say.
set(cases
    "lib|lib/low/Up.h|#include \"lib/high/Blur.h\"|lib/high comes after lib/low"
    "lib|lib/high/Reach.cpp|#include \"lib/low/detail/Rows.h\"|private to lib/low"
    "lib|lib/high/Public.h|#include <opencv2/core.hpp>|OpenCV headers in public headers"
    "lib|lib/odd/Stray.h|#pragma once|which is no family of lib"
    "user|user/Reach.cpp|#include \"lib/detail/Lanes.h\"|private to lib"
    "user|user/Deep.cpp|#include \"lib/low/detail/Rows.h\"|private to lib/low")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 folder)
    list(GET parts 1 path)
    list(GET parts 2 text)
    list(GET parts 3 expected)
    write(${path} "${text}\n")
    if(folder STREQUAL "lib")
        set(files ${sound} "${WORK}/${path}")
        set(families "${libFamilies}")
    else()
        set(files "${WORK}/user/Caller.cpp" "${WORK}/${path}")
        set(families "")
    endif()
    run_check(${folder} "${families}" "${files}" code message)
    file(REMOVE "${WORK}/${path}")
    if(code EQUAL 0)
        message(FATAL_ERROR "Not refused: ${path} with ${text}")
    endif()
    string(REGEX REPLACE "[ \n]+" " " flat "${message}")
    string(FIND "${flat}" "${path}" namesFile)
    string(FIND "${flat}" "${expected}" namesRule)
    if(namesFile EQUAL -1 OR namesRule EQUAL -1)
        message(FATAL_ERROR "The refusal of ${path} does not say \"${expected}\":\n${message}")
    endif()
endforeach()
