# JUCE's modules compiled once into one static library that every target links.
add_library(juce_shared STATIC)

target_link_libraries(juce_shared
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        # Its one setting here is a Release build's -O3, which the build type
        # gives every target anyway; kept to the framework, so that test code
        # can compile at a level of its own (SX_TEST_CODE_OPTIONS).
        juce::juce_recommended_config_flags)

set(SX_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_USE_XSHM=1
    JUCE_APPLICATION_NAME_STRING="Tessaryn Art"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

target_compile_definitions(juce_shared PUBLIC ${SX_JUCE_DEFINITIONS})
target_include_directories(juce_shared INTERFACE
    $<TARGET_PROPERTY:juce_shared,INCLUDE_DIRECTORIES>
    ${PNG_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS})
target_compile_definitions(juce_shared INTERFACE
    $<TARGET_PROPERTY:juce_shared,COMPILE_DEFINITIONS>)
target_include_directories(juce_shared PRIVATE ${PNG_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS})
target_link_libraries(juce_shared PUBLIC CURL::libcurl PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(juce_shared PROPERTIES POSITION_INDEPENDENT_CODE ON)
# GCC 12 warns falsely inside juce_ListenerList.h in optimised builds.
target_compile_options(juce_shared PRIVATE -w)
