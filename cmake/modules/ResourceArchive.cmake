# The resource archive: a small host program packs the files named by the
# manifest into "Tessaryn Art.bin" beside the built program and test binaries.
add_executable(sx_archive_builder ${CMAKE_SOURCE_DIR}/resources/archive/ArchiveBuilder.cpp)
target_include_directories(sx_archive_builder PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(sx_archive_builder PRIVATE ${SX_WARNINGS} -O2)

set(SX_ARCHIVE_MANIFEST ${CMAKE_SOURCE_DIR}/resources/archive/manifest.txt)
set(SX_ARCHIVE_ITEMS ${CMAKE_SOURCE_DIR}/resources/archive/items)
file(GLOB_RECURSE SX_ARCHIVE_ITEM_FILES CONFIGURE_DEPENDS ${SX_ARCHIVE_ITEMS}/*)
set(SX_ARCHIVE_FILE "${CMAKE_BINARY_DIR}/Tessaryn Art.bin")

# Items the build draws itself, found by the manifest under this folder.
add_executable(sx_canvas_texture_generator ${CMAKE_SOURCE_DIR}/resources/archive/CanvasTextureGenerator.cpp)
target_compile_options(sx_canvas_texture_generator PRIVATE ${SX_WARNINGS} -O2)
set(SX_ARCHIVE_GENERATED_ITEMS ${CMAKE_BINARY_DIR}/archive-items)
set(SX_ARCHIVE_CANVAS_TEXTURE ${SX_ARCHIVE_GENERATED_ITEMS}/canvas.png)
add_custom_command(
    OUTPUT ${SX_ARCHIVE_CANVAS_TEXTURE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SX_ARCHIVE_GENERATED_ITEMS}
    COMMAND sx_canvas_texture_generator ${SX_ARCHIVE_CANVAS_TEXTURE}
    DEPENDS sx_canvas_texture_generator
    COMMENT "Drawing the canvas texture"
    VERBATIM)

add_custom_command(
    OUTPUT ${SX_ARCHIVE_FILE}
    COMMAND sx_archive_builder ${SX_ARCHIVE_MANIFEST} ${SX_ARCHIVE_ITEMS} ${SX_ARCHIVE_FILE} ${SX_ARCHIVE_GENERATED_ITEMS}
    DEPENDS sx_archive_builder ${SX_ARCHIVE_MANIFEST} ${SX_ARCHIVE_ITEM_FILES} ${SX_ARCHIVE_CANVAS_TEXTURE}
    COMMENT "Packing the resource archive"
    VERBATIM)
add_custom_target(sx_resource_archive ALL DEPENDS ${SX_ARCHIVE_FILE})

# Whatever links the core library finds the archive beside it.
add_dependencies(sx_core sx_resource_archive)
# The source root: the default drop folder of text properties. (The archive's
# tests compare against the manifest and items: tests/core/program/tests.cmake.)
sx_build_path(sx_core PRIVATE SX_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
