# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program for users: a folder staged with sylmor.exe, the licence
# and the example programmes, packed as a plain zip and as an NSIS installer
# (makensis, Debian's nsis): sylmor-VERSION-win32.zip and
# sylmor-VERSION-setup.exe in the build folder. Included from
# packaging/CMakeLists.txt.

if(NOT TARGET sylmor)
    return()
endif()

set(stage_name sylmor-${PROJECT_VERSION})
set(stage ${CMAKE_CURRENT_BINARY_DIR}/windows/${stage_name})
set(SYLMOR_ZIP ${CMAKE_BINARY_DIR}/sylmor-${PROJECT_VERSION}-win32.zip)
set(SYLMOR_SETUP_EXE ${CMAKE_BINARY_DIR}/sylmor-${PROJECT_VERSION}-setup.exe)
# The Polish name of the examples' folder, kept to ASCII for zip readers.
set(SYLMOR_WIN_EXAMPLES programy)

set(stage_script ${CMAKE_CURRENT_LIST_DIR}/Stage.cmake)
set(stage_inputs $<TARGET_FILE:sylmor> ${PROJECT_SOURCE_DIR}/LICENSE ${stage_script}
    ${CMAKE_CURRENT_LIST_DIR}/licences.txt.in)

# What the executable carries inside it besides its own code, each with its
# licence: libsndfile, its codecs and libsoxr (cross-built from Debian's
# source packages by tools/windows-libraries.sh, each kept with its licence
# files and Debian's source package under the prefix the build found it in),
# the mingw-w64 runtime and winpthreads, and GCC's runtime libraries, as
# Debian's packages of the cross compiler describe them.
set(licence_files
    "mingw-w64-winpthreads.txt=/usr/share/doc/mingw-w64-i686-dev/copyright"
    "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright")
set(library_sources "")
foreach(package IN ITEMS libsndfile flac libogg libvorbis opus lame mpg123 libsoxr)
    set(root "")
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
        if(IS_DIRECTORY "${prefix}/share/licenses/${package}")
            set(root "${prefix}")
            break()
        endif()
    endforeach()
    file(GLOB texts "${root}/share/licenses/${package}/*")
    file(GLOB sources "${root}/share/source/${package}/*")
    if(NOT root OR NOT texts OR NOT sources)
        message(FATAL_ERROR "${package}'s licence or source package is not in CMAKE_PREFIX_PATH: "
                            "the Windows packages must carry them (tools/windows-build.sh)")
    endif()
    foreach(text IN LISTS texts)
        get_filename_component(name "${text}" NAME)
        list(APPEND licence_files "${name}=${text}")
    endforeach()
    list(APPEND library_sources ${sources})
endforeach()
foreach(pair IN LISTS licence_files)
    string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing: the Windows packages must carry it")
    endif()
    list(APPEND stage_inputs "${file}")
endforeach()
list(APPEND stage_inputs ${library_sources})

# The program's own source, as the GPL asks of a binary handed on: the tracked
# files of this checkout.
find_package(Git REQUIRED)
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
                OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(source_archive ${CMAKE_CURRENT_BINARY_DIR}/windows/sylmor-${PROJECT_VERSION}-source.tar.gz)
add_custom_command(
    OUTPUT ${source_archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/windows
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar.gz
            --prefix=sylmor-${PROJECT_VERSION}/ -o ${source_archive} HEAD
    DEPENDS ${git_dir}/index ${git_dir}/HEAD
    COMMENT "The source archive for the Windows packages"
    VERBATIM)
list(APPEND stage_inputs ${source_archive})
string(REPLACE ";" "|" licence_arg "${licence_files}")
string(REPLACE ";" "|" sources_arg "${source_archive};${library_sources}")
set(examples_arg "")
if(TARGET sylmor_example_programmes)
    get_target_property(examples_arg sylmor_example_programmes FOLDER_WRITTEN)
    list(APPEND stage_inputs ${CMAKE_CURRENT_BINARY_DIR}/programmes.stamp)
endif()
add_custom_command(
    OUTPUT ${stage}.stamp
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DEXE=$<TARGET_FILE:sylmor>
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DEXAMPLES=${examples_arg}
            -DEXAMPLES_NAME=${SYLMOR_WIN_EXAMPLES} "-DLICENCES=${licence_arg}"
            "-DSOURCES=${sources_arg}" -DLICENCES_NAME=licencje
            -DLICENCES_README=${CMAKE_CURRENT_LIST_DIR}/licences.txt.in
            -DVERSION=${PROJECT_VERSION} -DCOPYRIGHT_YEARS=${SYLMOR_COPYRIGHT_YEARS}
            -P ${stage_script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stage}.stamp
    DEPENDS ${stage_inputs}
    COMMENT "The Windows program's folder for the zip and the installer"
    VERBATIM)
# One target owns the folder, so that the zip and the installer do not fill
# it twice at the same time.
add_custom_target(sylmor_windows_stage DEPENDS ${stage}.stamp)

add_custom_command(
    OUTPUT ${SYLMOR_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${SYLMOR_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${SYLMOR_ZIP} --format=zip ${stage_name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows
    DEPENDS ${stage}.stamp
    COMMENT "sylmor-${PROJECT_VERSION}-win32.zip"
    VERBATIM)
add_custom_target(sylmor_zip ALL DEPENDS ${SYLMOR_ZIP})
add_dependencies(sylmor_zip sylmor_windows_stage)

find_program(SYLMOR_MAKENSIS makensis)
if(NOT SYLMOR_MAKENSIS)
    message(WARNING "makensis (Debian's nsis) is missing: no installer is made")
    return()
endif()
set(nsis_defines -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DOUTFILE=${SYLMOR_SETUP_EXE}
    -DEXAMPLES=${SYLMOR_WIN_EXAMPLES} -DHOMEPAGE=${SYLMOR_HOMEPAGE}
    -DCOPYRIGHT_YEARS=${SYLMOR_COPYRIGHT_YEARS})
set(nsis_inputs ${stage}.stamp ${CMAKE_CURRENT_LIST_DIR}/sylmor.nsi)
# The installer's icon is the program's own.
list(APPEND nsis_defines -DICON=${CMAKE_BINARY_DIR}/win32-resources/sylmor.ico)
list(APPEND nsis_inputs ${CMAKE_BINARY_DIR}/win32-resources/sylmor.ico)
add_custom_command(
    OUTPUT ${SYLMOR_SETUP_EXE}
    COMMAND ${SYLMOR_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${nsis_defines}
            ${CMAKE_CURRENT_LIST_DIR}/sylmor.nsi
    DEPENDS ${nsis_inputs}
    COMMENT "sylmor-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
add_custom_target(sylmor_installer ALL DEPENDS ${SYLMOR_SETUP_EXE})
add_dependencies(sylmor_installer sylmor_windows_stage)
