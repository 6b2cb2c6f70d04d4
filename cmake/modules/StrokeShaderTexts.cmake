# Scrambled shader texts of the directional stroke filters (orientation-guided
# smoothing, motion and angled blur, Lab conversion, saturation-contrast-gamma).
# sx_add_scrambled_shader_text comes from ScrambledShaderTexts.cmake, which the
# sorted glob of cmake/modules includes before this file.

set(strokeShaders gpu/filters/shaders)

foreach(smoothing IN ITEMS AnisotropicSmooth EdgeFlow EdgeFlowEdgeAware)
    string(SUBSTRING ${smoothing} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${smoothing} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/StrokeShaderTexts.h
        SOURCES ${strokeShaders}/OrientationField.glsl ${strokeShaders}/${smoothing}.glsl)
endforeach()

foreach(kind RANGE 0 3)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT motionBlurKind${kind}FragmentShaderText
        HEADER gpu/filters/StrokeShaderTexts.h
        SOURCES ${strokeShaders}/MotionBlurHead.glsl ${strokeShaders}/MotionBlurKind${kind}.glsl
                ${strokeShaders}/MotionBlurBody.glsl)
endforeach()

sx_add_scrambled_shader_text(
    TARGET sx_gpu
    CONSTANT angledBlurFragmentShaderText
    HEADER gpu/filters/StrokeShaderTexts.h
    SOURCES ${strokeShaders}/AngledBlur.glsl)

foreach(labText IN ITEMS RgbToLab LabToRgb)
    string(SUBSTRING ${labText} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${labText} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/StrokeShaderTexts.h
        SOURCES ${strokeShaders}/LabEncoding.glsl ${strokeShaders}/${labText}.glsl)
endforeach()

sx_add_scrambled_shader_text(
    TARGET sx_gpu
    CONSTANT saturateContrastGammaFragmentShaderText
    HEADER gpu/filters/StrokeShaderTexts.h
    SOURCES ${strokeShaders}/SaturateContrastGamma.glsl)
