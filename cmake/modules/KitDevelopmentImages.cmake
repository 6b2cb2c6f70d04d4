# The widget kit's development image folder: fixed at build time, inside the
# build tree, so that no product path ever depends on it.
sx_build_path(sx_kit PRIVATE SX_KIT_DEVELOPMENT_FOLDER ${CMAKE_BINARY_DIR}/development-images)
