find_package(GTest REQUIRED)
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/SxSuiteTests.cmake)

# The shared helpers (loop waits, temporary homes, X input) and, apart, the
# test frame and canvas helpers, which need the whole program.
file(GLOB SX_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
set(SX_TEST_FRAME_SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/TestFrame.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/CanvasTestSupport.cpp)
list(REMOVE_ITEM SX_TEST_SUPPORT_SOURCES ${SX_TEST_FRAME_SOURCES})
find_package(X11 REQUIRED)

add_library(sx_test_support STATIC ${SX_TEST_SUPPORT_SOURCES})
target_link_libraries(sx_test_support PUBLIC sx_base GTest::gtest GTest::gmock X11::X11 X11::Xcomposite X11::Xtst)
target_compile_options(sx_test_support PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
sx_use_framework_pch(sx_test_support)

add_library(sx_test_frame STATIC ${SX_TEST_FRAME_SOURCES})
target_link_libraries(sx_test_frame PUBLIC sx_app sx_test_support)
target_compile_options(sx_test_frame PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
sx_use_framework_pch(sx_test_frame)

# The suites of a binary that hold SX_DISPLAY_INPUT_LOCK (see CMakeLists.txt):
# the runs of the real program and of keys through the test X server, and the
# suites that check who has the keyboard focus (or, for the category strip, a
# pop-up menu that goes when the process loses it). Runs of the real program
# on an X server of their own (ProgramRunTest, HandOffRunTest) need no lock.
set(SX_DISPLAY_INPUT_TESTS_app
    "BatchRenderTest.*:SignupOutcomeTest.*:CropRoadTest.*:FrameRealKeysTest.*:PickerWindow.*:MainWindowFocusTest.*:FileDialogFocusTest.*")
set(SX_DISPLAY_INPUT_TESTS_panels "PresetManagerCategoryTest.*:SelectSourceWizard*:SelectiveMaskWizardEndings.*")
set(SX_DISPLAY_INPUT_TESTS_online "ShareList.*")
set(SX_DISPLAY_INPUT_TESTS_extras "NewProjectWizardTest.*:DocumentSizeAddonTest.*")
set(SX_DISPLAY_INPUT_TESTS_kit "TestMainWindowLooks.*")
# The test processes of these programs look at their own windows only, and
# each runs on an X server of its own (SX_TEST_OWN_DISPLAY,
# tests/support/TestMain.cpp): on the shared server a window another test
# process opens takes the keyboard focus when it appears, lock or not, and
# the pointer that tests drive through the server enters their windows.
set(SX_OWN_DISPLAY_TEST_PROGRAMS extras kit)

# The test programs to declare, by the <label> below (empty: every one). A
# build for some libraries alone (CI's sanitized core and imaging pass) names
# theirs, so ctest lists no program it does not build.
set(SX_TEST_PROGRAMS "" CACHE STRING "The test programs to declare (test_<label>); empty: all")

# One test binary per top-level folder, one ctest entry a suite, labelled with
# the folder.
# sx_add_test_binary(<label> <folder> [LABEL <ctest label>] [EXCLUDE <regex>] <libraries the tests call>)
# The binary is test_<label>, and its ctest label <label> unless LABEL names
# another; EXCLUDE leaves out the sources whose paths match (a sub-folder built
# as a binary of its own).
function(sx_add_test_binary label folder)
    if(SX_TEST_PROGRAMS AND NOT label IN_LIST SX_TEST_PROGRAMS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "LABEL;EXCLUDE" "" ${ARGN})
    set(ctestLabel ${label})
    if(ARG_LABEL)
        set(ctestLabel ${ARG_LABEL})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(test_${label} ${sources})
    target_compile_options(test_${label} PRIVATE ${SX_WARNINGS} ${SX_TEST_CODE_OPTIONS})
    sx_link_program(test_${label} ${ARG_UNPARSED_ARGUMENTS} sx_test_support)
    sx_use_framework_pch(test_${label})
    set(ownDisplay)
    if(label IN_LIST SX_OWN_DISPLAY_TEST_PROGRAMS)
        set(ownDisplay ENVIRONMENT SX_TEST_OWN_DISPLAY=1)
    endif()
    if(DEFINED SX_DISPLAY_INPUT_TESTS_${label})
        sx_add_suite_tests(test_${label} LABELS ${ctestLabel} FILTER "-${SX_DISPLAY_INPUT_TESTS_${label}}"
                           PROPERTIES ${ownDisplay})
        # These take the keyboard focus and show modal windows on the shared
        # server: each runs in a process of its own, so that no window an
        # earlier test left on the desktop is still there (two modal desktop
        # windows bring each other to the front without end when the focus
        # moves). They run one at a time under the lock anyway.
        math(EXPR displayTestTimeout "300 * ${SX_TEST_TIME_SCALE}")
        gtest_discover_tests(test_${label}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            TEST_FILTER "${SX_DISPLAY_INPUT_TESTS_${label}}"
            PROPERTIES LABELS ${ctestLabel} TIMEOUT ${displayTestTimeout} RESOURCE_LOCK ${SX_DISPLAY_INPUT_LOCK} ${ownDisplay})
    else()
        sx_add_suite_tests(test_${label} LABELS ${ctestLabel} PROPERTIES ${ownDisplay})
    endif()
    # A folder may add ctest entries of its own (other environments and the like).
    if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${folder}/tests.cmake)
        include(${CMAKE_SOURCE_DIR}/tests/${folder}/tests.cmake)
    endif()
    if(SX_UNITY_BUILD)
        sx_unity_batches_later(test_${label})
    endif()
endfunction()

# The build's own checks, run on small fixture archives.
include(${CMAKE_SOURCE_DIR}/tests/cmake/tests.cmake)

sx_add_test_binary(platform platform sx_platform)
# The core tests that need the whole program (its frame, the archive beside it,
# the product effect) are a binary of their own, so that the rest build and
# run on the core library alone (CI's sanitized pass builds only those).
sx_add_test_binary(core core EXCLUDE "/tests/core/program/" sx_core)
sx_add_test_binary(core_program core/program LABEL core sx_core sx_test_frame)
sx_add_test_binary(gpu gpu sx_gpu)
sx_add_test_binary(kit ui/kit sx_kit sx_test_frame)
sx_add_test_binary(extras extras sx_wizards sx_test_frame)
sx_add_test_binary(layers layers sx_layers sx_test_frame)
sx_add_test_binary(panels ui/panels sx_panels sx_test_frame)
sx_add_test_binary(tools tools sx_tools sx_test_frame)
sx_add_test_binary(online online sx_online)
sx_add_test_binary(imaging imaging sx_imaging)
# The imaging tests set OpenCV's thread count to compare split and single runs.
if(TARGET test_imaging)
    target_link_libraries(test_imaging PRIVATE ${OpenCV_LIBS})
    target_include_directories(test_imaging SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
sx_add_test_binary(app app sx_app sx_test_frame)
