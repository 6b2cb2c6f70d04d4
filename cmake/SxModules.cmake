# One static library per top-level folder. Sources are found by globbing, so a
# new file needs no build edit. Each library names the libraries and packages
# it uses, following the folders' order
#   platform < core < imaging < gpu < ui/kit < extras/wizards < layers
#     < tools < ui/panels < app   (online rests on ui/kit alone)
# and a program links only what it calls. Each library is also linked whole
# against what it names alone (sx_check_layering), so a call into a higher
# folder fails the build.

set(SX_WARNINGS -Wall -Wextra -Wno-dangling-pointer)

# Test code (the test programs, their support libraries, the fuzz replay)
# compiles at -O1 in a Release build: a test's own code is seldom where
# its time goes, the libraries under test keep the build type's -O3, and -O1
# takes about a third off compiling the tests, the larger half of the build.
# Given after the build type's flags, it is the level that counts.
set(SX_TEST_CODE_OPTIONS $<$<CONFIG:Release>:-O1>)

# What every library of the tree compiles with: the source root and the
# generated sources as include roots, and the framework.
add_library(sx_base INTERFACE)
target_include_directories(sx_base INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(sx_base INTERFACE juce_shared Threads::Threads)

# Third-party packages, each with the settings its headers need here.
add_library(sx_tiff INTERFACE)
target_compile_definitions(sx_tiff INTERFACE TIFF_DISABLE_DEPRECATED)
target_link_libraries(sx_tiff INTERFACE TIFF::TIFF)
add_library(sx_cimg INTERFACE)
target_compile_definitions(sx_cimg INTERFACE cimg_display=0)

# The framework's module headers are parsed once, into a precompiled header
# that every library, test and benchmark of the tree reuses: one for the
# libraries (-fPIC) and one for the programs (-fPIE). GCC checks it against
# each compile's flags and macros and parses the headers instead when they
# differ, so a mismatch costs time, never a wrong object. Without
# SX_PRECOMPILED_HEADERS neither header is made.
option(SX_PRECOMPILED_HEADERS "Compile against the shared precompiled framework headers" ON)
set(SX_FRAMEWORK_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>)
if(SX_PRECOMPILED_HEADERS)
    set(SX_PCH_LIBRARY_SOURCE ${CMAKE_BINARY_DIR}/generated/FrameworkHeaders.cpp)
    set(SX_PCH_PROGRAM_SOURCE ${CMAKE_BINARY_DIR}/generated/FrameworkHeadersProgram.cpp)
    file(CONFIGURE OUTPUT ${SX_PCH_LIBRARY_SOURCE} CONTENT "// Carries the libraries' precompiled framework header.\n")
    file(CONFIGURE OUTPUT ${SX_PCH_PROGRAM_SOURCE}
         CONTENT "// Carries the programs' precompiled framework header.\nint main() { return 0; }\n")
    add_library(sx_pch_library OBJECT ${SX_PCH_LIBRARY_SOURCE})
    add_executable(sx_pch_program ${SX_PCH_PROGRAM_SOURCE})
    foreach(carrier IN ITEMS sx_pch_library sx_pch_program)
        target_link_libraries(${carrier} PRIVATE sx_base)
        target_compile_options(${carrier} PRIVATE ${SX_WARNINGS})
        target_precompile_headers(${carrier} PRIVATE ${SX_FRAMEWORK_HEADERS})
    endforeach()
endif()

# sx_use_framework_pch(<target>): compiles the target against the shared
# precompiled header of its kind.
function(sx_use_framework_pch target)
    if(NOT SX_PRECOMPILED_HEADERS)
        return()
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "EXECUTABLE")
        target_precompile_headers(${target} REUSE_FROM sx_pch_program)
    else()
        target_precompile_headers(${target} REUSE_FROM sx_pch_library)
    endif()
endfunction()

