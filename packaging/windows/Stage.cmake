# SPDX-License-Identifier: GPL-3.0-or-later
# Fills the folder the zip and the installer are made from, and writes the
# installer's lists of example programmes and sequences, known only once the
# build has written them.
#
#   cmake -DSTAGE=dir -DEXE=sylmor.exe -DLICENSE=LICENSE -DEXAMPLES=dir
#         -DEXAMPLES_NAME=name -P Stage.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} DESTINATION ${STAGE})
# Notepad and the installer's licence page both read CRLF.
file(READ ${LICENSE} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/LICENSE.txt "${text}")

set(install_lines "")
set(uninstall_lines "")
if(EXAMPLES)
    file(GLOB programmes RELATIVE ${EXAMPLES} ${EXAMPLES}/*.syl ${EXAMPLES}/*.sylseq)
    list(SORT programmes)
    file(MAKE_DIRECTORY ${STAGE}/${EXAMPLES_NAME})
    foreach(name IN LISTS programmes)
        file(COPY ${EXAMPLES}/${name} DESTINATION ${STAGE}/${EXAMPLES_NAME})
        string(APPEND install_lines "  File \"\${STAGE}/${EXAMPLES_NAME}/${name}\"\n")
        string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${EXAMPLES_NAME}\\${name}\"\n")
    endforeach()
endif()
file(WRITE ${STAGE}.install.nsh "${install_lines}")
file(WRITE ${STAGE}.uninstall.nsh "${uninstall_lines}")
