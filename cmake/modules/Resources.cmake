# Embedded resources: a small host program draws the interface art, the preset
# thumbnails and the icon, encodes them, turns the preset sources into "VER2"
# streams and writes one C++ file of byte tables, which sx_core compiles.
add_executable(sx_resource_generator ${CMAKE_SOURCE_DIR}/resources/generator/ResourceGenerator.cpp)
target_link_libraries(sx_resource_generator PRIVATE PNG::PNG JPEG::JPEG)
# The thumbnails take the effect's start values from its parameter table.
target_include_directories(sx_resource_generator PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(sx_resource_generator PRIVATE ${SX_WARNINGS})
# The generator runs during the build: keep it optimised in every build type.
target_compile_options(sx_resource_generator PRIVATE -O2)

set(SX_ART_LIST ${CMAKE_SOURCE_DIR}/resources/art/interface-art.list)
set(SX_PRESET_FOLDER ${CMAKE_SOURCE_DIR}/resources/presets)
file(GLOB SX_PRESET_SOURCES CONFIGURE_DEPENDS ${SX_PRESET_FOLDER}/*.preset)
set(SX_RESOURCE_DATA ${CMAKE_BINARY_DIR}/generated/SxEmbeddedResourceData.cpp)

add_custom_command(
    OUTPUT ${SX_RESOURCE_DATA}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND sx_resource_generator ${SX_ART_LIST} ${SX_PRESET_FOLDER} ${SX_RESOURCE_DATA}
    DEPENDS sx_resource_generator ${SX_ART_LIST} ${SX_PRESET_SOURCES}
    COMMENT "Drawing and embedding the interface art, preset thumbnails and icon"
    VERBATIM)

target_sources(sx_core PRIVATE ${SX_RESOURCE_DATA})