# sx_check_layering(<library>): links every object of the library, with only
# the libraries and packages it names, into a throw-away shared object that
# may leave nothing undefined. A program links only the objects it needs, so
# it can hide a call into a higher folder; this link cannot. The built-in
# resources' table, which every program links (sx_link_program), is linked
# here as well.
set(SX_LAYERING_CHECK_SOURCE ${CMAKE_BINARY_DIR}/generated/LayeringCheck.cpp)
file(CONFIGURE OUTPUT ${SX_LAYERING_CHECK_SOURCE} CONTENT "// Empty: the link is the check.\n")
function(sx_check_layering library)
    add_library(${library}_layering SHARED ${SX_LAYERING_CHECK_SOURCE})
    target_link_libraries(${library}_layering PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>" sx_product_resources)
    target_link_options(${library}_layering PRIVATE -Wl,--no-undefined)
endfunction()

# sx_build_path(<target> <PUBLIC|PRIVATE> <macro> <value> [SOURCES <files>]): in the target's
# sources <macro> names a char array that holds <value>, a path of the build
# folder or of the clone (generator expressions allowed). The path is written
# into a small generated source of its own, never into a compile definition:
# the compiler cache keys on the definitions, so a path there would miss in
# every fresh clone, which lies elsewhere. The array's declaration comes in a
# forced include that holds no path. With SOURCES, only those of the target's
# sources see <macro> (they then compile outside the unity batches), so a use
# of it anywhere else fails to compile in every build.
function(sx_build_path target scope macro value)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    set(folder ${CMAKE_BINARY_DIR}/generated/build-paths)
    set(variable sxBuildPath_${macro})
    set(header ${folder}/${macro}.h)
    file(CONFIGURE OUTPUT ${header} CONTENT "#pragma once\nextern const char ${variable}[];\n")
    set(source ${folder}/${target}_${macro}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "#include \"${macro}.h\"\nconst char ${variable}[] = \"${value}\";\n")
    # Generated: it compiles on its own, outside the unity batches.
    set_source_files_properties(${source} PROPERTIES GENERATED TRUE)
    target_sources(${target} PRIVATE ${source})
    if(ARG_SOURCES)
        set_property(SOURCE ${ARG_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS ${macro}=${variable})
        set_property(SOURCE ${ARG_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -include ${header})
        return()
    endif()
    target_compile_definitions(${target} ${scope} ${macro}=${variable})
    target_compile_options(${target} ${scope} "SHELL:-include ${header}")
endfunction()

# Unity builds (SX_UNITY_BUILD): each library compiles its sources in batches
# of SX_UNITY_BATCH_SIZE, one translation unit a batch, so the framework's
# headers are parsed once a batch instead of once a file. The batch files are
# our own and include their sources by paths relative to the build folder, so
# a fresh clone at another path writes the same batches and the shared
# compiler cache serves them (CMake's own batches name absolute paths). A batch
# shares one file scope, so no two sources of a library may give a file-scope
# helper the same name; the files listed here compile on their own because
# they include the X headers, whose macros (None, KeyPress, Bool, ...) would
# break the files after them.
option(SX_UNITY_BUILD "Compile each library's sources in batches" OFF)
set(SX_UNITY_BATCH_SIZE 16 CACHE STRING "Sources in one unity batch")
set(SX_UNITY_ALONE app/GenericAppDocumentFlush.cpp tests/platform/MissingDisplayTest.cpp)

# sx_write_unity_batch(<target> <index> <sources> <variable>): one batch file
# of the target, rewritten only when its text changes, appended to <variable>.
function(sx_write_unity_batch target index sources variable)
    set(folder ${CMAKE_BINARY_DIR}/unity/${target})
    set(text "// Generated: one translation unit of ${target}'s sources.\n")
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH included ${folder} ${source})
        string(APPEND text "#include \"${included}\"\n")
    endforeach()
    set(batch ${folder}/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${text}")
    set(${variable} ${${variable}} ${batch} PARENT_SCOPE)
endfunction()

# A source with compile settings of its own (definitions, options, include
# folders, no precompiled header) keeps them only when it compiles alone; a
# generated one compiles alone too, so the step that writes it stays its
# dependency.
set(SX_UNITY_SOURCE_SETTINGS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
    SKIP_PRECOMPILE_HEADERS GENERATED)
function(sx_has_own_compile_settings source variable)
    foreach(setting IN LISTS SX_UNITY_SOURCE_SETTINGS)
        get_source_file_property(value ${source} ${setting})
        if(value)
            set(${variable} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${variable} FALSE PARENT_SCOPE)
endfunction()

# sx_unity_batches_later(<target>): batches the target once the whole project
# is read, when every source's own settings are known.
function(sx_unity_batches_later target)
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL sx_unity_batches [[${target}]])")
endfunction()

# sx_unity_batches(<target>): the target's C++ sources, apart from
# SX_UNITY_ALONE and those with settings of their own, become batches of
# SX_UNITY_BATCH_SIZE, in sorted order; the target then compiles the batches
# and the files left alone.
function(sx_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    list(SORT sources)
    set(kept "")
    set(batches "")
    set(batch "")
    set(index 0)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
        sx_has_own_compile_settings(${source} ownSettings)
        if(NOT source MATCHES "\\.cpp$" OR relative IN_LIST SX_UNITY_ALONE OR ownSettings)
            list(APPEND kept ${source})
            continue()
        endif()
        list(APPEND batch ${source})
        list(LENGTH batch batchSize)
        if(batchSize EQUAL SX_UNITY_BATCH_SIZE)
            sx_write_unity_batch(${target} ${index} "${batch}" batches)
            math(EXPR index "${index} + 1")
            set(batch "")
        endif()
    endforeach()
    if(batch)
        sx_write_unity_batch(${target} ${index} "${batch}" batches)
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
    # Inside a batch every source but the batch file counts as a header, so a
    # fixture deriving from a type of its own file's anonymous namespace would
    # be reported as a header's class using another file's internals.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# sx_add_module(<name> <folder> [USES <libraries and packages>] [EXCLUDE <regex>]
#               [FAMILIES <subfolders, lowest first>])
# FAMILIES splits the folder into families, each a subfolder, in the order in
# which they may include each other: a family's files include its own headers
# and the public headers of the families before it, never one after it
# (cmake/SxCheckIncludes.cmake). Every subfolder of the folder must be one.
function(sx_add_module name folder)
    cmake_parse_arguments(ARG "" "EXCLUDE" "USES;FAMILIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    add_library(sx_${name} STATIC ${sources})
    target_link_libraries(sx_${name} PUBLIC sx_base ${ARG_USES})
    target_compile_options(sx_${name} PRIVATE ${SX_WARNINGS})
    sx_use_framework_pch(sx_${name})
    if(SX_UNITY_BUILD)
        sx_unity_batches_later(sx_${name})
    endif()
    sx_check_layering(sx_${name})
    set_property(GLOBAL APPEND PROPERTY SX_MODULES sx_${name})
    set_property(GLOBAL PROPERTY SX_MODULE_FOLDER_sx_${name} ${folder})
    set_property(GLOBAL PROPERTY SX_MODULE_USES_sx_${name} ${ARG_USES})
    set_property(GLOBAL PROPERTY SX_MODULE_FAMILIES_sx_${name} ${ARG_FAMILIES})
endfunction()

# sx_module_folders(<library> <variable>): the folders of the library and of
# every library it links, directly or through others.
function(sx_module_folders library variable)
    get_property(folder GLOBAL PROPERTY SX_MODULE_FOLDER_${library})
    set(folders ${folder})
    get_property(uses GLOBAL PROPERTY SX_MODULE_USES_${library})
    foreach(used IN LISTS uses)
        get_property(known GLOBAL PROPERTY SX_MODULE_FOLDER_${used} SET)
        if(known)
            sx_module_folders(${used} usedFolders)
            list(APPEND folders ${usedFolders})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${variable} ${folders} PARENT_SCOPE)
endfunction()

# sx_check_includes(): after every library is declared, checks on each build
# that no source or header of a library includes one of a folder it does not
# link, a private header (one in a detail/ folder) from outside the folder that
# holds it, or a header of a later family of its own library
# (cmake/SxCheckIncludes.cmake), nor reads numbers with the framework's
# keyed getters (cmake/SxCheckNumberReaders.cmake); part of all, rerun when a
# file changes.
function(sx_check_includes)
    get_property(modules GLOBAL PROPERTY SX_MODULES)
    set(moduleFolders "")
    foreach(library IN LISTS modules)
        get_property(folder GLOBAL PROPERTY SX_MODULE_FOLDER_${library})
        list(APPEND moduleFolders ${folder})
    endforeach()
    foreach(library IN LISTS modules)
        get_property(folder GLOBAL PROPERTY SX_MODULE_FOLDER_${library})
        sx_module_folders(${library} allowed)
        get_property(families GLOBAL PROPERTY SX_MODULE_FAMILIES_${library})
        file(GLOB_RECURSE files CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c ${CMAKE_SOURCE_DIR}/${folder}/*.h)
        set(stamp ${CMAKE_BINARY_DIR}/layering/${library}.includes)
        string(REPLACE ";" "\\;" allowedArgument "${allowed}")
        string(REPLACE ";" "\\;" modulesArgument "${moduleFolders}")
        string(REPLACE ";" "\\;" familiesArgument "${families}")
        string(REPLACE ";" "\\;" filesArgument "${files}")
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowedArgument}
                    -DMODULES=${modulesArgument} -DFAMILIES=${familiesArgument} -DFILES=${filesArgument}
                    -DSOURCE_ROOT=${CMAKE_SOURCE_DIR}
                    -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/SxCheckIncludes.cmake
            DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/SxCheckIncludes.cmake
            COMMENT "Checking that ${folder} includes only what it links"
            VERBATIM)
        add_custom_target(${library}_includes ALL DEPENDS ${stamp})

        # The same files, for numbers read past the guarded readers
        # (cmake/SxCheckNumberReaders.cmake).
        set(readersStamp ${CMAKE_BINARY_DIR}/layering/${library}.number-readers)
        add_custom_command(OUTPUT ${readersStamp}
            COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DFILES=${filesArgument} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR}
                    -DSTAMP=${readersStamp} -P ${CMAKE_SOURCE_DIR}/cmake/SxCheckNumberReaders.cmake
            DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/SxCheckNumberReaders.cmake
            COMMENT "Checking that ${folder} reads stored numbers through the guarded readers"
            VERBATIM)
        add_custom_target(${library}_number_readers ALL DEPENDS ${readersStamp})
    endforeach()
endfunction()

# sx_check_definitions(): after every library is declared, checks on each
# build that every class member a library's archive defines belongs to a class
# declared in the library's own folder (cmake/SxCheckDefinitions.cmake). A
# member of a lower folder's class defined higher up passes the link and the
# include check alike; this is what finds it. Part of all, rerun when the
# archive changes.
function(sx_check_definitions)
    get_property(modules GLOBAL PROPERTY SX_MODULES)
    foreach(library IN LISTS modules)
        get_property(folder GLOBAL PROPERTY SX_MODULE_FOLDER_${library})
        sx_module_folders(${library} allowed)
        set(stamp ${CMAKE_BINARY_DIR}/layering/${library}.definitions)
        string(REPLACE ";" "\\;" allowedArgument "${allowed}")
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DARCHIVE=$<TARGET_FILE:${library}> -DFOLDER=${folder}
                    -DALLOWED=${allowedArgument} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
                    -P ${CMAKE_SOURCE_DIR}/cmake/SxCheckDefinitions.cmake
            DEPENDS ${library} ${CMAKE_SOURCE_DIR}/cmake/SxCheckDefinitions.cmake
            COMMENT "Checking that ${folder} defines members of its own classes only"
            VERBATIM)
        add_custom_target(${library}_definitions ALL DEPENDS ${stamp})
    endforeach()
endfunction()

# sx_check_image_decoders(): after every library is declared, checks on each
# build that no library decodes images with the framework's decoders except
# for the built-in art (cmake/SxCheckImageDecoders.cmake); part of all, rerun
# when a file changes.
function(sx_check_image_decoders)
    get_property(modules GLOBAL PROPERTY SX_MODULES)
    set(files "")
    foreach(library IN LISTS modules)
        get_property(folder GLOBAL PROPERTY SX_MODULE_FOLDER_${library})
        file(GLOB_RECURSE folderFiles CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c ${CMAKE_SOURCE_DIR}/${folder}/*.h)
        list(APPEND files ${folderFiles})
    endforeach()
    list(REMOVE_DUPLICATES files)
    # Each of these decodes embedded resources only.
    set(builtIn
        app/FrameDialogs.cpp
        app/GenericAppDocument.cpp
        app/TessarynAppComponent.cpp
        extras/wizards/GenericImageList.cpp
        tools/SxPanTool.cpp
        ui/kit/SxInterfaceArt.cpp
        ui/kit/SxMainTabComponent.cpp
        ui/panels/SelectiveMaskWizard.cpp)
    set(stamp ${CMAKE_BINARY_DIR}/layering/image-decoders)
    string(REPLACE ";" "\\;" filesArgument "${files}")
    string(REPLACE ";" "\\;" builtInArgument "${builtIn}")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFILES=${filesArgument} -DBUILT_IN=${builtInArgument}
                -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
                -P ${CMAKE_SOURCE_DIR}/cmake/SxCheckImageDecoders.cmake
        DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/SxCheckImageDecoders.cmake
        COMMENT "Checking that only the built-in art uses the framework's image decoders"
        VERBATIM)
    add_custom_target(image_decoders_check ALL DEPENDS ${stamp})
endfunction()

# sx_check_timers(): after every library is declared, checks on each build
# that no library uses the framework's numbered multi-timer
# (cmake/SxCheckTimers.cmake); part of all, rerun when a file changes.
function(sx_check_timers)
    get_property(modules GLOBAL PROPERTY SX_MODULES)
    set(files "")
    foreach(library IN LISTS modules)
        get_property(folder GLOBAL PROPERTY SX_MODULE_FOLDER_${library})
        file(GLOB_RECURSE folderFiles CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c ${CMAKE_SOURCE_DIR}/${folder}/*.h)
        list(APPEND files ${folderFiles})
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(stamp ${CMAKE_BINARY_DIR}/layering/timers)
    string(REPLACE ";" "\\;" filesArgument "${files}")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFILES=${filesArgument} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
                -P ${CMAKE_SOURCE_DIR}/cmake/SxCheckTimers.cmake
        DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/SxCheckTimers.cmake
        COMMENT "Checking that no library numbers its timers"
        VERBATIM)
    add_custom_target(timers_check ALL DEPENDS ${stamp})
endfunction()

sx_add_module(platform platform)
sx_add_module(core core USES sx_platform sx_tiff JPEG::JPEG PNG::PNG PkgConfig::SX_EXIF PkgConfig::SX_CLIPPER)
sx_add_module(gpu gpu USES sx_core sx_imaging PkgConfig::SX_EGL PkgConfig::SX_GLES)
# Its families, lowest first (the README's Layout says what each holds);
# detail/ at the top holds the headers private to the library as a whole.
sx_add_module(imaging imaging USES sx_core sx_cimg Sx::Potrace PkgConfig::SX_IMAGEQUANT
    FAMILIES detail maths raster blur colour blend tone texture mask mosaic relief strokes segmentation effect)
# The imaging library splits its large passes over OpenCV's thread pool; kept
# private so that no other library compiles against OpenCV's headers.
target_link_libraries(sx_imaging PRIVATE ${OpenCV_LIBS})
target_include_directories(sx_imaging SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
# sx_simd_target_sources(<prefix>): the hot rows of <prefix>Baseline.cpp,
# <prefix>Avx2.cpp and <prefix>Avx512.cpp, one for each SIMD target the
# processor is checked for at run time (imaging/detail/SxSimdTarget.h). No
# product is contracted into a fused multiply-add, so that every target gives
# the baseline's bytes.
function(sx_simd_target_sources prefix)
    set(rows ${CMAKE_SOURCE_DIR}/${prefix})
    set_source_files_properties(${rows}Baseline.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
    set_source_files_properties(${rows}Avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off"
        SKIP_PRECOMPILE_HEADERS ON)
    # GCC 12 warns of the undefined vectors inside its own AVX-512 headers.
    set_source_files_properties(${rows}Avx512.cpp PROPERTIES
        COMPILE_OPTIONS "-mavx512f;-mavx512bw;-mavx512vl;-mavx512dq;-mavx512cd;-ffp-contract=off;-Wno-maybe-uninitialized;-Wno-uninitialized"
        SKIP_PRECOMPILE_HEADERS ON)
endfunction()
sx_simd_target_sources(imaging/effect/detail/SxTessarynCpuRowKernels)
sx_simd_target_sources(imaging/blur/detail/SxBlurRowKernels)
sx_simd_target_sources(imaging/blend/detail/SxBlendRowKernels)
sx_add_module(kit ui/kit USES sx_core)
sx_add_module(wizards extras/wizards USES sx_kit SQLite::SQLite3)
sx_add_module(layers layers USES sx_kit sx_wizards sx_gpu sx_imaging)
# The sticker art registers itself from static initialisers that no caller
# names (layers/FunStuffArt.cpp): every program linking the layers keeps it.
target_link_options(sx_layers INTERFACE "LINKER:--undefined=sxFunStuffArtLinkAnchor")
sx_add_module(panels ui/panels USES sx_layers sx_tools)
sx_add_module(tools tools USES sx_layers)
sx_add_module(online online USES sx_kit)
sx_add_module(app app EXCLUDE "/app/Main\\.cpp$"
    USES sx_panels sx_tools sx_online sx_platform sx_tiff PkgConfig::SX_EXIF PkgConfig::SX_LCMS)
# It asks the framework for its X headers, which the shared header leaves out.
set_source_files_properties(${CMAKE_SOURCE_DIR}/app/GenericAppDocumentFlush.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
sx_check_includes()
sx_check_definitions()
sx_check_image_decoders()
sx_check_timers()

# sx_link_program(<target> <libraries>): links a program to the libraries it
# calls, and to the built-in presets' table that the product effect reads
# (rendered at build time by a program of its own, cmake/modules/TessarynPresets.cmake).
function(sx_link_program target)
    target_link_libraries(${target} PRIVATE ${ARGN} sx_product_resources)
endfunction()
