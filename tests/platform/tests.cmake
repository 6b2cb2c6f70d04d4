# The helper program the process tests start. Its main must stay out of the
# test binary, which picks up every .cpp under tests/platform.
add_executable(sx_process_helper ${CMAKE_SOURCE_DIR}/tests/platform/helper/ProcessHelper.cpp)
target_compile_options(sx_process_helper PRIVATE ${SX_WARNINGS})
target_link_libraries(sx_process_helper PRIVATE sx_platform)

get_target_property(platformTestSources test_${label} SOURCES)
list(FILTER platformTestSources EXCLUDE REGEX "/tests/platform/helper/")
set_property(TARGET test_${label} PROPERTY SOURCES ${platformTestSources})

add_dependencies(test_${label} sx_process_helper)
sx_build_path(test_${label} PRIVATE SX_PROCESS_HELPER $<TARGET_FILE:sx_process_helper>)
