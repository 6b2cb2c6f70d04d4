find_package(benchmark REQUIRED)

file(GLOB SX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
# The plug-in's benchmarks link the plug-in only (cmake/modules/Plugin.cmake).
list(FILTER SX_BENCH_SOURCES EXCLUDE REGEX "/plugin_(exchange|watch|replay)\\.cpp$")

# Without the benchmarks (CI), their sources are still compiled, into one
# object library that nothing links, so that a change that breaks one fails
# the build; neither linked nor run.
if(NOT SX_BUILD_BENCH)
    add_library(sx_bench_sources OBJECT ${SX_BENCH_SOURCES})
    target_compile_options(sx_bench_sources PRIVATE ${SX_WARNINGS})
    target_link_libraries(sx_bench_sources PRIVATE benchmark::benchmark ${OpenCV_LIBS} sx_app sx_product_resources)
    target_include_directories(sx_bench_sources SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    # Batched like the libraries: each benchmark keeps its file-scope names in
    # a namespace of its own, so none meets another's in a batch.
    if(SX_UNITY_BUILD)
        sx_unity_batches_later(sx_bench_sources)
    endif()
    # The program's path, for the benchmarks that run it, is never used here.
    sx_build_path(sx_bench_sources PRIVATE SX_PROGRAM_PATH "")
    return()
endif()

set(SX_BENCHMARKS)
foreach(source IN LISTS SX_BENCH_SOURCES)
    get_filename_component(benchName ${source} NAME_WE)
    add_executable(bench_${benchName} ${source})
    target_compile_options(bench_${benchName} PRIVATE ${SX_WARNINGS})
    # Benchmarks time a peer beside our own code, OpenCV's filters first.
    target_link_libraries(bench_${benchName} PRIVATE benchmark::benchmark benchmark::benchmark_main ${OpenCV_LIBS})
    target_include_directories(bench_${benchName} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    sx_link_program(bench_${benchName} sx_app)
    sx_use_framework_pch(bench_${benchName})
    list(APPEND SX_BENCHMARKS bench_${benchName})
endforeach()
# The frame benchmark waits on the message loop as the tests do.
target_sources(bench_frame_repaint PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/MessageLoopWait.cpp)
target_sources(bench_ui_exerciser_soak PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/MessageLoopWait.cpp)
# These count the heap allocations of the operations they time.
foreach(countingBench IN ITEMS bench_geometry bench_raster_ops bench_vector_matrix)
    target_sources(${countingBench} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support/AllocationCounter.cpp)
endforeach()

# The oil-paint benchmark also runs the contrib oil painting
# (libopencv-contrib-dev), for the benchmark only.
target_link_libraries(bench_hue_halftone_oil_levels PRIVATE opencv_xphoto)
# The imaging table times every peer: the oil painting, SEEDS, SLIC and graph
# segmentation among them.
target_link_libraries(bench_imaging_peers PRIVATE opencv_xphoto opencv_ximgproc)
# The superpixel and segmentation benchmarks also time OpenCV's contrib SEEDS,
# SLIC and graph segmentation (libopencv-contrib-dev).
foreach(segmentationBench IN ITEMS bench_seeds_quantise bench_segmentation)
    target_link_libraries(${segmentationBench} PRIVATE opencv_ximgproc)
endforeach()

foreach(pluginBench IN ITEMS bench_plugin_exchange bench_plugin_watch bench_plugin_replay)
    if(TARGET ${pluginBench})
        list(APPEND SX_BENCHMARKS ${pluginBench})
    endif()
endforeach()
add_custom_target(benchmarks DEPENDS ${SX_BENCHMARKS})

# A benchmark that crashes at exit stops `make bench` as a failed one would:
# the scroller's momentum run once, for its exit status alone.
if(SX_BUILD_TESTS)
    add_test(NAME bench_kit_animation_exits_cleanly
        COMMAND bench_kit_animation --benchmark_filter=BM_ScrollerMomentumTick --benchmark_min_time=0.01)
    set_tests_properties(bench_kit_animation_exits_cleanly PROPERTIES LABELS bench)
endif()
