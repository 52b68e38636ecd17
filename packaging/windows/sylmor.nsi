; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of Sylmor. The build runs makensis with
;   -DVERSION=1.2.3.4 -DSTAGE=folder -DOUTFILE=setup.exe -DEXAMPLES=name
;   -DHOMEPAGE=url -DCOPYRIGHT_YEARS=2026 -DICON=sylmor.ico
; where the folder holds sylmor.exe, LICENSE.txt, the example programmes and
; sequences, and the bundled libraries' licences with the sources (folder
; licencje), listed in folder.install.nsh and folder.uninstall.nsh.
;
; It installs for all users: the program, a Start-menu entry, the .syl, .rng
; and .sylseq file types opening in the program with its icon (the default
; for an extension only where no other program holds it), and an entry in
; "Add or remove programs" whose uninstaller takes all of it away again and
; leaves other programs' file types as they were. /S runs either without a
; window.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sylmor"
!define PROGRAMME_CLASS "Sylmor.Programme"
!define RANGES_CLASS "Sylmor.Ranges"
!define SEQUENCE_CLASS "Sylmor.Sequence"

Name "Sylmor"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Sylmor"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Sylmor ${VERSION}"

!ifdef ICON
    !define MUI_ICON "${ICON}"
    !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\sylmor.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "ProductName" "Sylmor"
VIAddVersionKey /LANG=${LANG_POLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "FileDescription" "Instalator programu Sylmor"
VIAddVersionKey /LANG=${LANG_POLISH} "LegalCopyright" "Copyright (C) ${COPYRIGHT_YEARS} Sylmor developers, GPL-3.0-or-later"

; A file type: extension, class, its name, and the program opening it. The
; program is offered for the extension (OpenWithProgids) and becomes its
; default only where no other program holds it: .rng in particular is a
; common extension of other programs' files.
!macro FileType EXTENSION CLASS DESCRIPTION
    WriteRegStr HKLM "Software\Classes\${CLASS}" "" "${DESCRIPTION}"
    WriteRegStr HKLM "Software\Classes\${CLASS}\DefaultIcon" "" '"$INSTDIR\sylmor.exe",0'
    WriteRegStr HKLM "Software\Classes\${CLASS}\shell\open\command" "" '"$INSTDIR\sylmor.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\${EXTENSION}\OpenWithProgids" "${CLASS}" ""
    ReadRegStr $0 HKLM "Software\Classes\${EXTENSION}" ""
    ${If} $0 == ""
        WriteRegStr HKLM "Software\Classes\${EXTENSION}" "" "${CLASS}"
    ${EndIf}
!macroend

; Takes away only what the installer added: the default where it still names
; this program's class, the offer, and the extension's key where nothing else
; is left in it.
!macro un.FileType EXTENSION CLASS
    DeleteRegValue HKLM "Software\Classes\${EXTENSION}\OpenWithProgids" "${CLASS}"
    !insertmacro un.RemoveIfEmpty "Software\Classes\${EXTENSION}\OpenWithProgids"
    ReadRegStr $0 HKLM "Software\Classes\${EXTENSION}" ""
    ${If} $0 == "${CLASS}"
        DeleteRegValue HKLM "Software\Classes\${EXTENSION}" ""
    ${EndIf}
    !insertmacro un.RemoveIfEmpty "Software\Classes\${EXTENSION}"
    DeleteRegKey HKLM "Software\Classes\${CLASS}"
!macroend

; DeleteRegKey /ifempty would still take the key's values along. A key's
; unnamed value enumerates with an empty name, so no value at all is told by
; the error flag.
!macro un.RemoveIfEmpty KEY
    ClearErrors
    EnumRegValue $1 HKLM "${KEY}" 0
    ${If} ${Errors}
        EnumRegKey $2 HKLM "${KEY}" 0
        ${If} $2 == ""
            DeleteRegKey HKLM "${KEY}"
        ${EndIf}
    ${EndIf}
!macroend

Section "Sylmor"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/sylmor.exe"
    File "${STAGE}/LICENSE.txt"
    ; The example programmes and sequences, the libraries' licences and the
    ; sources, each into its folder.
    !include "${STAGE}.install.nsh"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Sylmor.lnk" "$INSTDIR\sylmor.exe" "" "$INSTDIR\sylmor.exe" 0

    !insertmacro FileType ".syl" "${PROGRAMME_CLASS}" "Plik Sylmor"
    !insertmacro FileType ".rng" "${RANGES_CLASS}" "Zakresy suwaków Sylmor"
    !insertmacro FileType ".sylseq" "${SEQUENCE_CLASS}" "Sekwencja Sylmor"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sylmor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Sylmor developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\sylmor.exe",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    ; Explorer shows the new types and icons at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$INSTDIR\sylmor.exe"
    Delete "$INSTDIR\LICENSE.txt"
    !include "${STAGE}.uninstall.nsh"
    RMDir "$INSTDIR\${EXAMPLES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Left in place only if the user has put files of their own there.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Sylmor.lnk"

    !insertmacro un.FileType ".syl" "${PROGRAMME_CLASS}"
    !insertmacro un.FileType ".rng" "${RANGES_CLASS}"
    !insertmacro un.FileType ".sylseq" "${SEQUENCE_CLASS}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
