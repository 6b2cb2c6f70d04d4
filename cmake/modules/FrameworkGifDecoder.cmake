# The framework's GIF decoder (compiled inside juce_graphics.cpp) copies two
# bytes from before its bit buffer on its first read (index -2; the bytes are
# then skipped, so the decoded pixels are right). With -fsanitize=bounds and
# -fno-sanitize-recover that read ends every sanitizer run that decodes a
# GIF, so the array-bounds check alone is left out of that one framework file.
if(SX_SANITIZE)
    get_target_property(sxGraphicsSources juce::juce_graphics INTERFACE_SOURCES)
    foreach(source IN LISTS sxGraphicsSources)
        if(source MATCHES "juce_graphics/juce_graphics\\.cpp$")
            set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
        endif()
    endforeach()
endif()
