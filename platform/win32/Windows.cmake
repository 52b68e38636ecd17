# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows build adds around the shared targets: the program as a
# GUI executable with its icon and version block, the Wine prefix the tests
# run in, and the Win32 backend's own tests. Included from the top level
# before tests/, so its test settings hold for every test.

if(TARGET sylmor)
    set_target_properties(sylmor PROPERTIES WIN32_EXECUTABLE ON)
    target_link_options(sylmor PRIVATE -s)  # the static runtime's debug data is of no use to a user

    set(win_dir ${CMAKE_CURRENT_BINARY_DIR}/win32-resources)
    file(MAKE_DIRECTORY ${win_dir})
    # Explorer's icon, in every size Windows asks for (16 to 256 px, 32-bit
    # with alpha; 256 px as PNG), from the packages' drawings.
    find_program(SYLMOR_RSVG_CONVERT rsvg-convert REQUIRED)
    find_program(SYLMOR_IM_CONVERT convert REQUIRED)
    set(icon_pngs)
    foreach(size 16 24 32 48 64 128 256)
        set(drawing ${PROJECT_SOURCE_DIR}/packaging/sylmor.svg)
        if(size EQUAL 16)
            set(drawing ${PROJECT_SOURCE_DIR}/packaging/sylmor-16.svg)
        endif()
        add_custom_command(
            OUTPUT ${win_dir}/icon-${size}.png
            COMMAND ${SYLMOR_RSVG_CONVERT} -w ${size} -h ${size} -o ${win_dir}/icon-${size}.png
                    ${drawing}
            DEPENDS ${drawing}
            VERBATIM)
        list(APPEND icon_pngs ${win_dir}/icon-${size}.png)
    endforeach()
    add_custom_command(
        OUTPUT ${win_dir}/sylmor.ico
        COMMAND ${SYLMOR_IM_CONVERT} ${icon_pngs} -define icon:format=bmp ${win_dir}/sylmor.ico
        DEPENDS ${icon_pngs}
        COMMENT "The executable's icon"
        VERBATIM)
    set(SYLMOR_RC_ICON "128 ICON \"sylmor.ico\"")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/sylmor.manifest.in ${win_dir}/sylmor.manifest @ONLY)
    set(rc_inputs ${win_dir}/sylmor.rc ${win_dir}/sylmor.ico ${win_dir}/sylmor.manifest)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/sylmor.rc.in ${win_dir}/sylmor.rc @ONLY)

    if(NOT CMAKE_RC_COMPILER)
        set(CMAKE_RC_COMPILER windres)
    endif()
    add_custom_command(
        OUTPUT ${win_dir}/sylmor-rc.o
        COMMAND ${CMAKE_RC_COMPILER} --codepage=65001 -O coff -i sylmor.rc -o sylmor-rc.o
        WORKING_DIRECTORY ${win_dir}
        DEPENDS ${rc_inputs}
        COMMENT "Resources of sylmor.exe"
        VERBATIM)
    add_custom_target(sylmor_win32_resources DEPENDS ${win_dir}/sylmor-rc.o)
    add_dependencies(sylmor sylmor_win32_resources)
    target_link_libraries(sylmor PRIVATE ${win_dir}/sylmor-rc.o)
    set_property(TARGET sylmor APPEND PROPERTY LINK_DEPENDS ${win_dir}/sylmor-rc.o)
endif()

if(SYLMOR_BUILD_TESTS)
    # For the scripts: finds and drives the program's windows, and holds the
    # test prefix's desktop open for a test run.
    add_executable(wine-window ${CMAKE_CURRENT_LIST_DIR}/tools/WineWindow.cpp)
    target_link_libraries(wine-window PRIVATE user32 shell32)

    # Every test runs under Wine in one prefix inside the build folder, made
    # by the build before CTest starts (tools/windows-build.sh also keeps one
    # Wine server alive for the whole run). Tests are listed when CTest runs,
    # in that prefix, not by the build.
    set(SYLMOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    add_custom_target(wine_prefix ALL
        COMMAND sh ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${SYLMOR_WINE_PREFIX}
        COMMENT "Wine prefix for the tests (${SYLMOR_WINE_PREFIX})"
        VERBATIM)
    if(SYLMOR_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR
            env WINEPREFIX=${SYLMOR_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
            ${SYLMOR_WINE})
    endif()
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# The backend's tests, and the platform's unit tests when the widget tests
# are not built.
if(SYLMOR_BUILD_TESTS AND TARGET sylmor_platform AND TARGET sylmor_res)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_executable(win32_backend_tests ${PROJECT_SOURCE_DIR}/tests/win32/Win32BackendTest.cpp)
    target_link_libraries(win32_backend_tests PRIVATE
        sylmor_platform sylmor_res GTest::gtest GTest::gtest_main user32 gdi32 comctl32)
    gtest_discover_tests(win32_backend_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 60)

    if(NOT TARGET sylmor_platform_testmain)
        add_executable(platform_unit_tests
            ${PROJECT_SOURCE_DIR}/tests/platform/NumberTextTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/DialogUnitsTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/ResourcesTest.cpp)
        target_link_libraries(platform_unit_tests PRIVATE sylmor_platform sylmor_res GTest::gtest_main)
        gtest_discover_tests(platform_unit_tests TEST_PREFIX "platform." DISCOVERY_TIMEOUT 60)
    endif()
endif()
