# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source under ROOT includes anything but the C++ standard
# library and ROOT's own headers: no window, platform, resource, Qt or
# Windows header may reach the core.
#
#   cmake -DROOT=<folder> -P check-core-includes.cmake
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "ROOT must name a folder (ROOT=${ROOT})")
endif()
get_filename_component(root "${ROOT}" REALPATH)

# Program folders outside the core, Qt's headers, and the Windows API's.
set(forbidden_quoted "^(app|platform|res|tools|render|tests)/")
set(forbidden_angle
    "^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*|windows\\.h|win[a-z0-9_]*\\.h|mmsystem\\.h|mmreg\\.h|commdlg\\.h|commctrl\\.h|shellapi\\.h|shlobj\\.h|objbase\\.h|ole2\\.h|wtypes\\.h|tchar\\.h|afx[a-z0-9_]*\\.h)$")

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
            foreach(base "${here}" "${root}")
                if(NOT found AND EXISTS "${base}/${name}")
                    get_filename_component(found "${base}/${name}" REALPATH)
                endif()
            endforeach()
            string(FIND "${found}/" "${root}/" at)
            if(lower MATCHES "${forbidden_quoted}" OR lower MATCHES "${forbidden_angle}"
               OR NOT found OR NOT at EQUAL 0)
                list(APPEND bad "${source}: ${line}")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            set(name "${CMAKE_MATCH_1}")
            string(TOLOWER "${name}" lower)
            if(name MATCHES "${forbidden_angle}" OR lower MATCHES "${forbidden_angle}"
               OR lower MATCHES "${forbidden_quoted}")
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
    message(FATAL_ERROR "the core includes headers from outside its own tree and the standard library:\n  ${text}")
endif()
message(STATUS "core includes: ${count} sources, only the core and the standard library")
