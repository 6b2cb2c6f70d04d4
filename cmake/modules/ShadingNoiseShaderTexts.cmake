# Scrambled shader texts of the noise and multi-pass operations.
# sx_add_scrambled_shader_text comes from ScrambledShaderTexts.cmake, which the
# sorted glob of cmake/modules includes before this file.

set(peripheryShaders gpu/filters/shaders)

foreach(noiseText IN ITEMS Mask Apply Apply2)
    set(constant fractalNoise${noiseText}FragmentShaderText)
    if(noiseText STREQUAL "Mask")
        set(constant fractalNoiseFragmentShaderText)
    endif()
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${constant}
        HEADER gpu/filters/PeripheryShaderTexts.h
        SOURCES ${peripheryShaders}/FractalNoiseCommon.glsl ${peripheryShaders}/FractalNoise${noiseText}.glsl)
endforeach()

foreach(passText IN ITEMS Diffuse NeighbourPass RepeatedPass)
    string(SUBSTRING ${passText} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${passText} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/PeripheryShaderTexts.h
        SOURCES ${peripheryShaders}/MultiPassCommon.glsl ${peripheryShaders}/${passText}.glsl)
endforeach()

foreach(bumpText IN ITEMS BumpLighting BumpLightingTiled)
    string(SUBSTRING ${bumpText} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${bumpText} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/PeripheryShaderTexts.h
        SOURCES ${peripheryShaders}/BumpLightingCommon.glsl ${peripheryShaders}/${bumpText}.glsl)
endforeach()

foreach(edgeText IN ITEMS EdgeJitter EdgeDiffuse)
    string(SUBSTRING ${edgeText} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${edgeText} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/PeripheryShaderTexts.h
        SOURCES ${peripheryShaders}/MultiPassCommon.glsl ${peripheryShaders}/${edgeText}.glsl)
endforeach()

foreach(noisePass IN ITEMS NoiseMapBlur NoiseMapBlur2 RoughenEdge)
    string(SUBSTRING ${noisePass} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${noisePass} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/PeripheryShaderTexts.h
        SOURCES ${peripheryShaders}/NoiseMapPassCommon.glsl ${peripheryShaders}/${noisePass}.glsl)
endforeach()

sx_add_scrambled_shader_text(
    TARGET sx_gpu
    CONSTANT tensorGuidedFragmentShaderText
    HEADER gpu/filters/PeripheryShaderTexts.h
    SOURCES ${peripheryShaders}/MultiPassCommon.glsl ${peripheryShaders}/TensorGuided.glsl)
