# What the Windows build adds around the shared targets: the program as a
# GUI executable with its icon and version block, and the test run's list of
# POSIX-only cases. Included from the top level once every target exists.

if(TARGET sylmor)
    set_target_properties(sylmor PROPERTIES WIN32_EXECUTABLE ON)
    target_link_options(sylmor PRIVATE -s)  # the static runtime's debug data is of no use to a user

    set(win_dir ${CMAKE_CURRENT_BINARY_DIR}/win32-resources)
    file(MAKE_DIRECTORY ${win_dir})
    # The .ico comes from res/ through a tool built for this machine.
    find_program(SYLMOR_HOST_CXX NAMES c++ g++ clang++)
    if(SYLMOR_HOST_CXX)
        set(icon_tool_sources
            ${CMAKE_CURRENT_LIST_DIR}/tools/WriteIcon.cpp
            ${PROJECT_SOURCE_DIR}/res/AppIcon.cpp)
        add_custom_command(
            OUTPUT ${win_dir}/sylmor.ico
            COMMAND ${SYLMOR_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR} ${icon_tool_sources}
                    -o ${win_dir}/write-icon
            COMMAND ${win_dir}/write-icon ${win_dir}/sylmor.ico
            DEPENDS ${icon_tool_sources} ${PROJECT_SOURCE_DIR}/res/Resources.h
                    ${PROJECT_SOURCE_DIR}/platform/Resources.h
            COMMENT "Icon 128 from res/ for the executable"
            VERBATIM)
        set(SYLMOR_RC_ICON "128 ICON \"sylmor.ico\"")
        set(rc_inputs ${win_dir}/sylmor.rc ${win_dir}/sylmor.ico)
    else()
        message(WARNING "No C++ compiler for this machine: sylmor.exe gets no icon of its own in Explorer")
        set(SYLMOR_RC_ICON "")
        set(rc_inputs ${win_dir}/sylmor.rc)
    endif()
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
    # For the end-to-end script: finds and drives the program's windows.
    add_executable(wine-window ${CMAKE_CURRENT_LIST_DIR}/tools/WineWindow.cpp)
    target_link_libraries(wine-window PRIVATE user32 shell32)
endif()

# The backend's tests make real windows; under CTest they run on Wine's null
# display driver, in a prefix of their own that the first test sets up. The
# platform's pure unit tests run here as well.
if(SYLMOR_BUILD_TESTS AND TARGET sylmor_platform AND TARGET sylmor_res)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    set(null_prefix ${CMAKE_BINARY_DIR}/wine-null-display)
    add_test(NAME win32.null-display-prefix
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tests/null-display-prefix.sh ${null_prefix})
    set_tests_properties(win32.null-display-prefix PROPERTIES FIXTURES_SETUP wine_null_display)

    add_executable(win32_backend_tests ${CMAKE_CURRENT_LIST_DIR}/tests/Win32BackendTest.cpp)
    target_link_libraries(win32_backend_tests PRIVATE
        sylmor_platform sylmor_res GTest::gtest GTest::gtest_main user32 gdi32 comctl32)
    gtest_discover_tests(win32_backend_tests
        TEST_PREFIX "win32."
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "WINEPREFIX=${null_prefix}" FIXTURES_REQUIRED wine_null_display)

    if(TARGET sylmor_platform_testmain)
        # With the widget-test driver, tests/ builds the widget, app and
        # settings tests itself; they make windows too, so every test runs
        # in the null-display prefix, which the build sets up.
        add_custom_target(wine_null_display_prefix ALL
            COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tests/null-display-prefix.sh ${null_prefix})
        set(CMAKE_CROSSCOMPILING_EMULATOR
            env WINEPREFIX=${null_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${SYLMOR_WINE})
    else()
        add_executable(platform_unit_tests
            ${PROJECT_SOURCE_DIR}/tests/platform/NumberTextTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/DialogUnitsTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/ResourcesTest.cpp)
        target_link_libraries(platform_unit_tests PRIVATE sylmor_platform sylmor_res GTest::gtest_main)
        gtest_discover_tests(platform_unit_tests TEST_PREFIX "platform." DISCOVERY_TIMEOUT 60)
    endif()
endif()
