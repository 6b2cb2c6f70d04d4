# Shader texts that the program stores scrambled. Their readable GLSL lives in
# the source tree; at build time each text is XORed with the program's one
# shader-text key (shaderTextKey in gpu/ShaderTexts.cpp) and base64-encoded
# into a generated source that defines the text constant. Filters turn it back
# into GLSL with descrambleShaderText when they initialise.
#
# sx_add_scrambled_shader_text(TARGET <library> CONSTANT <name> HEADER <include>
#                              SOURCES <glsl files, joined in this order>)
# defines `const juce::String <name>` in a generated file compiled into the
# library; <include> is the header that declares it. A small program of our
# own writes it (resources/shaders/ShaderTextScrambler.cpp): generated steps
# run again in every fresh clone, where no compiler cache can serve them.
# A library's texts compile together, in one generated source that includes
# them all: each on its own would parse the framework's headers for one string.

set(SX_SHADER_KEY_SOURCE ${CMAKE_SOURCE_DIR}/gpu/ShaderTexts.cpp)
add_executable(sx_shader_scrambler ${CMAKE_SOURCE_DIR}/resources/shaders/ShaderTextScrambler.cpp)
target_compile_options(sx_shader_scrambler PRIVATE ${SX_WARNINGS} -O2)

function(sx_add_scrambled_shader_text)
    cmake_parse_arguments(ARG "" "TARGET;CONSTANT;HEADER" "SOURCES" ${ARGN})
    set(output ${CMAKE_BINARY_DIR}/generated/scrambled/${ARG_CONSTANT}.cpp)
    set(sourcePaths)
    foreach(source IN LISTS ARG_SOURCES)
        list(APPEND sourcePaths ${CMAKE_SOURCE_DIR}/${source})
    endforeach()
    add_custom_command(
        OUTPUT ${output}
        COMMAND sx_shader_scrambler ${SX_SHADER_KEY_SOURCE} ${output} ${ARG_HEADER} ${ARG_CONSTANT} ${sourcePaths}
        DEPENDS sx_shader_scrambler ${sourcePaths} ${SX_SHADER_KEY_SOURCE}
        COMMENT "Scrambling ${ARG_CONSTANT}"
        VERBATIM)
    set_source_files_properties(${output} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${ARG_TARGET} PRIVATE ${output})
    set_property(GLOBAL APPEND PROPERTY SX_SCRAMBLED_TEXTS_${ARG_TARGET} ${ARG_CONSTANT})
    sx_write_scrambled_text_batch(${ARG_TARGET})
endfunction()

# Writes (only when its text changes) the source that includes every scrambled
# text of <target> so far. The texts are sources of the target, so they are
# generated before it compiles; the compiler's dependency file recompiles the
# batch when one changes.
function(sx_write_scrambled_text_batch target)
    get_property(constants GLOBAL PROPERTY SX_SCRAMBLED_TEXTS_${target})
    set(batch ${CMAKE_BINARY_DIR}/generated/${target}ScrambledTexts.cpp)
    set(content "// Generated at configure time: the scrambled shader texts of ${target}.\n")
    foreach(constant IN LISTS constants)
        string(APPEND content "#include \"scrambled/${constant}.cpp\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
    list(LENGTH constants count)
    if(count EQUAL 1)
        target_sources(${target} PRIVATE ${batch})
    endif()
endfunction()

# The structure-tensor filters.
foreach(tensorText IN ITEMS GetTensors BlurTensors GetTensorsAngle)
    string(SUBSTRING ${tensorText} 0 1 first)
    string(TOLOWER ${first} first)
    string(SUBSTRING ${tensorText} 1 -1 rest)
    sx_add_scrambled_shader_text(
        TARGET sx_gpu
        CONSTANT ${first}${rest}FragmentShaderText
        HEADER gpu/filters/TensorShaderTexts.h
        SOURCES gpu/filters/shaders/TensorEncoding.glsl gpu/filters/shaders/${tensorText}.glsl)
endforeach()
