# Shader texts that the program stores scrambled. Their readable GLSL lives in
# the source tree; at build time each text is XORed with the program's one
# shader-text key (shaderTextKey in gpu/ShaderTexts.cpp) and base64-encoded
# into a generated source that defines the text constant. Filters turn it back
# into GLSL with descrambleShaderText when they initialise.
#
# sx_add_scrambled_shader_text(TARGET <library> CONSTANT <name> HEADER <include>
#                              SOURCES <glsl files, joined in this order>)
# defines `const juce::String <name>` in a generated file compiled into the
# library; <include> is the header that declares it.
#
# The same file runs in script mode (cmake -P) to write one generated source.

set(SX_SHADER_KEY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../../gpu/ShaderTexts.cpp)

function(sx_scramble_read_key keySource outVar)
    file(STRINGS ${keySource} keyLines REGEX "shaderTextKey *= *\"")
    list(LENGTH keyLines keyLineCount)
    if(NOT keyLineCount EQUAL 1)
        message(FATAL_ERROR "No single shaderTextKey definition in ${keySource}")
    endif()
    string(REGEX MATCH "\"([^\"\\\\]*)\"" keyMatch "${keyLines}")
    if(NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "shaderTextKey in ${keySource} is not a plain text")
    endif()
    set(${outVar} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Base64 of the source bytes, each XORed with the key byte at its position
# modulo the key length.
function(sx_scramble_bytes hexText key outVar)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    string(HEX "${key}" keyHex)
    string(LENGTH "${keyHex}" keyHexLength)
    math(EXPR keyLength "${keyHexLength} / 2")
    string(LENGTH "${hexText}" hexLength)
    math(EXPR byteCount "${hexLength} / 2")

    set(values)
    if(byteCount GREATER 0)
        math(EXPR lastByte "${byteCount} - 1")
        foreach(i RANGE 0 ${lastByte})
            math(EXPR hexAt "${i} * 2")
            math(EXPR keyAt "(${i} % ${keyLength}) * 2")
            string(SUBSTRING "${hexText}" ${hexAt} 2 byteHex)
            string(SUBSTRING "${keyHex}" ${keyAt} 2 keyByteHex)
            math(EXPR value "0x${byteHex} ^ 0x${keyByteHex}")
            list(APPEND values ${value})
        endforeach()
    endif()

    set(encoded "")
    set(index 0)
    while(index LESS byteCount)
        list(GET values ${index} b0)
        set(b1 0)
        set(b2 0)
        math(EXPR remaining "${byteCount} - ${index}")
        if(remaining GREATER 1)
            math(EXPR at "${index} + 1")
            list(GET values ${at} b1)
        endif()
        if(remaining GREATER 2)
            math(EXPR at "${index} + 2")
            list(GET values ${at} b2)
        endif()
        math(EXPR c0 "${b0} >> 2")
        math(EXPR c1 "((${b0} & 3) << 4) | (${b1} >> 4)")
        math(EXPR c2 "((${b1} & 15) << 2) | (${b2} >> 6)")
        math(EXPR c3 "${b2} & 63")
        string(SUBSTRING "${alphabet}" ${c0} 1 ch0)
        string(SUBSTRING "${alphabet}" ${c1} 1 ch1)
        string(SUBSTRING "${alphabet}" ${c2} 1 ch2)
        string(SUBSTRING "${alphabet}" ${c3} 1 ch3)
        if(remaining EQUAL 1)
            string(APPEND encoded "${ch0}${ch1}==")
        elseif(remaining EQUAL 2)
            string(APPEND encoded "${ch0}${ch1}${ch2}=")
        else()
            string(APPEND encoded "${ch0}${ch1}${ch2}${ch3}")
        endif()
        math(EXPR index "${index} + 3")
    endwhile()
    set(${outVar} "${encoded}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    # -DSX_KEY_SOURCE -DSX_OUTPUT -DSX_HEADER -DSX_CONSTANT -DSX_SOURCES (joined by "|")
    sx_scramble_read_key(${SX_KEY_SOURCE} key)
    string(REPLACE "|" ";" sources "${SX_SOURCES}")
    set(hexText "")
    foreach(source IN LISTS sources)
        file(READ ${source} sourceHex HEX)
        string(APPEND hexText "${sourceHex}")
    endforeach()
    sx_scramble_bytes("${hexText}" "${key}" encoded)

    # No line break may fall inside the text (the decoder stops there), so
    # the literal is split into adjacent pieces.
    set(body "")
    string(LENGTH "${encoded}" encodedLength)
    set(at 0)
    while(at LESS encodedLength)
        string(SUBSTRING "${encoded}" ${at} 76 piece)
        string(APPEND body "    \"${piece}\"\n")
        math(EXPR at "${at} + 76")
    endwhile()

    file(WRITE ${SX_OUTPUT}.tmp
        "// Generated at build time from the readable shader sources; do not edit.\n"
        "#include \"${SX_HEADER}\"\n\n"
        "const juce::String ${SX_CONSTANT} {\n${body}};\n")
    file(COPY_FILE ${SX_OUTPUT}.tmp ${SX_OUTPUT} ONLY_IF_DIFFERENT)
    file(REMOVE ${SX_OUTPUT}.tmp)
    return()
endif()

set(SX_SCRAMBLE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(sx_add_scrambled_shader_text)
    cmake_parse_arguments(ARG "" "TARGET;CONSTANT;HEADER" "SOURCES" ${ARGN})
    set(output ${CMAKE_BINARY_DIR}/generated/scrambled/${ARG_CONSTANT}.cpp)
    set(sourcePaths)
    foreach(source IN LISTS ARG_SOURCES)
        list(APPEND sourcePaths ${CMAKE_SOURCE_DIR}/${source})
    endforeach()
    list(JOIN sourcePaths "|" joinedSources)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND}
            -DSX_KEY_SOURCE=${SX_SHADER_KEY_SOURCE}
            -DSX_OUTPUT=${output}
            -DSX_HEADER=${ARG_HEADER}
            -DSX_CONSTANT=${ARG_CONSTANT}
            "-DSX_SOURCES=${joinedSources}"
            -P ${SX_SCRAMBLE_SCRIPT}
        DEPENDS ${sourcePaths} ${SX_SHADER_KEY_SOURCE} ${SX_SCRAMBLE_SCRIPT}
        COMMENT "Scrambling ${ARG_CONSTANT}"
        VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE ${output})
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
