# The runs of the real program need its path; they are left out (skipped)
# when the program is not part of the build. The program target is defined
# after the tests, so the path is added once the whole project is read.
function(sx_app_tests_use_program)
    if(TARGET TessarynArt AND TARGET test_app)
        target_compile_definitions(test_app PRIVATE SX_PROGRAM_PATH="$<TARGET_FILE:TessarynArt>")
        add_dependencies(test_app TessarynArt)
    endif()
endfunction()

cmake_language(DEFER CALL sx_app_tests_use_program)
