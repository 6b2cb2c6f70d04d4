# One static library per top-level folder. Sources are found by globbing, so a
# new file needs no build edit. Libraries resolve each other's symbols through
# one link group on the final targets.

set(SX_WARNINGS -Wall -Wextra -Wno-dangling-pointer)

add_library(sx_deps INTERFACE)
target_include_directories(sx_deps INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated ${OpenCV_INCLUDE_DIRS})
target_compile_definitions(sx_deps INTERFACE TIFF_DISABLE_DEPRECATED cimg_display=0)
target_link_libraries(sx_deps INTERFACE
    juce_shared TIFF::TIFF JPEG::JPEG PNG::PNG ZLIB::ZLIB SQLite::SQLite3
    ${OpenCV_LIBS} PkgConfig::SX_PKG potrace Threads::Threads)

set(SX_MODULES)

# sx_add_module(<name> <folder> [EXCLUDE <regex>])
function(sx_add_module name folder)
    cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        set(placeholder ${CMAKE_BINARY_DIR}/generated/empty_${name}.cpp)
        file(WRITE ${placeholder} "// ${folder} has no sources yet\n")
        set(sources ${placeholder})
    endif()
    add_library(sx_${name} STATIC ${sources})
    target_link_libraries(sx_${name} PUBLIC sx_deps)
    target_compile_options(sx_${name} PRIVATE ${SX_WARNINGS})
    set(SX_MODULES ${SX_MODULES} sx_${name} PARENT_SCOPE)
endfunction()

sx_add_module(platform platform)
sx_add_module(core core)
sx_add_module(gpu gpu)
sx_add_module(kit ui/kit)
sx_add_module(layers layers)
sx_add_module(panels ui/panels)
sx_add_module(tools tools)
sx_add_module(online online)
sx_add_module(extras extras)
sx_add_module(imaging imaging)
sx_add_module(app app EXCLUDE "/app/Main\\.cpp$")

list(JOIN SX_MODULES "," SX_MODULE_LIST)
set(SX_ALL_MODULES "$<LINK_GROUP:RESCAN,${SX_MODULE_LIST}>")

# sx_link_all(<target>): links every module of the program.
function(sx_link_all target)
    target_link_libraries(${target} PRIVATE ${SX_ALL_MODULES} sx_deps)
endfunction()
