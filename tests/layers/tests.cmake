# The product effect without an EGL vendor for the loader, in a process of its
# own: every render must report its failure. The suite skips itself in the
# normal run.
add_test(NAME layers_effect_no_egl COMMAND test_layers --gtest_filter=TessarynNoEgl.*)
set_tests_properties(layers_effect_no_egl PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    ENVIRONMENT "SX_GPU_TEST_MODE=noegl;__EGL_VENDOR_LIBRARY_FILENAMES=${CMAKE_BINARY_DIR}/no-such-egl-vendor.json")
