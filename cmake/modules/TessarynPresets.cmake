# The built-in presets: a build-time program renders each preset with the real
# effect (GPU through surfaceless EGL) over a scene drawn in code, and writes
# the product resource table (thumbnail, then "VER2" settings, per preset).
#
# The program links the product effect, so the table it writes cannot live in
# the effect's library: it goes into an object library of its own that every
# other program links (sx_link_program). The
# table the interface-art generator also writes (placeholder thumbnails) is
# renamed out of the way. Included after Resources.cmake, which names that file.
#
# A build of the lower libraries alone (the sanitized core and imaging pass)
# turns SX_RENDERED_PRESET_TABLE off: the renders need the effect and the GPU
# code built first, so there the generator's table, with the same names and
# settings and placeholder thumbnails, is the product table, and
# sx_product_resources links nothing. CI's sanitized pass turns it off too:
# none of its tests depends on the thumbnails' look, and a sanitized render
# of every preset costs about a minute of each run on two cores.
option(SX_RENDERED_PRESET_TABLE "Render the built-in presets' thumbnails with the effect at build time" ON)
if(NOT SX_RENDERED_PRESET_TABLE)
    add_library(sx_product_resources INTERFACE)
    return()
endif()

set_property(SOURCE ${SX_RESOURCE_DATA} APPEND PROPERTY COMPILE_DEFINITIONS
    productResourceTable=placeholderProductResourceTable
    productResourceTableSize=placeholderProductResourceTableSize)

add_executable(sx_preset_thumbnails
    ${CMAKE_SOURCE_DIR}/resources/thumbnails/PresetThumbnails.cpp
    ${CMAKE_SOURCE_DIR}/resources/thumbnails/NoPresetTable.cpp)
target_compile_options(sx_preset_thumbnails PRIVATE ${SX_WARNINGS})
target_link_libraries(sx_preset_thumbnails PRIVATE sx_layers)
sx_use_framework_pch(sx_preset_thumbnails)

# The thumbnails change only with the presets, the effect and the GPU code, so
# only those re-run the renders (relinking the program alone does not).
file(GLOB_RECURSE SX_THUMBNAIL_INPUTS CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/thumbnails/*.cpp
    ${CMAKE_SOURCE_DIR}/layers/effect/*.cpp ${CMAKE_SOURCE_DIR}/layers/effect/*.h
    ${CMAKE_SOURCE_DIR}/gpu/*.cpp ${CMAKE_SOURCE_DIR}/gpu/*.h ${CMAKE_SOURCE_DIR}/gpu/*.glsl)
set(SX_PRODUCT_RESOURCE_DATA ${CMAKE_BINARY_DIR}/generated/SxProductResourceData.cpp)

add_custom_command(
    OUTPUT ${SX_PRODUCT_RESOURCE_DATA}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -E env EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1
            LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp
            $<TARGET_FILE:sx_preset_thumbnails> ${SX_PRESET_FOLDER} ${SX_PRODUCT_RESOURCE_DATA}
    DEPENDS ${SX_PRESET_SOURCES} ${SX_THUMBNAIL_INPUTS}
    COMMENT "Rendering the built-in preset thumbnails"
    VERBATIM)

add_library(sx_product_resources OBJECT ${SX_PRODUCT_RESOURCE_DATA})
target_link_libraries(sx_product_resources PRIVATE sx_base)
add_dependencies(sx_product_resources sx_preset_thumbnails)
