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

# The references on each road, forced by TESSARYN_RENDER_ROAD (the suite's own
# entry runs the road the machine picks). The CPU road's entries run without
# an EGL vendor for the loader: they must need no GL at all. Two threads: the
# GPU road on two llvmpipe threads, the CPU road's kernels on two.
set(SX_EFFECT_NO_EGL "__EGL_VENDOR_LIBRARY_FILENAMES=${CMAKE_BINARY_DIR}/no-such-egl-vendor.json")
set(SX_EFFECT_ROAD_cpu "TESSARYN_RENDER_ROAD=cpu;${SX_EFFECT_NO_EGL}")
set(SX_EFFECT_ROAD_gpu "TESSARYN_RENDER_ROAD=gpu")
set(SX_EFFECT_TWO_THREADS_cpu "TESSARYN_THREADS=2")
set(SX_EFFECT_TWO_THREADS_gpu "LP_NUM_THREADS=2")
set(SX_EFFECT_REFERENCE_ROADS gpu cpu)
foreach(road IN LISTS SX_EFFECT_REFERENCE_ROADS)
    add_test(NAME layers_effect_reference_${road}
             COMMAND test_layers --gtest_filter=TessarynReferenceTest.*:TessarynRenderFixture.TheForced*)
    add_test(NAME layers_effect_reference_${road}_2_threads COMMAND test_layers --gtest_filter=TessarynReferenceTest.*)
    set_tests_properties(layers_effect_reference_${road} PROPERTIES
        LABELS ${label}
        TIMEOUT 300
        ENVIRONMENT "${SX_EFFECT_ROAD_${road}}")
    set_tests_properties(layers_effect_reference_${road}_2_threads PROPERTIES
        LABELS ${label}
        TIMEOUT 300
        ENVIRONMENT "${SX_EFFECT_ROAD_${road}};${SX_EFFECT_TWO_THREADS_${road}}")

    # The full-size (final render) references, one entry an input, in a label
    # of their own; the suite skips itself in the normal run.
    foreach(input PhotoLikeScene FlatGrey BlackAndWhite CheckerboardWithAlpha Photograph)
        add_test(NAME layers_effect_reference_full_${road}_${input}
                 COMMAND test_layers --gtest_filter=TessarynReferenceFullSize.${input})
        set_tests_properties(layers_effect_reference_full_${road}_${input} PROPERTIES
            LABELS layers_reference_full
            TIMEOUT 300
            ENVIRONMENT "SX_REFERENCE_FULL=1;${SX_EFFECT_ROAD_${road}}")
    endforeach()

    # All full-size references again on two threads, in one process (one
    # entry an input would pay the start-up five times).
    add_test(NAME layers_effect_reference_full_${road}_2_threads
             COMMAND test_layers --gtest_filter=TessarynReferenceFullSize.*)
    set_tests_properties(layers_effect_reference_full_${road}_2_threads PROPERTIES
        LABELS layers_reference_full
        TIMEOUT 300
        ENVIRONMENT "SX_REFERENCE_FULL=1;${SX_EFFECT_ROAD_${road}};${SX_EFFECT_TWO_THREADS_${road}}")
endforeach()

# The sticker art's start-up check is a program of its own: its main asks the
# named image store before the framework starts, so it needs the plain
# layers library and no test main.
set(SX_FUN_STUFF_ART_CHECK ${CMAKE_SOURCE_DIR}/tests/layers/art/FunStuffArtCheck.cpp)
get_target_property(SX_LAYERS_TEST_SOURCES test_layers SOURCES)
list(REMOVE_ITEM SX_LAYERS_TEST_SOURCES ${SX_FUN_STUFF_ART_CHECK})
set_property(TARGET test_layers PROPERTY SOURCES ${SX_LAYERS_TEST_SOURCES})
add_executable(test_layers_fun_stuff_art ${SX_FUN_STUFF_ART_CHECK})
target_compile_options(test_layers_fun_stuff_art PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
sx_link_program(test_layers_fun_stuff_art sx_layers GTest::gtest)
sx_use_framework_pch(test_layers_fun_stuff_art)
add_test(NAME layers_fun_stuff_art COMMAND test_layers_fun_stuff_art)
set_tests_properties(layers_fun_stuff_art PROPERTIES LABELS ${label} TIMEOUT 120)
