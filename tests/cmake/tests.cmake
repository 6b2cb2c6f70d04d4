# The check that a library defines members of its own folder's classes only
# (cmake/SxCheckDefinitions.cmake), run on archives built from the folders of
# definitions/: "lower" declares a class, "higher" uses it soundly in one
# archive and defines a member of it in another.
set(SX_DEFINITIONS_FIXTURE ${CMAKE_SOURCE_DIR}/tests/cmake/definitions)
add_library(sx_definitions_fixture_lower STATIC ${SX_DEFINITIONS_FIXTURE}/lower/Shape.cpp)
add_library(sx_definitions_fixture_sound STATIC ${SX_DEFINITIONS_FIXTURE}/higher/Circle.cpp)
add_library(sx_definitions_fixture_planted STATIC ${SX_DEFINITIONS_FIXTURE}/higher/ShapeGrowth.cpp)
foreach(fixture IN ITEMS lower sound planted)
    target_compile_options(sx_definitions_fixture_${fixture} PRIVATE ${SX_WARNINGS})
endforeach()

add_test(NAME DefinitionFolderCheck
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR}
            -DLOWER=$<TARGET_FILE:sx_definitions_fixture_lower>
            -DSOUND=$<TARGET_FILE:sx_definitions_fixture_sound>
            -DPLANTED=$<TARGET_FILE:sx_definitions_fixture_planted>
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/definitions-check
            -P ${CMAKE_SOURCE_DIR}/tests/cmake/DefinitionFolderCheck.cmake)
set_tests_properties(DefinitionFolderCheck PROPERTIES LABELS cmake)

# The check that no library reads numbers with the framework's keyed getters
# (cmake/SxCheckNumberReaders.cmake), on files the test writes.
add_test(NAME NumberReadersCheck
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/number-readers-check
            -P ${CMAKE_SOURCE_DIR}/tests/cmake/NumberReadersCheck.cmake)
set_tests_properties(NumberReadersCheck PROPERTIES LABELS cmake)

# The include check's families, private detail/ headers and OpenCV rule
# (cmake/SxCheckIncludes.cmake), on a small tree the test writes.
add_test(NAME IncludeFamiliesCheck
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/include-families-check
            -P ${CMAKE_SOURCE_DIR}/tests/cmake/IncludeFamiliesCheck.cmake)
set_tests_properties(IncludeFamiliesCheck PROPERTIES LABELS cmake)

# The check that no library uses the framework's multi-timer
# (cmake/SxCheckTimers.cmake), on files the test writes.
add_test(NAME TimersCheck
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/timers-check
            -P ${CMAKE_SOURCE_DIR}/tests/cmake/TimersCheck.cmake)
set_tests_properties(TimersCheck PROPERTIES LABELS cmake)
