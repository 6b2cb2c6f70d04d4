# The runs of the real program are files of their own, listed only when the
# program is built, and only they see its path: with no guard inside them,
# every test they hold compiles in every build that has the program (the
# release build), and a run of the program written anywhere else fails to
# compile there too, not only in the builds without it. The program target is
# defined after the tests, so the path is added once the whole project is read.
set(SX_PROGRAM_RUN_TEST_SOURCES BatchRenderTest.cpp HandOffRunTest.cpp PhotoOrientationRunTest.cpp ProgramRunTest.cpp)
list(TRANSFORM SX_PROGRAM_RUN_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/app/)
if(NOT SX_BUILD_APP)
    get_target_property(appTestSources test_${label} SOURCES)
    list(REMOVE_ITEM appTestSources ${SX_PROGRAM_RUN_TEST_SOURCES})
    set_property(TARGET test_${label} PROPERTY SOURCES ${appTestSources})
endif()

function(sx_app_tests_use_program)
    if(TARGET TessarynArt AND TARGET test_app)
        sx_build_path(test_app PRIVATE SX_PROGRAM_PATH $<TARGET_FILE:TessarynArt> SOURCES ${ARGN})
        add_dependencies(test_app TessarynArt)
    endif()
endfunction()

cmake_language(EVAL CODE "cmake_language(DEFER CALL sx_app_tests_use_program [[${SX_PROGRAM_RUN_TEST_SOURCES}]])")

# The child that the killed-save tests start and kill part way through a save.
add_executable(sx_save_helper ${CMAKE_SOURCE_DIR}/tests/app/helper/SaveHelper.cpp)
target_compile_options(sx_save_helper PRIVATE ${SX_WARNINGS})
sx_link_program(sx_save_helper sx_app)
get_target_property(appTestSources test_${label} SOURCES)
list(FILTER appTestSources EXCLUDE REGEX "/tests/app/helper/")
set_property(TARGET test_${label} PROPERTY SOURCES ${appTestSources})
add_dependencies(test_${label} sx_save_helper)
sx_build_path(test_${label} PRIVATE SX_SAVE_HELPER $<TARGET_FILE:sx_save_helper>)

# The batch-against-window comparison holds its images to the effect's
# reference tolerance.
target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/tests/layers/effect/ReferenceImage.cpp)

# The full-size render's failures, its kept result and the window's save
# against the batch on the GPU road too (the suites' own entries run the road
# the machine picks). The saves of large photos are entries of their own (see
# SxSuiteTestsList.cmake), named after the road.
add_test(NAME app_full_size_render_gpu_road
         COMMAND test_app --gtest_filter=FailedFullSizeRenderTest.*:KeptFullSizeResultTest.*)
set_tests_properties(app_full_size_render_gpu_road PROPERTIES
    LABELS ${label}
    TIMEOUT 600
    ENVIRONMENT "TESSARYN_RENDER_ROAD=gpu")
sx_add_suite_tests(test_app LABELS ${label} FILTER "PhotoSizes/BatchAndWindowSave*" PREFIX app_gpu_road.
                   PROPERTIES ENVIRONMENT "TESSARYN_RENDER_ROAD=gpu")
