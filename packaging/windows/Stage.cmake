# SPDX-License-Identifier: GPL-3.0-or-later
# Fills the folder the zip and the installer are made from, and writes the
# installer's lists of example programmes and sequences, known only once the
# build has written them.
#
#   cmake -DSTAGE=dir -DEXE=sylmor.exe -DLICENSE=LICENSE -DEXAMPLES=dir
#         -DEXAMPLES_NAME=name -DLICENCES="name=file|..." -DSOURCES="file|..."
#         -DLICENCES_NAME=name -DLICENCES_README=file -DVERSION=v
#         -DCOPYRIGHT_YEARS=y -P Stage.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} DESTINATION ${STAGE})
# Notepad and the installer's licence page both read CRLF.
file(READ ${LICENSE} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/LICENSE.txt "${text}")

# The bundled libraries' licences and the sources, each in its own file.
function(crlf_copy from to)
    file(READ ${from} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${to} "${text}")
endfunction()
set(install_lines "")
set(uninstall_lines "")
file(MAKE_DIRECTORY ${STAGE}/${LICENCES_NAME})
configure_file(${LICENCES_README} ${STAGE}/${LICENCES_NAME}/README.txt @ONLY)
crlf_copy(${STAGE}/${LICENCES_NAME}/README.txt ${STAGE}/${LICENCES_NAME}/README.txt)
set(licence_names README.txt)
string(REPLACE "|" ";" licences "${LICENCES}")
foreach(pair IN LISTS licences)
    string(REGEX REPLACE "=.*$" "" name "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
    crlf_copy(${file} ${STAGE}/${LICENCES_NAME}/${name})
    list(APPEND licence_names ${name})
endforeach()
string(REPLACE "|" ";" sources "${SOURCES}")
foreach(file IN LISTS sources)
    file(COPY ${file} DESTINATION ${STAGE}/${LICENCES_NAME})
    get_filename_component(name ${file} NAME)
    list(APPEND licence_names ${name})
endforeach()
foreach(name IN LISTS licence_names)
    string(APPEND install_lines "  File \"\${STAGE}/${LICENCES_NAME}/${name}\"\n")
    string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${LICENCES_NAME}\\${name}\"\n")
endforeach()
set(install_lines "  SetOutPath \"$INSTDIR\\${LICENCES_NAME}\"\n${install_lines}")
if(EXAMPLES)
    file(GLOB programmes RELATIVE ${EXAMPLES} ${EXAMPLES}/*.syl ${EXAMPLES}/*.sylseq)
    list(SORT programmes)
    file(MAKE_DIRECTORY ${STAGE}/${EXAMPLES_NAME})
    string(APPEND install_lines "  SetOutPath \"$INSTDIR\\${EXAMPLES_NAME}\"\n")
    foreach(name IN LISTS programmes)
        file(COPY ${EXAMPLES}/${name} DESTINATION ${STAGE}/${EXAMPLES_NAME})
        string(APPEND install_lines "  File \"\${STAGE}/${EXAMPLES_NAME}/${name}\"\n")
        string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${EXAMPLES_NAME}\\${name}\"\n")
    endforeach()
endif()
string(APPEND uninstall_lines "  RMDir \"$INSTDIR\\${LICENCES_NAME}\"\n")
file(WRITE ${STAGE}.install.nsh "${install_lines}")
file(WRITE ${STAGE}.uninstall.nsh "${uninstall_lines}")
