# Scrambled shader texts of the shadow filters, the watercolour region edges
# and the wet paint passes. sx_add_scrambled_shader_text comes from
# ScrambledShaderTexts.cmake, which the sorted glob of cmake/modules includes
# before this file.

set(watercolourShaders gpu/filters/shaders)

# The shadow texts share the march's helpers; the paper and drop shadows also
# share its single-depth main() (ShadowMarchSingleDepth.glsl) and end it with
# their own density, in their own file.
foreach(shadowText IN ITEMS ShadowPaper DropShadow ShadowPaperDualDepth)
    string(SUBSTRING ${shadowText} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${shadowText} 1 -1 rest)
    set(shadowSources ${watercolourShaders}/ShadowMarch.glsl)
    if(NOT shadowText STREQUAL "ShadowPaperDualDepth")
        list(APPEND shadowSources ${watercolourShaders}/ShadowMarchSingleDepth.glsl)
    endif()
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/GPUImageRenderShadowPaper.h
        SOURCES ${shadowSources} ${watercolourShaders}/${shadowText}.glsl)
endforeach()

foreach(edgeText IN ITEMS RoughenEdge RoughenEdge2)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT watercolour${edgeText}FragmentShaderText
        HEADER gpu/filters/WatercolourShaderTexts.h
        SOURCES ${watercolourShaders}/WatercolourNoise.glsl ${watercolourShaders}/Watercolour${edgeText}.glsl)
endforeach()

foreach(wetText IN ITEMS Fill Outline Flow)
    set(wetSources ${watercolourShaders}/WetRegion.glsl ${watercolourShaders}/Wet${wetText}.glsl)
    if(wetText STREQUAL "Flow")
        set(wetSources ${watercolourShaders}/OrientationField.glsl ${watercolourShaders}/WetFlow.glsl)
    endif()
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT wet${wetText}FragmentShaderText
        HEADER gpu/filters/WatercolourShaderTexts.h
        SOURCES ${wetSources})
endforeach()
