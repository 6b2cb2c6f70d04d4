# Run as a script (cmake -P) by the build: fails when a file of the program's
# libraries decodes an image with the framework's own decoders. Those crash or
# ask for gigabytes on damaged files and know no pixel limit; every image the
# program did not build in goes through SxImageFormatRegistry instead. The
# files in BUILT_IN decode only art compiled into the program (embedded
# resources), which is the one use the framework's decoders keep.
#   FILES      the files to read
#   BUILT_IN   files allowed the framework's decoders, relative to SOURCE_ROOT
#   STAMP      written when no other file uses them
cmake_minimum_required(VERSION 3.16)
set(decoderCalls
    "ImageFileFormat::loadFrom"
    "ImageFileFormat::findImageFormatFor"
    "ImageCache::getFromFile"
    "ImageCache::getFromMemory"
    "PNGImageFormat[ \t]*\\([ \t]*\\)[ \t]*\\.[ \t]*decodeImage"
    "JPEGImageFormat[ \t]*\\([ \t]*\\)[ \t]*\\.[ \t]*decodeImage"
    "GIFImageFormat[ \t]*\\([ \t]*\\)[ \t]*\\.[ \t]*decodeImage")
string(REPLACE ";" "|" decoderPattern "${decoderCalls}")
set(found "")
list(REMOVE_ITEM FILES "")
foreach(file IN LISTS FILES)
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
    if(shown IN_LIST BUILT_IN)
        continue()
    endif()
    file(STRINGS "${file}" lines REGEX "${decoderPattern}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(NOT line MATCHES "^//")
            string(APPEND found "\n  ${shown}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "The framework's image decoders, used outside the built-in art "
                        "(decode through SxImageFormatRegistry):${found}")
endif()
file(WRITE "${STAMP}" "")
