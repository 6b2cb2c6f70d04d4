find_package(GTest REQUIRED)
include(GoogleTest)

add_library(sx_test_support STATIC)
file(GLOB SX_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
target_sources(sx_test_support PRIVATE ${SX_TEST_SUPPORT_SOURCES})
find_package(X11 REQUIRED)
target_link_libraries(sx_test_support PUBLIC sx_deps GTest::gtest GTest::gmock X11::X11)
target_compile_options(sx_test_support PRIVATE ${SX_WARNINGS})

# One test binary per top-level folder, every test labelled with the folder.
function(sx_add_test_binary label folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(test_${label} ${sources})
    target_compile_options(test_${label} PRIVATE ${SX_WARNINGS})
    target_link_libraries(test_${label} PRIVATE sx_test_support)
    sx_link_all(test_${label})
    gtest_discover_tests(test_${label}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} TIMEOUT 300)
    # A folder may add ctest entries of its own (other environments and the like).
    if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${folder}/tests.cmake)
        include(${CMAKE_SOURCE_DIR}/tests/${folder}/tests.cmake)
    endif()
endfunction()

sx_add_test_binary(platform platform)
sx_add_test_binary(core core)
sx_add_test_binary(gpu gpu)
sx_add_test_binary(kit ui/kit)
sx_add_test_binary(layers layers)
sx_add_test_binary(panels ui/panels)
sx_add_test_binary(tools tools)
sx_add_test_binary(online online)
sx_add_test_binary(extras extras)
sx_add_test_binary(imaging imaging)
sx_add_test_binary(app app)
