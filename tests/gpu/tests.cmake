# GPU checks that need a process of their own: no EGL vendor for the loader,
# and the desktop-GL back end chosen before the first GPU use (where the graph
# and tiling suites run again). The GpuNoEgl... and GpuDesktop suites skip
# themselves in the normal run.
add_test(NAME gpu_no_egl COMMAND test_gpu --gtest_filter=GpuNoEgl*.*)
set_tests_properties(gpu_no_egl PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    ENVIRONMENT "SX_GPU_TEST_MODE=noegl;__EGL_VENDOR_LIBRARY_FILENAMES=${CMAKE_BINARY_DIR}/no-such-egl-vendor.json")

add_test(NAME gpu_desktop_gl COMMAND test_gpu --gtest_filter=GpuDesktop.*:GpuFilterGraph.*:GpuFilterVariants.*:GpuTiledChain.*)
set_tests_properties(gpu_desktop_gl PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    ENVIRONMENT "SX_GPU_TEST_MODE=desktop")

# The operation table's test compares the table with the functions the gpu
# library's archive defines.
sx_build_path(test_gpu PRIVATE SX_GPU_LIBRARY $<TARGET_FILE:sx_gpu>)

# The CPU kernels' stage-by-stage comparison with the GPU filters hands them
# OpenCV rasters.
target_link_libraries(test_${label} PRIVATE opencv_core)
target_include_directories(test_${label} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
