# The product effect without an EGL vendor for the loader, in a process of its
# own: every render must report its failure. The suite skips itself in the
# normal run.
add_test(NAME layers_effect_no_egl COMMAND test_layers --gtest_filter=TessarynNoEgl.*)
set_tests_properties(layers_effect_no_egl PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    ENVIRONMENT "SX_GPU_TEST_MODE=noegl;__EGL_VENDOR_LIBRARY_FILENAMES=${CMAKE_BINARY_DIR}/no-such-egl-vendor.json")

# Reference images of the effect's look (tests/data/effect/) and the build-time
# generator whose thumbnail defaults the settings tests compare.
sx_build_path(test_layers PRIVATE SX_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)
sx_build_path(test_layers PRIVATE SX_RESOURCE_GENERATOR $<TARGET_FILE:sx_resource_generator>)
add_dependencies(test_layers sx_resource_generator)

# The preview references again on two llvmpipe threads (the normal run uses
# as many as the machine has).
add_test(NAME layers_effect_reference_2_threads COMMAND test_layers --gtest_filter=TessarynReferenceTest.*)
set_tests_properties(layers_effect_reference_2_threads PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    ENVIRONMENT "LP_NUM_THREADS=2")

# The full-size (final render) references, one entry an input, in a label of
# their own; the suite skips itself in the normal run.
foreach(input PhotoLikeScene FlatGrey BlackAndWhite CheckerboardWithAlpha Photograph)
    add_test(NAME layers_effect_reference_full_${input}
             COMMAND test_layers --gtest_filter=TessarynReferenceFullSize.${input})
    set_tests_properties(layers_effect_reference_full_${input} PROPERTIES
        LABELS layers_reference_full
        TIMEOUT 300
        ENVIRONMENT "SX_REFERENCE_FULL=1")
endforeach()

# All full-size references again on two llvmpipe threads, in one process
# (about 18 s; one entry an input would pay the start-up five times).
add_test(NAME layers_effect_reference_full_2_threads COMMAND test_layers --gtest_filter=TessarynReferenceFullSize.*)
set_tests_properties(layers_effect_reference_full_2_threads PROPERTIES
    LABELS layers_reference_full
    TIMEOUT 300
    ENVIRONMENT "SX_REFERENCE_FULL=1;LP_NUM_THREADS=2")
