# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source under ROOT includes what its part of the program may
# not, naming each such line.
#
#   RULES=core  anything but the C++ standard library and ROOT's own headers:
#               no window, platform, resource, Qt or Windows header.
#   RULES=app   a window system's or sound server's header (Qt, the Windows
#               API, libpulse, xcb) or a backend's own (platform/qt,
#               platform/win32, platform/detail, platform/testing): the
#               program reaches a backend only through the platform seam.
#               The build runs this over app/ before the app library.
#
#   cmake -DROOT=<folder> -DRULES=core|app [-DPROJECT=<source root>] -P CheckIncludes.cmake
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "ROOT must name a folder (ROOT=${ROOT})")
endif()
if(NOT RULES MATCHES "^(core|app)$")
    message(FATAL_ERROR "RULES must be core or app (RULES=${RULES})")
endif()
get_filename_component(root "${ROOT}" REALPATH)
if(NOT PROJECT)
    get_filename_component(PROJECT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
get_filename_component(project "${PROJECT}" REALPATH)

# Qt's headers by name, as written (<queue> is the standard library's), and
# the Windows API's in any case, as Windows' file names go.
set(qt_names "^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*)$")
set(windows_names
    "^(windows\\.h|win[a-z0-9_]*\\.h|mmsystem\\.h|mmreg\\.h|commdlg\\.h|commctrl\\.h|shellapi\\.h|shlobj\\.h|objbase\\.h|ole2\\.h|wtypes\\.h|tchar\\.h|afx[a-z0-9_]*\\.h)$")
if(RULES STREQUAL "core")
    set(system_names "${windows_names}")
    # Program folders outside the core.
    set(forbidden_folders "^(app|platform|res|tools|render|tests)/")
    # Quoted names are looked up as the compiler would with the core's
    # include path, and must be found inside it.
    set(search_bases "${root}")
    set(own_tree_only TRUE)
    set(complaint "the core includes headers from outside its own tree and the standard library")
else()
    # The sound server's and the X server's client libraries too, which
    # only the backends use.
    set(system_names "${windows_names}|^(pulse|xcb|x11)/")
    set(forbidden_folders "^platform/(qt|win32|detail|testing)/")
    # The app's include path: the source root and the core.
    set(search_bases "${project}" "${project}/core")
    set(own_tree_only FALSE)
    set(complaint
        "app code includes a backend's or a window system's header instead of the platform seam (platform/*.h)")
endif()

file(GLOB_RECURSE sources LIST_DIRECTORIES false "${root}/*.h" "${root}/*.hpp" "${root}/*.cpp" "${root}/*.cc")
set(bad "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    get_filename_component(here "${source}" DIRECTORY)
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(name "${CMAKE_MATCH_1}")
            string(TOLOWER "${name}" lower)
            set(found "")
            foreach(base "${here}" ${search_bases})
                if(NOT found AND EXISTS "${base}/${name}")
                    get_filename_component(found "${base}/${name}" REALPATH)
                endif()
            endforeach()
            # Where the file really is, as a name under the source root, so
            # that "../platform/qt/x.h" counts as platform/qt.
            set(inside "")
            if(found)
                file(RELATIVE_PATH inside "${project}" "${found}")
                string(TOLOWER "${inside}" inside)
            endif()
            set(refused FALSE)
            if(name MATCHES "${qt_names}" OR lower MATCHES "${system_names}"
               OR lower MATCHES "${forbidden_folders}" OR inside MATCHES "${forbidden_folders}")
                set(refused TRUE)
            elseif(own_tree_only)
                string(FIND "${found}/" "${root}/" at)
                if(NOT found OR NOT at EQUAL 0)
                    set(refused TRUE)
                endif()
            endif()
            if(refused)
                list(APPEND bad "${source}: ${line}")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            set(name "${CMAKE_MATCH_1}")
            string(TOLOWER "${name}" lower)
            if(name MATCHES "${qt_names}" OR lower MATCHES "${system_names}"
               OR lower MATCHES "${forbidden_folders}")
                list(APPEND bad "${source}: ${line}")
            endif()
        else()
            list(APPEND bad "${source}: ${line} (an include the check cannot read)")
        endif()
    endforeach()
endforeach()

list(LENGTH sources count)
if(count EQUAL 0)
    message(FATAL_ERROR "no sources under ${root}")
endif()
if(bad)
    list(JOIN bad "\n  " text)
    message(FATAL_ERROR "${complaint}:\n  ${text}")
endif()
message(STATUS "${RULES} includes: ${count} sources under ${root}, none past the boundary")
