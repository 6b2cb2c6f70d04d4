# The widget kit's development image folder: fixed at build time, inside the
# build tree, so that no product path ever depends on it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/kit/SxImageComponent.cpp PROPERTIES
    COMPILE_DEFINITIONS "SX_KIT_DEVELOPMENT_FOLDER=\"${CMAKE_BINARY_DIR}/development-images\"")
