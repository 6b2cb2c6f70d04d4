# Fuzz targets for every reader of outside data (fuzz/targets, one per reader).
#
# SX_FUZZ builds them for libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer; it needs clang (configure with
# CMAKE_C_COMPILER=clang and CMAKE_CXX_COMPILER=clang++, see "make fuzz").
# Every other target of that build is then compiled with the fuzzer's
# coverage hooks and the sanitizers, JUCE included.
#
# SX_FUZZ_REPLAY builds the same target objects into fuzz_replay, a plain
# driver that feeds each committed corpus and regression file to its target
# once: the "fuzz-regress" tests of the normal build.

option(SX_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(SX_FUZZ_REPLAY "Build the fuzz replay driver and its fuzz-regress tests" ON)

file(GLOB SX_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/targets/*.cpp)
set(SX_FUZZ_SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/fuzz/FuzzSupport.cpp)

# The plug-in's readers, linked with the plug-in's own code and the tests'
# host (tests/plugin/TestHost), never with the program's.
set(SX_PLUGIN_FUZZ_TARGETS hand_off_result hand_off_input recorded_action)
set(SX_PLUGIN_FUZZ_SUPPORT_SOURCES
    ${CMAKE_SOURCE_DIR}/fuzz/plugin/PluginFuzzTarget.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/plugin/FuzzBytes.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/plugin/FilterRecordScript.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/plugin/RecordedActionScript.cpp
    ${CMAKE_SOURCE_DIR}/tests/plugin/TestHost.cpp)

# sx_plugin_fuzz_program(<target> <sources>...): a program of the plug-in's
# code, its fuzz support and the given sources.
function(sx_plugin_fuzz_program target)
    add_executable(${target} ${ARGN} ${SX_PLUGIN_FUZZ_SUPPORT_SOURCES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/plugin ${CMAKE_SOURCE_DIR}/tests/plugin)
    target_compile_options(${target} PRIVATE ${SX_PLUGIN_WARNINGS})
    target_link_libraries(${target} PRIVATE tessaryn_plugin_core ${CMAKE_DL_LIBS})
endfunction()

if(SX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(SX_FUZZ_COMPILE_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -gline-tables-only)
    target_compile_options(juce_shared PRIVATE ${SX_FUZZ_COMPILE_FLAGS})
    target_compile_options(sx_base INTERFACE ${SX_FUZZ_COMPILE_FLAGS})
    target_link_options(sx_base INTERFACE -fsanitize=address,undefined)
endif()

# The targets and their support, compiled once into objects that the replay
# driver and every libFuzzer program link: in unity batches when the build
# makes them, the same batches in every build, so a target that compiles in
# CI's build compiles in the fuzz build too.
function(sx_add_fuzz_target_objects)
    add_library(sx_fuzz_targets OBJECT ${SX_FUZZ_TARGET_SOURCES} ${SX_FUZZ_SUPPORT_SOURCES})
    target_compile_options(sx_fuzz_targets PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
    target_link_libraries(sx_fuzz_targets PUBLIC sx_app)
    if(SX_UNITY_BUILD)
        # This runs once the project is read, so the batches can be made at once.
        sx_unity_batches(sx_fuzz_targets)
    endif()
endfunction()

# The programs are made once every module file has been read: the link list
# (SX_ALL_MODULES) is only complete then.
function(sx_add_fuzz_programs)
    if(SX_FUZZ OR (SX_FUZZ_REPLAY AND SX_BUILD_TESTS))
        sx_add_fuzz_target_objects()
    endif()
    if(SX_FUZZ)
        # clang's vptr check names the type information of every class the
        # layers' objects cast to, the tools' classes included: under it a
        # program linking the layers needs the tools after them (the linker
        # repeats the pair as it needs). The layering checks' shared objects
        # take each library whole and stay as they are.
        target_link_libraries(sx_layers INTERFACE "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:sx_tools>")
        set(SX_FUZZERS)
        foreach(source IN LISTS SX_FUZZ_TARGET_SOURCES)
            get_filename_component(targetName ${source} NAME_WE)
            add_executable(fuzz_${targetName} ${CMAKE_SOURCE_DIR}/fuzz/FuzzEngineEntry.cpp)
            target_compile_definitions(fuzz_${targetName} PRIVATE "SX_FUZZ_ENTRY_NAME=\"${targetName}\"")
            target_include_directories(fuzz_${targetName} PRIVATE ${CMAKE_SOURCE_DIR})
            target_link_options(fuzz_${targetName} PRIVATE -fsanitize=fuzzer)
            sx_link_program(fuzz_${targetName} sx_fuzz_targets sx_app)
            list(APPEND SX_FUZZERS fuzz_${targetName})
        endforeach()
        if(TARGET tessaryn_plugin_objects)
            target_compile_options(tessaryn_plugin_objects PRIVATE ${SX_FUZZ_COMPILE_FLAGS})
            foreach(targetName IN LISTS SX_PLUGIN_FUZZ_TARGETS)
                sx_plugin_fuzz_program(fuzz_${targetName} ${CMAKE_SOURCE_DIR}/fuzz/plugin/${targetName}.cpp)
                target_compile_definitions(fuzz_${targetName} PRIVATE SX_FUZZ_ENGINE=1)
                target_compile_options(fuzz_${targetName} PRIVATE ${SX_FUZZ_COMPILE_FLAGS})
                target_link_options(fuzz_${targetName} PRIVATE -fsanitize=fuzzer,address,undefined)
                list(APPEND SX_FUZZERS fuzz_${targetName})
            endforeach()
        endif()
        add_custom_target(fuzzers DEPENDS ${SX_FUZZERS})
    endif()

    if(SX_FUZZ_REPLAY AND SX_BUILD_TESTS)
        enable_testing()
        add_executable(fuzz_replay ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
        target_compile_options(fuzz_replay PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
        sx_link_program(fuzz_replay sx_fuzz_targets sx_app)

        # Writes the seed corpus with the program's own writers (run by hand).
        add_executable(fuzz_seed_corpus ${CMAKE_SOURCE_DIR}/fuzz/SeedCorpus.cpp
                       ${CMAKE_SOURCE_DIR}/tests/core/ImageTestFixtures.cpp
                       ${CMAKE_SOURCE_DIR}/tests/support/UniqueTemporaryFolder.cpp)
        target_compile_options(fuzz_seed_corpus PRIVATE ${SX_WARNINGS})
        sx_link_program(fuzz_seed_corpus sx_app)

        foreach(source IN LISTS SX_FUZZ_TARGET_SOURCES)
            get_filename_component(targetName ${source} NAME_WE)
            add_test(NAME fuzz-regress.${targetName}
                     COMMAND fuzz_replay ${targetName}
                             ${CMAKE_SOURCE_DIR}/fuzz/corpus/${targetName}
                             ${CMAKE_SOURCE_DIR}/fuzz/regressions/${targetName})
            set_tests_properties(fuzz-regress.${targetName} PROPERTIES LABELS fuzz-regress TIMEOUT 120)
        endforeach()

        # The plug-in shares no code with the program: its readers have a
        # replay driver and a seed writer of their own.
        if(TARGET tessaryn_plugin_core)
            set(pluginTargetSources)
            foreach(targetName IN LISTS SX_PLUGIN_FUZZ_TARGETS)
                list(APPEND pluginTargetSources ${CMAKE_SOURCE_DIR}/fuzz/plugin/${targetName}.cpp)
            endforeach()
            sx_plugin_fuzz_program(fuzz_replay_plugin ${pluginTargetSources}
                                   ${CMAKE_SOURCE_DIR}/fuzz/plugin/PluginReplayMain.cpp)
            sx_plugin_fuzz_program(fuzz_plugin_seed_corpus ${CMAKE_SOURCE_DIR}/fuzz/plugin/PluginSeedCorpus.cpp)
            foreach(targetName IN LISTS SX_PLUGIN_FUZZ_TARGETS)
                add_test(NAME fuzz-regress.${targetName}
                         COMMAND fuzz_replay_plugin ${targetName}
                                 ${CMAKE_SOURCE_DIR}/fuzz/corpus/${targetName}
                                 ${CMAKE_SOURCE_DIR}/fuzz/regressions/${targetName})
                set_tests_properties(fuzz-regress.${targetName} PROPERTIES LABELS fuzz-regress TIMEOUT 120)
            endforeach()
        endif()
    endif()
endfunction()

cmake_language(DEFER CALL sx_add_fuzz_programs)
