# The filter plug-in "Tessaryn Plugin.8bf": its own deliverable, sharing no code
# with the program (no JUCE, no project library), with its tests, test host and
# benchmark. Nothing here links the program's modules but the end-to-end test
# and the replay benchmark at the end.

set(TESSARYN_INSTALL_PREFIX "/opt" CACHE STRING
    "Programs folder the plug-in looks in for Korvalin Software/Tessaryn Art when TESSARYN_PROGRAMS_FOLDER is unset")

set(SX_PLUGIN_WARNINGS -Wall -Wextra)
# The watch dialog's window; without a display it runs headless.
find_package(X11 REQUIRED)

file(GLOB SX_PLUGIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugin/*.cpp)
list(FILTER SX_PLUGIN_SOURCES EXCLUDE REGEX "/PluginEntry\\.cpp$")

# Compiled once; the library and the tests' static library share the objects,
# so the resource sections reach the library whether or not code refers to them.
add_library(tessaryn_plugin_objects OBJECT ${SX_PLUGIN_SOURCES})
target_compile_definitions(tessaryn_plugin_objects PUBLIC "TESSARYN_INSTALL_PREFIX=\"${TESSARYN_INSTALL_PREFIX}\"")
target_include_directories(tessaryn_plugin_objects PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_compile_options(tessaryn_plugin_objects PRIVATE ${SX_PLUGIN_WARNINGS})
set_target_properties(tessaryn_plugin_objects PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)

target_include_directories(tessaryn_plugin_objects PRIVATE ${X11_INCLUDE_DIR})

add_library(tessaryn_plugin_core STATIC $<TARGET_OBJECTS:tessaryn_plugin_objects>)
target_link_libraries(tessaryn_plugin_core PUBLIC X11::X11)
target_include_directories(tessaryn_plugin_core PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_compile_definitions(tessaryn_plugin_core PUBLIC "TESSARYN_INSTALL_PREFIX=\"${TESSARYN_INSTALL_PREFIX}\"")

add_library(TessarynPlugin64 MODULE ${CMAKE_SOURCE_DIR}/plugin/PluginEntry.cpp $<TARGET_OBJECTS:tessaryn_plugin_objects>)
target_include_directories(TessarynPlugin64 PRIVATE ${CMAKE_SOURCE_DIR}/plugin)
target_compile_options(TessarynPlugin64 PRIVATE ${SX_PLUGIN_WARNINGS})
target_link_libraries(TessarynPlugin64 PRIVATE X11::X11)
set_target_properties(TessarynPlugin64 PROPERTIES
    OUTPUT_NAME "Tessaryn Plugin" PREFIX "" SUFFIX ".8bf"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/plugin/exports.map)
# Template code from the standard headers carries default visibility: the
# version script keeps the two entry points as the only exports.
target_link_options(TessarynPlugin64 PRIVATE "LINKER:--version-script=${CMAKE_SOURCE_DIR}/plugin/exports.map")
if(NOT SX_SANITIZE)
    target_link_options(TessarynPlugin64 PRIVATE "LINKER:-z,defs")
endif()

# A stand-in for the application at its path, for what the real one never
# does (exit at once, a truncated result, an ignored SIGTERM, recording its
# arguments and descriptors); the tests and the watch benchmark copy it there.
if(SX_BUILD_TESTS OR SX_BUILD_BENCH)
    add_executable(plugin_fake_application ${CMAKE_SOURCE_DIR}/tests/plugin/fake/FakeApplication.cpp)
    target_compile_options(plugin_fake_application PRIVATE ${SX_PLUGIN_WARNINGS})
endif()

if(SX_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(${CMAKE_SOURCE_DIR}/cmake/SxSuiteTests.cmake)
    enable_testing()

    # The test host: a library for the tests and a command-line program.
    add_library(plugin_test_host_core STATIC ${CMAKE_SOURCE_DIR}/tests/plugin/TestHost.cpp)
    target_include_directories(plugin_test_host_core PUBLIC ${CMAKE_SOURCE_DIR}/plugin ${CMAKE_SOURCE_DIR}/tests/plugin)
    target_compile_options(plugin_test_host_core PRIVATE ${SX_PLUGIN_WARNINGS})
    target_link_libraries(plugin_test_host_core PUBLIC ${CMAKE_DL_LIBS})

    add_executable(plugin_test_host ${CMAKE_SOURCE_DIR}/tests/plugin/TestHostMain.cpp)
    target_compile_options(plugin_test_host PRIVATE ${SX_PLUGIN_WARNINGS})
    target_link_libraries(plugin_test_host PRIVATE plugin_test_host_core)
    add_dependencies(plugin_test_host TessarynPlugin64)

    add_library(plugin_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/plugin/PluginTestSupport.cpp
        ${CMAKE_SOURCE_DIR}/tests/plugin/FakeApplicationInstall.cpp ${CMAKE_SOURCE_DIR}/tests/plugin/DialogDriver.cpp)
    target_include_directories(plugin_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/plugin ${CMAKE_SOURCE_DIR}/plugin)
    target_compile_options(plugin_test_support PRIVATE ${SX_PLUGIN_WARNINGS} ${SX_TEST_CODE_OPTIONS})
    sx_build_path(plugin_test_support PUBLIC TESSARYN_FAKE_APPLICATION $<TARGET_FILE:plugin_fake_application>)
    target_link_libraries(plugin_test_support PUBLIC X11::X11)

    file(GLOB SX_PLUGIN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/plugin/*Test.cpp)
    add_executable(test_plugin ${SX_PLUGIN_TEST_SOURCES})
    target_include_directories(test_plugin PRIVATE ${CMAKE_SOURCE_DIR}/tests/plugin)
    target_compile_options(test_plugin PRIVATE ${SX_PLUGIN_WARNINGS} ${SX_TEST_CODE_OPTIONS})
    sx_build_path(test_plugin PRIVATE TESSARYN_PLUGIN_LIBRARY $<TARGET_FILE:TessarynPlugin64>)
    sx_build_path(test_plugin PRIVATE TESSARYN_PLUGIN_TEST_HOST $<TARGET_FILE:plugin_test_host>)
    target_link_libraries(test_plugin PRIVATE plugin_test_support plugin_test_host_core tessaryn_plugin_core
        GTest::gtest GTest::gtest_main)
    add_dependencies(test_plugin TessarynPlugin64 plugin_test_host plugin_fake_application)
    sx_add_suite_tests(test_plugin LABELS plugin)
    if(SX_UNITY_BUILD)
        sx_unity_batches_later(test_plugin)
    endif()
endif()

if(SX_BUILD_BENCH)
    find_package(benchmark REQUIRED)
    add_executable(bench_plugin_exchange ${CMAKE_SOURCE_DIR}/bench/plugin_exchange.cpp)
    target_compile_options(bench_plugin_exchange PRIVATE ${SX_PLUGIN_WARNINGS})
    target_link_libraries(bench_plugin_exchange PRIVATE tessaryn_plugin_core benchmark::benchmark benchmark::benchmark_main)

    add_executable(bench_plugin_watch ${CMAKE_SOURCE_DIR}/bench/plugin_watch.cpp)
    target_compile_options(bench_plugin_watch PRIVATE ${SX_PLUGIN_WARNINGS})
    sx_build_path(bench_plugin_watch PRIVATE TESSARYN_FAKE_APPLICATION $<TARGET_FILE:plugin_fake_application>)
    target_link_libraries(bench_plugin_watch PRIVATE tessaryn_plugin_core benchmark::benchmark benchmark::benchmark_main)
    add_dependencies(bench_plugin_watch plugin_fake_application)
endif()

# The whole road with the built program: the test host drives the library,
# which starts the program; and the exchange files between the library and the
# program's own reader and writer. Only these tests link the program's modules
# (the library itself is loaded with dlopen); they run under the plug-in's label.
if(SX_BUILD_APP AND SX_BUILD_TESTS)
    file(GLOB SX_PLUGIN_ROAD_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/plugin/application/*.cpp)
    add_executable(test_plugin_application ${SX_PLUGIN_ROAD_TEST_SOURCES})
    target_include_directories(test_plugin_application PRIVATE ${CMAKE_SOURCE_DIR}/tests/plugin ${CMAKE_SOURCE_DIR})
    target_compile_options(test_plugin_application PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
    sx_build_path(test_plugin_application PRIVATE TESSARYN_PLUGIN_LIBRARY $<TARGET_FILE:TessarynPlugin64>)
    target_link_libraries(test_plugin_application PRIVATE plugin_test_support plugin_test_host_core
        GTest::gtest GTest::gtest_main)
    sx_link_program(test_plugin_application sx_app)
    add_dependencies(test_plugin_application TessarynPlugin64 plugin_fake_application)
    sx_add_suite_tests(test_plugin_application LABELS plugin TIMEOUT 900
        PROPERTIES RESOURCE_LOCK ${SX_DISPLAY_INPUT_LOCK})
endif()

# The replay through the program, timed; it drives the library with the test
# host's code and links the effect for its saved settings, as the test above.
if(SX_BUILD_APP AND SX_BUILD_BENCH)
    add_executable(bench_plugin_replay ${CMAKE_SOURCE_DIR}/bench/plugin_replay.cpp ${CMAKE_SOURCE_DIR}/tests/plugin/TestHost.cpp)
    target_include_directories(bench_plugin_replay PRIVATE ${CMAKE_SOURCE_DIR}/plugin ${CMAKE_SOURCE_DIR}/tests/plugin
        ${CMAKE_SOURCE_DIR})
    target_compile_options(bench_plugin_replay PRIVATE ${SX_WARNINGS})
    sx_build_path(bench_plugin_replay PRIVATE TESSARYN_PLUGIN_LIBRARY $<TARGET_FILE:TessarynPlugin64>)
    sx_build_path(bench_plugin_replay PRIVATE TESSARYN_FAKE_APPLICATION $<TARGET_FILE:plugin_fake_application>)
    target_link_libraries(bench_plugin_replay PRIVATE ${CMAKE_DL_LIBS} benchmark::benchmark benchmark::benchmark_main)
    sx_link_program(bench_plugin_replay sx_layers)
    add_dependencies(bench_plugin_replay TessarynPlugin64 plugin_fake_application)
endif()

if(SX_BUILD_APP AND (SX_BUILD_TESTS OR SX_BUILD_BENCH))
    # The program target is defined after this file is read.
    function(sx_plugin_road_uses_program)
        foreach(target IN ITEMS test_plugin_application bench_plugin_replay)
            if(TARGET ${target} AND TARGET TessarynArt)
                sx_build_path(${target} PRIVATE SX_PROGRAM_PATH $<TARGET_FILE:TessarynArt>)
                add_dependencies(${target} TessarynArt)
            endif()
        endforeach()
    endfunction()
    cmake_language(DEFER CALL sx_plugin_road_uses_program)
endif()
