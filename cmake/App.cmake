juce_add_gui_app(TessarynArt
    PRODUCT_NAME "Tessaryn Art"
    COMPANY_NAME "Korvalin Software"
    VERSION ${PROJECT_VERSION})
target_sources(TessarynArt PRIVATE ${CMAKE_SOURCE_DIR}/app/Main.cpp)
target_compile_options(TessarynArt PRIVATE ${SX_WARNINGS})
sx_link_program(TessarynArt sx_app)
sx_use_framework_pch(TessarynArt)

# The start-up and batch benchmarks run this program.
function(sx_startup_bench_uses_program)
    foreach(bench IN ITEMS bench_startup bench_batch_render)
        if(TARGET ${bench})
            sx_build_path(${bench} PRIVATE SX_PROGRAM_PATH $<TARGET_FILE:TessarynArt>)
            add_dependencies(${bench} TessarynArt)
        endif()
    endforeach()
endfunction()

cmake_language(DEFER CALL sx_startup_bench_uses_program)
