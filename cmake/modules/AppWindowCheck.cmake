# ctest entries (label app) that start the built program: it shows a window
# titled "Tessaryn Art"; a menu chosen from the menu bar leaves no picture
# behind. Registered once the whole project is read, because the program
# target and testing are set up after this file.
function(sx_add_app_window_check)
    if(TARGET TessarynArt AND SX_BUILD_TESTS)
        add_test(NAME app.window_title
                 COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/window_title_check.sh $<TARGET_FILE:TessarynArt> 60)
        set_tests_properties(app.window_title PROPERTIES LABELS app TIMEOUT 120)
        add_test(NAME app.help_menu_repaint
                 COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/app/help_menu_check.py $<TARGET_FILE:TessarynArt>)
        # It clicks and grabs the screen: with no display given it starts an X
        # server of its own, where no other test's window or pointer reaches it.
        set_tests_properties(app.help_menu_repaint PROPERTIES LABELS app TIMEOUT 180
                             ENVIRONMENT "DISPLAY=")
    endif()
endfunction()

cmake_language(DEFER CALL sx_add_app_window_check)
