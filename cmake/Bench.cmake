find_package(benchmark REQUIRED)

file(GLOB SX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
# The plug-in's benchmarks link the plug-in only (cmake/modules/Plugin.cmake).
list(FILTER SX_BENCH_SOURCES EXCLUDE REGEX "/plugin_(exchange|watch|replay)\\.cpp$")
set(SX_BENCHMARKS)
foreach(source IN LISTS SX_BENCH_SOURCES)
    get_filename_component(benchName ${source} NAME_WE)
    add_executable(bench_${benchName} ${source})
    target_compile_options(bench_${benchName} PRIVATE ${SX_WARNINGS})
    target_link_libraries(bench_${benchName} PRIVATE benchmark::benchmark benchmark::benchmark_main)
    sx_link_program(bench_${benchName} sx_app)
    sx_use_framework_pch(bench_${benchName})
    list(APPEND SX_BENCHMARKS bench_${benchName})
endforeach()
# The frame benchmark waits on the message loop as the tests do.
target_sources(bench_frame_repaint PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/MessageLoopWait.cpp)
# These count the heap allocations of the operations they time.
foreach(countingBench IN ITEMS bench_geometry bench_raster_ops bench_vector_matrix)
    target_sources(${countingBench} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support/AllocationCounter.cpp)
endforeach()

# The imaging benchmark runs OpenCV's table look-up and row bands beside ours.
target_link_libraries(bench_imaging_core PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_imaging_core PRIVATE ${OpenCV_INCLUDE_DIRS})
# The blur benchmark times OpenCV's filters on the same data.
target_link_libraries(bench_imaging_blurs PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_imaging_blurs PRIVATE ${OpenCV_INCLUDE_DIRS})
# The median, unsharp and grain benchmark runs OpenCV's median, blur and
# weighted sum beside ours.
target_link_libraries(bench_imaging_median_grain PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_imaging_median_grain PRIVATE ${OpenCV_INCLUDE_DIRS})
# The hue, halftone, oil-paint and levels benchmark also runs the contrib
# oil painting (libopencv-contrib-dev), for the benchmark only.
target_link_libraries(bench_hue_halftone_oil_levels PRIVATE ${OpenCV_LIBS} opencv_xphoto)
target_include_directories(bench_hue_halftone_oil_levels PRIVATE ${OpenCV_INCLUDE_DIRS})
# The blend benchmark times OpenCV's multiply and weighted sum beside ours.
target_link_libraries(bench_blends_tone PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_blends_tone PRIVATE ${OpenCV_INCLUDE_DIRS})
# The colour-reduction and fill benchmark times OpenCV's look-up and fills beside ours.
target_link_libraries(bench_textures_palettes_mosaic PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_textures_palettes_mosaic PRIVATE ${OpenCV_INCLUDE_DIRS})
# The sketch and CImg filter benchmark times OpenCV's bilateral filter,
# watershed, Lanczos resize and adaptive threshold beside ours.
target_link_libraries(bench_imaging_sketch_cimg PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_imaging_sketch_cimg PRIVATE ${OpenCV_INCLUDE_DIRS})

foreach(pluginBench IN ITEMS bench_plugin_exchange bench_plugin_watch bench_plugin_replay)
    if(TARGET ${pluginBench})
        list(APPEND SX_BENCHMARKS ${pluginBench})
    endif()
endforeach()
add_custom_target(benchmarks DEPENDS ${SX_BENCHMARKS})
