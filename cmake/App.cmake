juce_add_gui_app(TessarynArt
    PRODUCT_NAME "Tessaryn Art"
    COMPANY_NAME "Korvalin Software"
    VERSION ${PROJECT_VERSION})
target_sources(TessarynArt PRIVATE ${CMAKE_SOURCE_DIR}/app/Main.cpp)
target_compile_options(TessarynArt PRIVATE ${SX_WARNINGS})
sx_link_all(TessarynArt)
